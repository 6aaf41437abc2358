#include "host/tasks/CCWSetExternalWindowTitleTask.h"

#include "host/ILog.h"
#include "host/TaskImplUtil.h"
#include "host/TaskParamUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

namespace {

using Code = ApiReturnCodeEnum::ApiReturnCode;

Code _parseContent(const ContentTree& content, ILog* log, std::string& title) {
  return CCWTaskSteps::parse(content, log, [&](ContentTree& copy) {
    return TaskParamUtil::removeString("title", copy, true, title, log);
  });
}

}  // namespace

void CCWSetExternalWindowTitleTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::begin(*this, "CCWSetExternalWindowTitleTask", false, start)) return;
  std::string title;
  const Code parsed = _parseContent(*start.content, start.log, title);
  if (parsed != ApiReturnCodeEnum::eNoError) {
    CCWTaskSteps::replyResult(start.context, parsed);
    return;
  }
  CCWTaskSteps::say(start.log, "CCWSetExternalWindowTitleTask: strTitle=" + title);
  CCWTaskSteps::replyResult(start.context, start.wrapper->setExternalWindowTitle(title.c_str()));
}

}  // namespace rivez
