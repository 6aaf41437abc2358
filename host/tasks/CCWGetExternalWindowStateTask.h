#pragma once
// "getExternalWindowState": has the window report its state as an "externalwindowevent"; the reply carries no state.

#include "host/TaskImpl.h"

namespace rivez {

class CCWGetExternalWindowStateTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
