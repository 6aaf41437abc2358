#include "host/tasks/CCWConnectTask.h"

#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

void CCWConnectTask::execute() {
  CCWTaskStart start;
  CCWTaskSteps::DeviceChoice choice;
  if (!CCWTaskSteps::beginWithDeviceChoice(*this, "CCWConnectTask", start, choice)) return;
  CCWTaskSteps::say(start.log, CCWTaskSteps::deviceChoiceLine("connect", choice));
  CCWTaskSteps::replyResult(start.context, start.wrapper->connect(choice.mode, choice.deviceName,
                                                                  choice.lineDN, choice.force));
}

}  // namespace rivez
