#include "host/tasks/CCWConnectTask.h"

#include "host/ILog.h"
#include "host/TaskImplUtil.h"
#include "host/TaskParamUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

namespace {

using Code = ApiReturnCodeEnum::ApiReturnCode;

using Mode = nuv::ecc::CallControlModeEnum::CallControlMode;

Code _parseContent(const ContentTree& content, ILog* log, std::string& deviceName,
                   std::string& lineDN, Mode& mode, bool& force) {
  return CCWTaskSteps::parse(content, log, [&](ContentTree& copy) {
    Code code = TaskParamUtil::removeString("deviceName", copy, true, deviceName, log);
    if (code == ApiReturnCodeEnum::eNoError)
      code = TaskParamUtil::removeString("lineDN", copy, false, lineDN, log);
    if (code == ApiReturnCodeEnum::eNoError)
      code = TaskParamUtil::removeCallControlMode("phoneMode", copy, false, mode, log);
    if (code == ApiReturnCodeEnum::eNoError)
      code = TaskParamUtil::removeBool("forceRegistration", copy, false, force, log);
    return code;
  });
}

}  // namespace

void CCWConnectTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::begin(*this, "CCWConnectTask", true, start)) return;
  std::string deviceName;
  std::string lineDN;
  Mode mode = nuv::ecc::CallControlModeEnum::eSoftPhone;
  bool force = true;
  const Code parsed = _parseContent(*start.content, start.log, deviceName, lineDN, mode, force);
  if (parsed != ApiReturnCodeEnum::eNoError) {
    CCWTaskSteps::replyResult(start.context, parsed);
    return;
  }
  // The brackets after the names stay open: the line keeps the form log readers match on.
  CCWTaskSteps::say(start.log, "CCW connect: mode = [" + std::to_string(static_cast<int>(mode)) +
                                   "] deviceName=[" + deviceName + " linedn=[" + lineDN +
                                   " forceRegistration=" + (force ? "1" : "0"));
  CCWTaskSteps::replyResult(start.context, start.wrapper->connect(mode, deviceName, lineDN, force));
}

}  // namespace rivez
