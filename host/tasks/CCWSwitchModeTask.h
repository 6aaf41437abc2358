#pragma once
// "switchMode": the keys of "connect"; queues the change of phone mode and answers success once accepted.

#include "host/TaskImpl.h"

namespace rivez {

class CCWSwitchModeTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
