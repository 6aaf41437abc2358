#include "host/tasks/CCWEndCallTask.h"

#include "host/ILog.h"
#include "host/TaskParamUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

namespace {

ApiReturnCodeEnum::ApiReturnCode _parseContent(const ContentTree& content, ILog* log,
                                               int& callId) {
  return CCWTaskSteps::parse(content, log, [&](ContentTree& copy) {
    return TaskParamUtil::removeCallId("callId", copy, true, callId, log);
  });
}

}  // namespace

void CCWEndCallTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::begin(*this, "CCWEndCallTask", false, start)) return;
  int callId = -1;
  const auto parsed = _parseContent(*start.content, start.log, callId);
  if (parsed != ApiReturnCodeEnum::eNoError) {
    CCWTaskSteps::replyResult(start.context, parsed);
    return;
  }
  CCWTaskSteps::say(start.log, "CCW endCall: callId=" + std::to_string(callId));
  CCWTaskSteps::replyResult(start.context, start.wrapper->endCall(callId));
}

}  // namespace rivez
