/*
 * Adds itself to the call control wrapper's authentication observers and turns each reported
 * result into one text event, with the string unchanged. Registering and unregistering each ask
 * for the wrapper afresh; without one they only log and return.
 */
#include "host/observers/CCWAuthenticationObserverImpl.h"

#include "host/callcontrol/ICallControlWrapper.h"
#include "platform/base/ScopedLock.h"

namespace rivez {

void CCWAuthenticationObserverImpl::registerSelf() {
  ICallControlWrapper* wrapper = getCCW();
  if (!wrapper) {
    say("CCWAuthenticationObserverImpl::registerSelf failed, pCCW NULL");
    return;
  }
  // The wrapper gets a plain pointer, which carries no ownership; unregisterSelf passes the same
  // one.
  wrapper->addAuthenticationObserver(this);
  say("Registered CCW AuthenticationObserver");
}

void CCWAuthenticationObserverImpl::unregisterSelf() {
  ICallControlWrapper* wrapper = getCCW();
  if (!wrapper) {
    say("CCWAuthenticationObserverImpl::unregisterSelf failed, pCCW NULL");
    return;
  }
  wrapper->removeAuthenticationObserver(this);
  say("Unregistered CCW AuthenticationObserver");
}

void CCWAuthenticationObserverImpl::onAuthenticationUpdate(const std::string& result) {
  say("CCWAuthenticationObserverImpl::onAuthenticationUpdate [" + result + "]");
  nuv::ScopedLock lock(getMutex());
  pushTextEvent("authenticationresult", result);
}

}  // namespace rivez
