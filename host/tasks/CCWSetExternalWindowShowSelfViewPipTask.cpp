#include "host/tasks/CCWSetExternalWindowShowSelfViewPipTask.h"

#include "host/ILog.h"
#include "host/TaskImplUtil.h"
#include "host/TaskParamUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

namespace {

using Code = ApiReturnCodeEnum::ApiReturnCode;

Code _parseContent(const ContentTree& content, ILog* log, bool& on) {
  return CCWTaskSteps::parse(content, log, [&](ContentTree& copy) {
    return TaskParamUtil::removeBool("showSelfViewPip", copy, true, on, log);
  });
}

}  // namespace

void CCWSetExternalWindowShowSelfViewPipTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::begin(*this, "CCWSetExternalWindowShowSelfViewPipTask", false, start)) return;
  bool on = true;
  const Code parsed = _parseContent(*start.content, start.log, on);
  if (parsed != ApiReturnCodeEnum::eNoError) {
    CCWTaskSteps::replyResult(start.context, parsed);
    return;
  }
  CCWTaskSteps::say(start.log, std::string("CCWSetExternalWindowShowSelfViewPipTask: showPip=") + (on ? "1" : "0"));
  CCWTaskSteps::replyResult(start.context, start.wrapper->setExternalWindowShowSelfViewPip(on));
}

}  // namespace rivez
