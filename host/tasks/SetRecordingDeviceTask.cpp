#include "host/tasks/SetRecordingDeviceTask.h"

#include "host/ILog.h"
#include "host/TaskParamUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

namespace {

ApiReturnCodeEnum::ApiReturnCode _parseContent(const ContentTree& content, ILog* log,
                                               std::string& id) {
  return CCWTaskSteps::parse(content, log, [&](ContentTree& copy) {
    return TaskParamUtil::removeString("clientRecordingID", copy, false, id, log);
  });
}

}  // namespace

void SetRecordingDeviceTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::begin(*this, "SetRecordingDeviceTask", false, start)) return;
  std::string id;
  const auto parsed = _parseContent(*start.content, start.log, id);
  if (parsed != ApiReturnCodeEnum::eNoError) {
    CCWTaskSteps::replyResult(start.context, parsed);
    return;
  }
  CCWTaskSteps::say(start.log, "CCW SetRecordingDevice: clientRecordingID=" + id);
  CCWTaskSteps::replyResult(start.context, start.wrapper->setRecordingDevice(id));
}

}  // namespace rivez
