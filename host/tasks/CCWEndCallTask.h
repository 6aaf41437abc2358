#pragma once
// "endCall": ends the call {callId}.

#include "host/TaskImpl.h"

namespace rivez {

class CCWEndCallTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
