#pragma once
// "mute": mutes {callId, muteAudio?, muteVideo?}; a flag left out leaves that medium alone.

#include "host/TaskImpl.h"

namespace rivez {

class CCWMuteTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
