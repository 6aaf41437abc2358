#pragma once
// "iDivert": diverts the ringing call {callId} to voicemail.

#include "host/TaskImpl.h"

namespace rivez {

class CCWiDivertTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
