/*
 * Passes the wrapper's connection notices on as events. Connection status, connection failure and
 * authentication status carry the received string unchanged, while a control mode change becomes a
 * tree of mode name, device and line. Each event is pushed with the base's mutex held, after the
 * notice has been logged. Only mode changes are filtered here.
 */
#include "host/observers/CCWConnectionObserverImpl.h"

#include "host/CallControlModeNames.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "platform/base/ScopedLock.h"

namespace rivez {

void CCWConnectionObserverImpl::registerSelf() {
  ICallControlWrapper* wrapper = getCCW();
  if (!wrapper) {
    say("CCWConnectionObserverImpl::registerSelf failed, pCCW NULL");
    return;
  }
  wrapper->addConnectionObserver(this);
  say("Registered CCW ConnectionObserver");
}

void CCWConnectionObserverImpl::unregisterSelf() {
  ICallControlWrapper* wrapper = getCCW();
  if (!wrapper) {
    say("CCWConnectionObserverImpl::unregisterSelf failed, pCCW NULL");
    return;
  }
  wrapper->removeConnectionObserver(this);
  say("Unregistered CCW ConnectionObserver");
}

void CCWConnectionObserverImpl::onConnectionStatusChange(const std::string& status) {
  say("CCWConnectionObserverImpl::onConnectionStatusChange [" + status + "]");
  nuv::ScopedLock lock(getMutex());
  pushTextEvent("connectionstatuschange", status);
}

void CCWConnectionObserverImpl::onConnectionFailure(const std::string& code) {
  say("CCWConnectionObserverImpl::onConnectionFailure [" + code + "]");
  nuv::ScopedLock lock(getMutex());
  pushTextEvent("connectionfailure", code);
}

void CCWConnectionObserverImpl::onAuthenticationStatusChange(const std::string& status) {
  say("CCWConnectionObserverImpl::onAuthenticationStatusChange [" + status + "]");
  nuv::ScopedLock lock(getMutex());
  pushTextEvent("authenticationstatuschange", status);
}

void CCWConnectionObserverImpl::onCallControlModeChange(nuv::ecc::CallControlModeEnum::CallControlMode mode,
                                                        const std::string& deviceName,
                                                        const std::string& lineDN) {
  say("CCWConnectionObserverImpl::onCallControlModeChange");
  // Needs nothing but the argument, so it runs before the lock is taken. A mode the filter turns
  // down is logged by its number and pushes no event.
  if (!ECC_CallControlModeEnum_filter(mode)) {
    say("Ignore CallControlMode=" + std::to_string(static_cast<int>(mode)));
    return;
  }
  nuv::ScopedLock lock(getMutex());
  ContentTree content;
  // The event carries the mode as text, unlike the log line above, which prints the enum's number;
  // device and line go in as received, even when empty.
  content.put("phoneMode", ECC_CallControlModeEnum_toString(mode));
  content.put("deviceName", deviceName);
  content.put("lineDN", lineDN);
  pushTreeEvent("callcontrolmodechange", content);
}

}  // namespace rivez
