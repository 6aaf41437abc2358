#include "host/tasks/CCWSetVideoDirectionTask.h"

#include "host/ILog.h"
#include "host/TaskImplUtil.h"
#include "host/TaskParamUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

namespace {

using Code = ApiReturnCodeEnum::ApiReturnCode;

Code _parseContent(const ContentTree& content, ILog* log, int& callId,
                   cc_sdp_direction_t& direction) {
  return CCWTaskSteps::parse(content, log, [&](ContentTree& copy) {
    Code code = TaskParamUtil::removeCallId("callId", copy, true, callId, log);
    if (code == ApiReturnCodeEnum::eNoError)
      code = TaskParamUtil::removeSdpDirection("videoDirection", copy, false, direction, log);
    return code;
  });
}

}  // namespace

void CCWSetVideoDirectionTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::begin(*this, "CCWSetVideoDirectionTask", false, start)) return;
  int callId = -1;
  cc_sdp_direction_t direction = CC_SDP_DIRECTION_INACTIVE;
  const Code parsed = _parseContent(*start.content, start.log, callId, direction);
  if (parsed != ApiReturnCodeEnum::eNoError) {
    CCWTaskSteps::replyResult(start.context, parsed);
    return;
  }
  CCWTaskSteps::say(start.log, "CCW setVideoDirection: callId=" + std::to_string(callId) +
                                   ", direction=" + std::to_string(static_cast<int>(direction)));
  const Code code = start.wrapper->setVideoDirection(callId, direction);
  if (code != ApiReturnCodeEnum::eNoError)
    CCWTaskSteps::say(start.log, "CCWSetVideoDirectionTask::execute: Failed to set video direction in CCW");
  CCWTaskSteps::replyResult(start.context, code);
}

}  // namespace rivez
