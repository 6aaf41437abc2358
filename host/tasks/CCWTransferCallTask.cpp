#include "host/tasks/CCWTransferCallTask.h"

#include "host/ILog.h"
#include "host/TaskImplUtil.h"
#include "host/TaskParamUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

namespace {

using Code = ApiReturnCodeEnum::ApiReturnCode;

Code _parseContent(const ContentTree& content, ILog* log, int& callId, int& otherId) {
  return CCWTaskSteps::parse(content, log, [&](ContentTree& copy) {
    Code code = TaskParamUtil::removeCallId("callId", copy, true, callId, log);
    if (code == ApiReturnCodeEnum::eNoError)
      code = TaskParamUtil::removeCallId("transferCallId", copy, true, otherId, log);
    return code;
  });
}

}  // namespace

void CCWTransferCallTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::begin(*this, "CCWTransferCallTask", false, start)) return;
  int callId = -1;
  int otherId = -1;
  const Code parsed = _parseContent(*start.content, start.log, callId, otherId);
  if (parsed != ApiReturnCodeEnum::eNoError) {
    CCWTaskSteps::replyResult(start.context, parsed);
    return;
  }
  CCWTaskSteps::say(start.log, "CCW transferCall: callId=" + std::to_string(callId) + ", transferCallId=" +
                                   std::to_string(otherId));
  CCWTaskSteps::replyResult(start.context, start.wrapper->transferCall(callId, otherId));
}

}  // namespace rivez
