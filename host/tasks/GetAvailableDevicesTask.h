#pragma once
// "getAvailableDevices": the devices the user may use, as {"devices": [phone objects]} in the
// wrapper's order; [] when none is known. No content is allowed.

#include "host/TaskImpl.h"

namespace rivez {

class GetAvailableDevicesTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
