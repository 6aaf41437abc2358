#include "host/tasks/CCWHoldTask.h"

#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

void CCWHoldTask::execute() {
  CCWTaskStart start;
  int callId = -1;
  if (!CCWTaskSteps::beginWithCallId(*this, "CCWHoldTask", false, start, callId)) return;
  CCWTaskSteps::say(start.log, "CCW hold: callId=" + std::to_string(callId));
  CCWTaskSteps::replyResult(start.context, start.wrapper->hold(callId));
}

}  // namespace rivez
