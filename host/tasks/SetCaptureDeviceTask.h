#pragma once
// "setCaptureDevice": chooses the device {clientCaptureID?} by the id the device list gave; an absent id passes the empty text on.

#include "host/TaskImpl.h"

namespace rivez {

class SetCaptureDeviceTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
