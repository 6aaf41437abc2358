#include "host/tasks/CCWShowCallInExternalWindowTask.h"

#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

void CCWShowCallInExternalWindowTask::execute() {
  CCWTaskStart start;
  int callId = -1;
  if (!CCWTaskSteps::beginWithCallId(*this, "CCWShowCallInExternalWindowTask", false, start, callId)) return;
  CCWTaskSteps::say(start.log, "CCW ShowCallInExternalWindow: callId=" + std::to_string(callId));
  CCWTaskSteps::replyResult(start.context, start.wrapper->showCallInExternalWindow(callId));
}

}  // namespace rivez
