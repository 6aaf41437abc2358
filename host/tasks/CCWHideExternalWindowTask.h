#pragma once
// "hideExternalWindow": hides the external window; no content.

#include "host/TaskImpl.h"

namespace rivez {

class CCWHideExternalWindowTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
