#include "host/tasks/SendChannelTextTask.h"

#include "host/ILog.h"

namespace rivez {

void SendChannelTextTask::execute() {
  auto context = getTaskContext();
  if (context && context->getLog())
    context->getLog()->logInfo("SendChannelTextTask::execute msg=[" + text_ + "]");
}

}  // namespace rivez
