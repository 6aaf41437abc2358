#pragma once
// "setRecordingDevice": chooses the device {clientRecordingID?} by the id the device list gave; an absent id passes the empty text on.

#include "host/TaskImpl.h"

namespace rivez {

class SetRecordingDeviceTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
