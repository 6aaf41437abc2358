#include "host/tasks/CCWDisableCertVerificationTask.h"

#include "host/TaskImplUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

void CCWDisableCertVerificationTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::beginWithoutContent(*this, "CCWDisableCertVerificationTask", start)) return;
  // The operation only queues its work or reports through events; the page learns the
  // outcome there, so the reply is success once the request is accepted.
  start.wrapper->disableCertVerification();
  TaskImplUtil::replySuccess(start.context);
}

}  // namespace rivez
