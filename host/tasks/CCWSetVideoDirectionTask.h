#pragma once
// "setVideoDirection": sets {callId, videoDirection?}; Inactive when left out.

#include "host/TaskImpl.h"

namespace rivez {

class CCWSetVideoDirectionTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
