#include "host/tasks/CCWMuteTask.h"

#include "host/ILog.h"
#include "host/TaskImplUtil.h"
#include "host/TaskParamUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

namespace {

using Code = ApiReturnCodeEnum::ApiReturnCode;

Code _parseContent(const ContentTree& content, ILog* log, int& callId, bool& audio, bool& video) {
  return CCWTaskSteps::parse(content, log, [&](ContentTree& copy) {
    Code code = TaskParamUtil::removeCallId("callId", copy, true, callId, log);
    if (code == ApiReturnCodeEnum::eNoError)
      code = TaskParamUtil::removeBool("muteAudio", copy, false, audio, log);
    if (code == ApiReturnCodeEnum::eNoError)
      code = TaskParamUtil::removeBool("muteVideo", copy, false, video, log);
    return code;
  });
}

}  // namespace

void CCWMuteTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::begin(*this, "CCWMuteTask", false, start)) return;
  int callId = -1;
  bool audio = false;
  bool video = false;
  const Code parsed = _parseContent(*start.content, start.log, callId, audio, video);
  if (parsed != ApiReturnCodeEnum::eNoError) {
    CCWTaskSteps::replyResult(start.context, parsed);
    return;
  }
  CCWTaskSteps::say(start.log, "CCW mute: callId=" + std::to_string(callId));
  CCWTaskSteps::replyResult(start.context, start.wrapper->mute(callId, audio, video));
}

}  // namespace rivez
