#include "host/TaskContext.h"

namespace rivez {

void TaskContext::clone(const ITaskContext* other) {
  if (!other) return;
  setLog(other->getLog());
  setTaskDoneSink(other->getTaskDoneSink());
  setTaskRegistry(other->getTaskRegistry());
  setChannelClient(other->getChannelClient());
  setSDKClientMessage(other->getSDKClientMessage());
  setCallControlWrapper(other->getCallControlWrapper());
  setClientManager(other->getClientManager());
}

}  // namespace rivez
