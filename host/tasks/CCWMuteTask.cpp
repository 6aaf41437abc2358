#include "host/tasks/CCWMuteTask.h"

#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

void CCWMuteTask::execute() {
  CCWTaskStart start;
  int callId = -1;
  bool audio = false;
  bool video = false;
  if (!CCWTaskSteps::beginWithCallId(*this, "CCWMuteTask", false, start, callId,
                                     CCWTaskSteps::mediaFlags("mute", audio, video)))
    return;
  CCWTaskSteps::say(start.log, "CCW mute: callId=" + std::to_string(callId));
  CCWTaskSteps::replyResult(start.context, start.wrapper->mute(callId, audio, video));
}

}  // namespace rivez
