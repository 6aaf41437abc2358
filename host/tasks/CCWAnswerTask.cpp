#include "host/tasks/CCWAnswerTask.h"

#include <cstdint>

#include "host/ILog.h"
#include "host/TaskImplUtil.h"
#include "host/TaskParamUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

namespace {

using Code = ApiReturnCodeEnum::ApiReturnCode;

Code _parseContent(const ContentTree& content, ILog* log, int& callId,
                   cc_sdp_direction_t& direction, void*& window) {
  return CCWTaskSteps::parse(content, log, [&](ContentTree& copy) {
    Code code = TaskParamUtil::removeCallId("callId", copy, true, callId, log);
    if (code == ApiReturnCodeEnum::eNoError)
      code = TaskParamUtil::removeSdpDirection("videoDirection", copy, false, direction, log);
    if (code == ApiReturnCodeEnum::eNoError)
      code = TaskParamUtil::removeWindowhandle("windowhandle", copy, false, window, log);
    return code;
  });
}

}  // namespace

void CCWAnswerTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::begin(*this, "CCWAnswerTask", true, start)) return;
  int callId = -1;
  cc_sdp_direction_t direction = CC_SDP_DIRECTION_INACTIVE;
  void* window = nullptr;
  const Code parsed = _parseContent(*start.content, start.log, callId, direction, window);
  if (parsed != ApiReturnCodeEnum::eNoError) {
    CCWTaskSteps::replyResult(start.context, parsed);
    return;
  }
  CCWTaskSteps::say(start.log, "CCW answer: callId=[" + std::to_string(callId) +
                                   "] videoDirection=[" +
                                   cc_sdp_direction_t_toClientString(direction) +
                                   "] windowhandle=[" +
                                   std::to_string(reinterpret_cast<std::uintptr_t>(window)) + "]");
  CCWTaskSteps::replyResult(start.context, start.wrapper->answerCall(callId, direction, window));
}

}  // namespace rivez
