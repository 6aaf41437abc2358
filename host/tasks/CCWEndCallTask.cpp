#include "host/tasks/CCWEndCallTask.h"

#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

void CCWEndCallTask::execute() {
  CCWTaskStart start;
  int callId = -1;
  if (!CCWTaskSteps::beginWithCallId(*this, "CCWEndCallTask", false, start, callId)) return;
  CCWTaskSteps::say(start.log, "CCW endCall: callId=" + std::to_string(callId));
  CCWTaskSteps::replyResult(start.context, start.wrapper->endCall(callId));
}

}  // namespace rivez
