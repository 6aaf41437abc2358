#include "host/tasks/CCWEnableCertVerificationTask.h"

#include "host/TaskImplUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

void CCWEnableCertVerificationTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::beginWithoutContent(*this, "CCWEnableCertVerificationTask", start)) return;
  // The operation only queues its work or reports through events; the page learns the
  // outcome there, so the reply is success once the request is accepted.
  start.wrapper->enableCertVerification();
  TaskImplUtil::replySuccess(start.context);
}

}  // namespace rivez
