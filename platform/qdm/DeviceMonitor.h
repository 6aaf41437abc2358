#pragma once
// Lists the present devices and tells its observers of changes. Thread-safe.

#include <memory>
#include <vector>

#include "platform/qdm/DeviceInfo.h"
#include "platform/qdm/DeviceMonitor_Observer.h"

namespace nuv {
namespace qdm {

class DeviceMonitor {
 public:
  virtual ~DeviceMonitor() {}
  /// Observers are not owned; an observer must be removed (or outlive the monitor).
  virtual void addObserver(DeviceMonitor_Observer* observer) = 0;
  virtual void removeObserver(DeviceMonitor_Observer* observer) = 0;
  /// Appends the present devices, in the monitor's order.
  virtual void getDeviceList(std::vector<std::shared_ptr<DeviceInfo>>* devices) = 0;
};

}  // namespace qdm
}  // namespace nuv
