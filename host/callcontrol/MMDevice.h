#pragma once
// One multimedia device of a device listing, with whether it is the microphone, speaker or
// camera in use. A snapshot: it never changes.

#include <memory>

#include "platform/qdm/DeviceInfo.h"

namespace rivez {

class MMDevice {
 public:
  virtual ~MMDevice() {}
  virtual bool isSelectedCaptureDevice() = 0;
  virtual bool isSelectedRecordingDevice() = 0;
  virtual bool isSelectedPlayoutDevice() = 0;
  /// The device manager's record of the device.
  virtual std::shared_ptr<nuv::qdm::DeviceInfo> getQdmPtr() = 0;
};

}  // namespace rivez
