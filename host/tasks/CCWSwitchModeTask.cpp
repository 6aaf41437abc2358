#include "host/tasks/CCWSwitchModeTask.h"

#include "host/TaskImplUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

void CCWSwitchModeTask::execute() {
  CCWTaskStart start;
  CCWTaskSteps::DeviceChoice choice;
  if (!CCWTaskSteps::beginWithDeviceChoice(*this, "CCWSwitchModeTask", start, choice)) return;
  CCWTaskSteps::say(start.log, CCWTaskSteps::deviceChoiceLine("switchMode", choice));
  start.wrapper->switchMode(choice.mode, choice.deviceName, choice.lineDN, choice.force);
  TaskImplUtil::replySuccess(start.context);
}

}  // namespace rivez
