#include "host/tasks/CCWResumeTask.h"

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

void CCWResumeTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::begin(*this, "CCWResumeTask", false, start)) return;
  int callId = -1;
  const auto parsed = _parseContent(*start.content, start.log, callId);
  if (parsed != ApiReturnCodeEnum::eNoError) {
    CCWTaskSteps::replyResult(start.context, parsed);
    return;
  }
  CCWTaskSteps::say(start.log, "CCW resume: callId=" + std::to_string(callId));
  CCWTaskSteps::replyResult(start.context, start.wrapper->resume(callId));
}

}  // namespace rivez
