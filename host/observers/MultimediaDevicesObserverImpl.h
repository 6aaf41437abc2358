#pragma once
// A change of the multimedia devices as "multimediadevicechange", an event without content.
// Registered with the wrapper by the event manager; callbacks arrive on the wrapper's threads.

#include <memory>
#include <string>

#include "host/ManagedEventObserverBase.h"
#include "host/callcontrol/WrapperObservers.h"

namespace rivez {

class MultimediaDevicesObserverImpl : public MultimediaDeviceObserver, public ManagedEventObserverBase {
 public:
  void onMultimediaDeviceChange() override;
  ~MultimediaDevicesObserverImpl() override = default;
  void registerSelf() override;
  void unregisterSelf() override;
};

}  // namespace rivez
