#pragma once
// "setExternalWindowTitle": sets the external window's title {title}, the empty text included.

#include "host/TaskImpl.h"

namespace rivez {

class CCWSetExternalWindowTitleTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
