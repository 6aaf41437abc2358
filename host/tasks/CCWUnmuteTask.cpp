/*
 * Reads the call id and the two optional flags, passes them to the wrapper's unmute and answers
 * with its code.
 */
#include "host/tasks/CCWUnmuteTask.h"

#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

void CCWUnmuteTask::execute() {
  CCWTaskStart start;
  int callId = -1;
  // With only unmuteAudio=true in the content, the wrapper gets audio=true, video=false.
  bool audio = false;
  bool video = false;
  if (!CCWTaskSteps::beginWithCallId(*this, "CCWUnmuteTask", false, start, callId,
                                     CCWTaskSteps::mediaFlags("unmute", audio, video)))
    return;
  CCWTaskSteps::say(start.log, "CCW unmute: callId=" + std::to_string(callId));
  CCWTaskSteps::replyResult(start.context, start.wrapper->unmute(callId, audio, video));
}

}  // namespace rivez
