/*
 * Reads two required call ids, the acting call and the one under "transferCallId", hands both to
 * the wrapper and answers with its result code; if either cannot be read, the task ends before the
 * wrapper is asked.
 */
#include "host/tasks/CCWTransferCallTask.h"

#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

void CCWTransferCallTask::execute() {
  CCWTaskStart start;
  int callId = -1;
  int otherId = -1;
  if (!CCWTaskSteps::beginWithCallId(*this, "CCWTransferCallTask", false, start, callId,
                                     CCWTaskSteps::otherCallId("transferCallId", otherId)))
    return;
  CCWTaskSteps::say(start.log, "CCW transferCall: callId=" + std::to_string(callId) + ", transferCallId=" +
                                   std::to_string(otherId));
  CCWTaskSteps::replyResult(start.context, start.wrapper->transferCall(callId, otherId));
}

}  // namespace rivez
