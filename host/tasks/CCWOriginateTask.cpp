#include "host/tasks/CCWOriginateTask.h"

#include <cstdint>

#include "host/ILog.h"
#include "host/JSONHack.h"
#include "host/TaskImplUtil.h"
#include "host/TaskParamUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

namespace {

using Code = ApiReturnCodeEnum::ApiReturnCode;

Code _parseContent(const ContentTree& content, ILog* log, std::string& recipient,
                   cc_sdp_direction_t& direction, void*& window) {
  return CCWTaskSteps::parse(content, log, [&](ContentTree& copy) {
    Code code = TaskParamUtil::removeString("recipient", copy, true, recipient, log);
    if (code == ApiReturnCodeEnum::eNoError)
      code = TaskParamUtil::removeSdpDirection("videoDirection", copy, false, direction, log);
    if (code == ApiReturnCodeEnum::eNoError)
      code = TaskParamUtil::removeWindowhandle("windowhandle", copy, false, window, log);
    return code;
  });
}

}  // namespace

void CCWOriginateTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::begin(*this, "CCWOriginateTask", true, start)) return;
  std::string recipient;
  cc_sdp_direction_t direction = CC_SDP_DIRECTION_INACTIVE;
  void* window = nullptr;
  const Code parsed = _parseContent(*start.content, start.log, recipient, direction, window);
  if (parsed != ApiReturnCodeEnum::eNoError) {
    CCWTaskSteps::replyResult(start.context, parsed);
    return;
  }
  CCWTaskSteps::say(start.log, "CCW originate: recipient=[" + recipient + "] videoDirection=[" +
                                   cc_sdp_direction_t_toClientString(direction) +
                                   "] windowhandle=[" +
                                   std::to_string(reinterpret_cast<std::uintptr_t>(window)) + "]");
  int callId = -1;
  const Code code = start.wrapper->originate(recipient, callId, direction, window);
  if (code != ApiReturnCodeEnum::eNoError) {
    TaskImplUtil::replyError(start.context, code);
    return;
  }
  auto reply = std::make_shared<ContentTree>();
  reply->put("callId", JSONHack::getInt(callId));
  TaskImplUtil::replySuccess(start.context, reply);
}

}  // namespace rivez
