#include "host/standins/NotSupportedTask.h"

#include "host/ApiReturnCodeEnum.h"
#include "host/ILog.h"
#include "host/SDKClientMessage.h"
#include "host/TaskImplUtil.h"

namespace rivez {

void NotSupportedTask::execute() {
  auto context = getTaskContext();
  if (!context) return;
  if (ILog* log = context->getLog()) {
    auto request = context->getSDKClientMessage();
    log->logInfo("NotSupportedTask::execute " + (request ? request->getName() : std::string()));
  }
  TaskImplUtil::replyError(context, ApiReturnCodeEnum::eOperationNotSupported);
}

}  // namespace rivez
