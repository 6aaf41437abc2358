#include "host/tasks/EncryptOrvexPasswordTask.h"

#include "host/PtreeUtil.h"
#include "host/TaskImplUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

void EncryptOrvexPasswordTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::begin(*this, "EncryptOrvexPasswordTask", true, start)) return;
  std::string password;
  if (!PtreeUtil::ptreeToString(*start.content, password, start.log)) {
    TaskImplUtil::replyError(start.context, ApiReturnCodeEnum::eInvalidArgument);
    return;
  }
  std::string encrypted;
  const auto code = start.wrapper->encryptOrvexPassword(password, encrypted);
  // A failure is the page's to know: an empty "success" would be stored as a password.
  if (code != ApiReturnCodeEnum::eNoError) {
    TaskImplUtil::replyError(start.context, code);
    return;
  }
  TaskImplUtil::replySuccess(start.context, std::make_shared<ContentTree>(encrypted));
}

}  // namespace rivez
