#include "host/tasks/CCWGetExternalWindowStateTask.h"

#include "host/TaskImplUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

void CCWGetExternalWindowStateTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::beginWithoutContent(*this, "CCWGetExternalWindowStateTask", start)) return;
  // The operation only queues its work or reports through events; the page learns the
  // outcome there, so the reply is success once the request is accepted.
  start.wrapper->getExternalWindowState();
  TaskImplUtil::replySuccess(start.context);
}

}  // namespace rivez
