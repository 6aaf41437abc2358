/*
 * Looks up the requesting client's authorisation status in the client manager and replies with its
 * name. It needs no call-control wrapper, so it does its own context checks instead of using one
 * of the begin steps.
 */
#include "host/tasks/GetUserAuthStatusTask.h"

#include "host/ClientAuthStatusEnum.h"
#include "host/ILog.h"
#include "host/TaskImplUtil.h"
#include "host/ClientManager.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

void GetUserAuthStatusTask::execute() {
  auto context = getTaskContext();
  if (!context) return;
  ILog* log = context->getLog();
  CCWTaskSteps::say(log, "GetUserAuthStatusTask::execute");
  // On false the syntax error has already been answered, so a second reply here would be a
  // duplicate.
  if (!CCWTaskSteps::requireNoContent(context, log)) return;
  auto client = context->getChannelClient();
  if (!client) {
    CCWTaskSteps::say(log, "UNEXPECTED GetUserAuthStatusTask::execute no spChannelClient");
    TaskImplUtil::replyError(context, ApiReturnCodeEnum::eSyntaxError);
    return;
  }
  auto clientManager = context->getClientManager();
  if (!clientManager) {
    CCWTaskSteps::say(log, "UNEXPECTED GetUserAuthStatusTask::execute no spClientManager");
    TaskImplUtil::replyError(context, ApiReturnCodeEnum::eSyntaxError);
    return;
  }
  const int status = clientManager->getClientAuthStatus(client);
  // A tree holding only a value and no members is what makes the reply a bare string.
  TaskImplUtil::replySuccess(
      context, std::make_shared<ContentTree>(ClientAuthStatusEnum::toClientString(status)));
}

}  // namespace rivez
