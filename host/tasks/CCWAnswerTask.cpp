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

}  // namespace

void CCWAnswerTask::execute() {
  CCWTaskStart start;
  int callId = -1;
  cc_sdp_direction_t direction = CC_SDP_DIRECTION_INACTIVE;
  void* window = nullptr;
  const auto readers = [&](ContentTree& copy, ILog* log) {
    Code code = TaskParamUtil::removeSdpDirection("videoDirection", copy, false, direction, log);
    if (code == ApiReturnCodeEnum::eNoError)
      code = TaskParamUtil::removeWindowhandle("windowhandle", copy, false, window, log);
    return code;
  };
  if (!CCWTaskSteps::beginWithCallId(*this, "CCWAnswerTask", true, start, callId, readers)) return;
  CCWTaskSteps::say(start.log, "CCW answer: callId=[" + std::to_string(callId) +
                                   "] videoDirection=[" +
                                   cc_sdp_direction_t_toClientString(direction) +
                                   "] windowhandle=[" +
                                   std::to_string(reinterpret_cast<std::uintptr_t>(window)) + "]");
  CCWTaskSteps::replyResult(start.context, start.wrapper->answerCall(callId, direction, window));
}

}  // namespace rivez
