#include "host/tasks/CCWAuthenticateTask.h"

#include "host/ILog.h"
#include "host/TaskImplUtil.h"
#include "host/TaskParamUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

namespace {

using Code = ApiReturnCodeEnum::ApiReturnCode;

Code _parseContent(const ContentTree& content, ILog* log, std::string& user,
                   std::string& password, bool& usePlorix) {
  return CCWTaskSteps::parse(content, log, [&](ContentTree& copy) {
    Code code = TaskParamUtil::removeString("username", copy, true, user, log);
    if (code == ApiReturnCodeEnum::eNoError)
      code = TaskParamUtil::removeString("password", copy, false, password, log);
    if (code == ApiReturnCodeEnum::eNoError)
      code = TaskParamUtil::removeBool("usePlorix", copy, false, usePlorix, log);
    return code;
  });
}

}  // namespace

void CCWAuthenticateTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::begin(*this, "CCWAuthenticateTask", true, start)) return;
  std::string user;
  std::string password;
  bool usePlorix = true;
  const Code parsed = _parseContent(*start.content, start.log, user, password, usePlorix);
  if (parsed != ApiReturnCodeEnum::eNoError) {
    CCWTaskSteps::replyResult(start.context, parsed);
    return;
  }
  CCWTaskSteps::replyResult(start.context, start.wrapper->authenticate(user, password, usePlorix));
}

}  // namespace rivez
