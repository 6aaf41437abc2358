/*
 * Builds the first answer a page needs: versions, instance id, its own authorisation status and
 * the feature flags. The wrapper, client manager and channel client must all be present before any
 * content is built, and a missing one is logged and answered with eSyntaxError. The content is
 * then filled in reply order and sent once.
 */
#include "host/tasks/InitTask.h"

#include <unistd.h>

#include "host/ApiReturnCodeEnum.h"
#include "host/BuildInfo.h"
#include "host/ClientAuthStatusEnum.h"
#include "host/ILog.h"
#include "host/JSONHack.h"
#include "host/StringUtil.h"
#include "host/TaskImplUtil.h"
#include "host/ClientManager.h"
#include "host/callcontrol/ICallControlWrapper.h"

namespace rivez {

void InitTask::execute() {
  auto context = getTaskContext();
  if (!context) return;
  ILog* log = context->getLog();
  if (log) log->logInfo("InitTask::execute");
  ICallControlWrapper* wrapper = context->getCallControlWrapper();
  if (!wrapper) {
    if (log) log->logInfo("UNEXPECTED InitTask::execute no pCCW");
    TaskImplUtil::replyError(context, ApiReturnCodeEnum::eSyntaxError);
    return;
  }
  auto clientManager = context->getClientManager();
  if (!clientManager) {
    if (log)
      log->logInfo("UNEXPECTED InitTask::execute context contains no ClientManager. Unable to process request.");
    TaskImplUtil::replyError(context, ApiReturnCodeEnum::eSyntaxError);
    return;
  }
  auto client = context->getChannelClient();
  if (!client) {
    if (log)
      log->logInfo("UNEXPECTED InitTask::execute context contains no ChannelClient. Unable to process request.");
    TaskImplUtil::replyError(context, ApiReturnCodeEnum::eSyntaxError);
    return;
  }

  auto content = std::make_shared<ContentTree>();
  // Members appear in the order they are first put, so moving these lines changes the order of the
  // reply. Here ecc sits inside "version", unlike in the getVersion reply, where it is a top-level
  // member.
  content->put("version.ecc", wrapper->getECCVersion());
  content->put("version.plugin", BuildInfo::productVersion());
  content->put("version.plugin_revision", BuildInfo::buildRevision());
  content->put("version.system_release", BuildInfo::systemRelease());
  std::string pid;
  StringUtil::intToString(static_cast<int>(getpid()), pid);
  content->put("instanceId", pid);
  // For a request that came through RecvChannelTextTask, the client was registered before this
  // task ran, so this is its status at the time of the answer.
  content->put("userauthstatus",
               ClientAuthStatusEnum::toClientString(clientManager->getClientAuthStatus(client)));
  // Tree values are text, so the flags go through getBool rather than being put as plain bools.
  content->put("capabilities.video", JSONHack::getBool(true));
  content->put("capabilities.multireg", JSONHack::getBool(true));
  content->put("capabilities.delayedUserAuth", JSONHack::getBool(true));
  content->put("capabilities.certValidation", JSONHack::getBool(true));
  content->put("capabilities.videoPluginObject", JSONHack::getBool(false));
  TaskImplUtil::replySuccess(context, content);
}

}  // namespace rivez
