#include "host/tasks/SetPlayoutDeviceTask.h"

#include "host/ILog.h"
#include "host/TaskParamUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

namespace {

ApiReturnCodeEnum::ApiReturnCode _parseContent(const ContentTree& content, ILog* log,
                                               std::string& id) {
  return CCWTaskSteps::parse(content, log, [&](ContentTree& copy) {
    return TaskParamUtil::removeString("clientPlayoutID", copy, false, id, log);
  });
}

}  // namespace

void SetPlayoutDeviceTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::begin(*this, "SetPlayoutDeviceTask", false, start)) return;
  std::string id;
  const auto parsed = _parseContent(*start.content, start.log, id);
  if (parsed != ApiReturnCodeEnum::eNoError) {
    CCWTaskSteps::replyResult(start.context, parsed);
    return;
  }
  CCWTaskSteps::say(start.log, "CCW setPlayoutDevice: clientPlayoutID=" + id);
  CCWTaskSteps::replyResult(start.context, start.wrapper->setPlayoutDevice(id));
}

}  // namespace rivez
