/*
 * Reads the call id, logs it, has the wrapper divert that call and answers with the code it
 * returns, whether success or failure.
 */
#include "host/tasks/CCWiDivertTask.h"

#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

void CCWiDivertTask::execute() {
  CCWTaskStart start;
  int callId = -1;
  if (!CCWTaskSteps::beginWithCallId(*this, "CCWiDivertTask", false, start, callId)) return;
  CCWTaskSteps::say(start.log, "CCW iDivert: callId=" + std::to_string(callId));
  CCWTaskSteps::replyResult(start.context, start.wrapper->idivert(callId));
}

}  // namespace rivez
