#pragma once
// "setExternalWindowAlwaysOnTop": keeps the external window above others or not {alwaysOnTop}.

#include "host/TaskImpl.h"

namespace rivez {

class CCWSetExternalWindowAlwaysOnTopTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
