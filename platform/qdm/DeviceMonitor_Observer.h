#pragma once
// Told of device changes, on the device monitor's own thread.

#include <memory>

#include "platform/qdm/DeviceInfo.h"

namespace nuv {
namespace qdm {

class DeviceMonitor_Observer {
 public:
  virtual void onDeviceAdded(std::shared_ptr<DeviceInfo> device) = 0;
  virtual void onDeviceRemoved(std::shared_ptr<DeviceInfo> device) = 0;
  virtual void onDeviceChanged(std::shared_ptr<DeviceInfo> device) = 0;

 protected:
  ~DeviceMonitor_Observer() = default;
};

}  // namespace qdm
}  // namespace nuv
