#pragma once
// "joinCalls": joins {callId, joinCallId}.

#include "host/TaskImpl.h"

namespace rivez {

class CCWJoinCallTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
