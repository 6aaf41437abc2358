#pragma once
// "getMultimediaDevices": every audio and video device with what it can do, which ones are in
// use, and the names the page sends back to choose one. Any content is ignored; a wrapper
// failure is answered with its code.

#include <memory>

#include "host/ContentTree.h"
#include "host/TaskImpl.h"

namespace rivez {
class MMDevice;

class GetMultimediaDevicesTask : public TaskImpl {
 public:
  void execute() override;
  /// One device's object (empty when the device has no record).
  static ContentTree fromMultimediaDeviceInfo(const std::shared_ptr<MMDevice>& device);
};

}  // namespace rivez
