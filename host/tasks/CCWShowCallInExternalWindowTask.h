#pragma once
// "showCallInExternalWindow": shows the call {callId} in the external window; -1 shows it without a call.

#include "host/TaskImpl.h"

namespace rivez {

class CCWShowCallInExternalWindowTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
