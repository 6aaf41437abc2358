#include "host/tasks/CCWSetVideoDirectionTask.h"

#include "host/ILog.h"
#include "host/TaskImplUtil.h"
#include "host/TaskParamUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

namespace {

using Code = ApiReturnCodeEnum::ApiReturnCode;

}  // namespace

void CCWSetVideoDirectionTask::execute() {
  CCWTaskStart start;
  int callId = -1;
  cc_sdp_direction_t direction = CC_SDP_DIRECTION_INACTIVE;
  if (!CCWTaskSteps::beginWithCallId(*this, "CCWSetVideoDirectionTask", false, start, callId,
                                     [&](ContentTree& copy, ILog* log) {
                                       return TaskParamUtil::removeSdpDirection("videoDirection", copy,
                                                                                false, direction, log);
                                     }))
    return;
  CCWTaskSteps::say(start.log, "CCW setVideoDirection: callId=" + std::to_string(callId) +
                                   ", direction=" + std::to_string(static_cast<int>(direction)));
  const Code code = start.wrapper->setVideoDirection(callId, direction);
  if (code != ApiReturnCodeEnum::eNoError)
    CCWTaskSteps::say(start.log, "CCWSetVideoDirectionTask::execute: Failed to set video direction in CCW");
  CCWTaskSteps::replyResult(start.context, code);
}

}  // namespace rivez
