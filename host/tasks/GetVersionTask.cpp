/*
 * Replies with the wrapper's version and the build's own version data, after refusing a request
 * that carries content. A missing context ends the task without a reply; the other failures are
 * answered with eSyntaxError.
 */
#include "host/tasks/GetVersionTask.h"

#include "host/ApiReturnCodeEnum.h"
#include "host/BuildInfo.h"
#include "host/ILog.h"
#include "host/PtreeUtil.h"
#include "host/SDKClientMessage.h"
#include "host/TaskImplUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"

namespace rivez {

void GetVersionTask::execute() {
  auto context = getTaskContext();
  if (!context) return;
  ILog* log = context->getLog();
  if (log) log->logInfo("GetVersionTask::execute");
  auto request = context->getSDKClientMessage();
  // A request may be absent, so its content is fetched only when there is one.
  if (!PtreeUtil::ptreeIsEmpty(request ? request->getContent() : ContentTreePtr())) {
    if (log) log->logInfo("Syntax error: no input content should be specified");
    TaskImplUtil::replyError(context, ApiReturnCodeEnum::eSyntaxError);
    return;
  }
  ICallControlWrapper* wrapper = context->getCallControlWrapper();
  if (!wrapper) {
    if (log) log->logInfo("UNEXPECTED GetVersionTask::execute no pCCW");
    TaskImplUtil::replyError(context, ApiReturnCodeEnum::eSyntaxError);
    return;
  }
  auto content = std::make_shared<ContentTree>();
  content->put("ecc", wrapper->getECCVersion());
  // Dots in a key nest: this creates "version" with the member "plugin", while "ecc" above stays
  // at the top level.
  content->put("version.plugin", BuildInfo::productVersion());
  content->put("version.plugin_revision", BuildInfo::buildRevision());
  content->put("version.system_release", BuildInfo::systemRelease());
  TaskImplUtil::replySuccess(context, content);
}

}  // namespace rivez
