#include "host/tasks/CCWShowCallInExternalWindowTask.h"

#include "host/ILog.h"
#include "host/TaskImplUtil.h"
#include "host/TaskParamUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

namespace {

using Code = ApiReturnCodeEnum::ApiReturnCode;

Code _parseContent(const ContentTree& content, ILog* log, int& callId) {
  return CCWTaskSteps::parse(content, log, [&](ContentTree& copy) {
    return TaskParamUtil::removeCallId("callId", copy, true, callId, log);
  });
}

}  // namespace

void CCWShowCallInExternalWindowTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::begin(*this, "CCWShowCallInExternalWindowTask", false, start)) return;
  int callId = -1;
  const Code parsed = _parseContent(*start.content, start.log, callId);
  if (parsed != ApiReturnCodeEnum::eNoError) {
    CCWTaskSteps::replyResult(start.context, parsed);
    return;
  }
  CCWTaskSteps::say(start.log, "CCW ShowCallInExternalWindow: callId=" + std::to_string(callId));
  CCWTaskSteps::replyResult(start.context, start.wrapper->showCallInExternalWindow(callId));
}

}  // namespace rivez
