#include "host/tasks/CCWJoinCallTask.h"

#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

void CCWJoinCallTask::execute() {
  CCWTaskStart start;
  int callId = -1;
  int otherId = -1;
  if (!CCWTaskSteps::beginWithCallId(*this, "CCWJoinCallTask", false, start, callId,
                                     CCWTaskSteps::otherCallId("joinCallId", otherId)))
    return;
  CCWTaskSteps::say(start.log, "CCW joinCalls: callId=" + std::to_string(callId) + ", joinCallId=" +
                                   std::to_string(otherId));
  CCWTaskSteps::replyResult(start.context, start.wrapper->joinCalls(callId, otherId));
}

}  // namespace rivez
