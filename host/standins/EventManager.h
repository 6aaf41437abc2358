#pragma once
// Stand-in for the event manager: call control produces no events yet, so it has no
// observers; it keeps what it is configured with.

#include <memory>

namespace rivez {

class ILog;
class ICallControlWrapper;
class ITaskSink;
class ClientManager;

class EventManager : public std::enable_shared_from_this<EventManager> {
 public:
  void configure(ILog* log, ICallControlWrapper* wrapper, std::shared_ptr<ITaskSink> sink,
                 std::shared_ptr<ClientManager> clientManager);
  void registerAll() {}
  void unregisterAll() {}

 private:
  ILog* log_ = nullptr;
  ICallControlWrapper* wrapper_ = nullptr;
  std::weak_ptr<ITaskSink> sink_;
  std::weak_ptr<ClientManager> clientManager_;
};

}  // namespace rivez
