#pragma once
// "unmute": unmutes {callId, unmuteAudio?, unmuteVideo?}; a flag left out leaves that medium alone.

#include "host/TaskImpl.h"

namespace rivez {

class CCWUnmuteTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
