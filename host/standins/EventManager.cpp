#include "host/standins/EventManager.h"

namespace rivez {

void EventManager::configure(ILog* log, ICallControlWrapper* wrapper,
                             std::shared_ptr<ITaskSink> sink,
                             std::shared_ptr<ClientManager> clientManager) {
  log_ = log;
  wrapper_ = wrapper;
  sink_ = sink;
  clientManager_ = clientManager;
}

}  // namespace rivez
