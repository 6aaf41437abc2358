#include "host/tasks/CCWJoinCallTask.h"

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
      code = TaskParamUtil::removeCallId("joinCallId", copy, true, otherId, log);
    return code;
  });
}

}  // namespace

void CCWJoinCallTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::begin(*this, "CCWJoinCallTask", false, start)) return;
  int callId = -1;
  int otherId = -1;
  const Code parsed = _parseContent(*start.content, start.log, callId, otherId);
  if (parsed != ApiReturnCodeEnum::eNoError) {
    CCWTaskSteps::replyResult(start.context, parsed);
    return;
  }
  CCWTaskSteps::say(start.log, "CCW joinCalls: callId=" + std::to_string(callId) + ", joinCallId=" +
                                   std::to_string(otherId));
  CCWTaskSteps::replyResult(start.context, start.wrapper->joinCalls(callId, otherId));
}

}  // namespace rivez
