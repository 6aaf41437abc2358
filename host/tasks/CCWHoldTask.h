#pragma once
// "hold": puts the call {callId} on hold.

#include "host/TaskImpl.h"

namespace rivez {

class CCWHoldTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
