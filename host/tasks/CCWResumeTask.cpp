#include "host/tasks/CCWResumeTask.h"

#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

void CCWResumeTask::execute() {
  CCWTaskStart start;
  int callId = -1;
  if (!CCWTaskSteps::beginWithCallId(*this, "CCWResumeTask", false, start, callId)) return;
  CCWTaskSteps::say(start.log, "CCW resume: callId=" + std::to_string(callId));
  CCWTaskSteps::replyResult(start.context, start.wrapper->resume(callId));
}

}  // namespace rivez
