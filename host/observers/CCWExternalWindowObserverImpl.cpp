/*
 * Passes the wrapper's external window reports on as tree events from registration until
 * unregistration. The wrapper is handed this object's raw pointer, so unregisterSelf has to run
 * before the object is destroyed. Without a wrapper, both calls only log and return, and nothing
 * here retries them.
 */
#include "host/observers/CCWExternalWindowObserverImpl.h"

#include "host/ExternalWindowStateToPtree.h"
#include "host/callcontrol/ICallControlWrapper.h"

namespace rivez {

void CCWExternalWindowObserverImpl::registerSelf() {
  ICallControlWrapper* wrapper = getCCW();
  if (!wrapper) {
    say("CCWExternalWindowObserverImpl::registerSelf failed, pCCW NULL");
    return;
  }
  wrapper->addExternalWindowObserver(this);
  say("Registered CCW ExternalWindow observer");
}

void CCWExternalWindowObserverImpl::unregisterSelf() {
  ICallControlWrapper* wrapper = getCCW();
  if (!wrapper) {
    say("CCWExternalWindowObserverImpl::unregisterSelf failed, pCCW NULL");
    return;
  }
  wrapper->removeExternalWindowObserver(this);
  say("Unregistered CCW ExternalWindow observer");
}

void CCWExternalWindowObserverImpl::onExternalWindowEvent(const ExternalWindowState* state) {
  say("CCWExternalWindowObserverImpl::onExternalWindowEvent");
  if (!state) {
    say("UNEXPECTED CCWExternalWindowObserverImpl::onExternalWindowEvent no state. Ignore event.");
    return;
  }
  // The tree is built inside the callback, so the state is read while the wrapper's call is still
  // running.
  pushTreeEvent("externalwindowevent", ExternalWindowStateToPtree::toPtree(state));
}

}  // namespace rivez
