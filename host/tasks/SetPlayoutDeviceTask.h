#pragma once
// "setPlayoutDevice": chooses the device {clientPlayoutID?} by the id the device list gave; an absent id passes the empty text on.

#include "host/TaskImpl.h"

namespace rivez {

class SetPlayoutDeviceTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
