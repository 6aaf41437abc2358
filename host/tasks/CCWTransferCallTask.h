#pragma once
// "transferCall": transfers {callId, transferCallId}.

#include "host/TaskImpl.h"

namespace rivez {

class CCWTransferCallTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
