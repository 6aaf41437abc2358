#pragma once
// "resume": takes the call {callId} off hold.

#include "host/TaskImpl.h"

namespace rivez {

class CCWResumeTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
