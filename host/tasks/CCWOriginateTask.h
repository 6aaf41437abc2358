#pragma once
// "originate": places a call {recipient, videoDirection?, windowhandle?}; replies {callId} as a number.

#include "host/TaskImpl.h"

namespace rivez {

class CCWOriginateTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
