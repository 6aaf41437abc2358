#include "host/tasks/ShowUserAuthorizationTask.h"

#include "host/ClientAuthStatusEnum.h"
#include "host/ClientManager.h"
#include "host/ILog.h"
#include "host/TaskImplUtil.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

void ShowUserAuthorizationTask::execute() {
  auto context = getTaskContext();
  if (!context) return;
  ILog* log = context->getLog();
  CCWTaskSteps::say(log, "ShowUserAuthorizationTask::execute");
  if (!CCWTaskSteps::requireNoContent(context, log)) return;
  auto client = context->getChannelClient();
  if (!client) {
    CCWTaskSteps::say(log, "UNEXPECTED ShowUserAuthorizationTask::execute no spChannelClient");
    TaskImplUtil::replyError(context, ApiReturnCodeEnum::eSyntaxError);
    return;
  }
  auto clientManager = context->getClientManager();
  if (!clientManager) {
    CCWTaskSteps::say(log, "UNEXPECTED ShowUserAuthorizationTask::execute no spClientManager");
    TaskImplUtil::replyError(context, ApiReturnCodeEnum::eSyntaxError);
    return;
  }
  const int status = clientManager->getClientAuthStatus(client);
  CCWTaskSteps::say(log, "Client authorization status = " + ClientAuthStatusEnum::toClientString(status));
  switch (status) {
    // The decision goes to the page that asked, not to the other authorised pages: a denied
    // page must learn that it was denied, and the others have nothing to learn.
    case ClientAuthStatusEnum::UserDenied:
      clientManager->fireAuthorizationEvent(client->getId(), false);
      break;
    case ClientAuthStatusEnum::UserAuthorized:
      clientManager->fireAuthorizationEvent(client->getId(), true);
      break;
    case ClientAuthStatusEnum::UserAuthPending:
      break;
    default:
      clientManager->showUserAuthorization(client);
      break;
  }
  TaskImplUtil::replySuccess(context);
}

}  // namespace rivez
