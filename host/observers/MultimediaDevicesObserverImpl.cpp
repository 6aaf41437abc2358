/*
 * Relays the wrapper's device-change callback as an event that says only that something changed,
 * not what. The wrapper receives a raw pointer to this object, so it must be unregistered before
 * destruction. If there is no wrapper, registration is logged as failed and no callbacks follow
 * from it.
 */
#include "host/observers/MultimediaDevicesObserverImpl.h"

#include "host/callcontrol/ICallControlWrapper.h"
#include "platform/base/ScopedLock.h"

namespace rivez {

void MultimediaDevicesObserverImpl::registerSelf() {
  ICallControlWrapper* wrapper = getCCW();
  if (!wrapper) {
    say("MultimediaDevicesObserverImpl::registerSelf failed, pCCW NULL");
    return;
  }
  wrapper->addDeviceObserver(this);
  say("Registered CCW DeviceObserver");
}

void MultimediaDevicesObserverImpl::unregisterSelf() {
  ICallControlWrapper* wrapper = getCCW();
  if (!wrapper) {
    say("MultimediaDevicesObserverImpl::unregisterSelf failed, pCCW NULL");
    return;
  }
  wrapper->removeDeviceObserver(this);
  say("Unregistered CCW DeviceObserver");
}

void MultimediaDevicesObserverImpl::onMultimediaDeviceChange() {
  say("MultimediaDevicesObserverImpl::onMultimediaDeviceChange");
  // Held until the function returns, so the push runs under this mutex.
  nuv::ScopedLock lock(getMutex());
  pushEmptyEvent("multimediadevicechange");
}

}  // namespace rivez
