#pragma once
// Turns the call-control wrapper's callbacks into browser events. It owns the five observers,
// registers them with the wrapper at start-up and removes them at shutdown. Each observer pushes
// its event task into the manager's delegate, which runs it at once on the calling thread with a
// context holding the completed-task queue and the client manager: events go straight into the
// completed-task queue, never through the request queue.
//
// Threading: configure, registerAll and unregisterAll run on the host's main routine. The
// delegate's mutex serialises every event task, so two events on two threads come out whole,
// one after the other; after unregisterAll returns no event runs any more.

#include <memory>
#include <set>

#include "host/ITaskSink.h"
#include "platform/base/Mutex.h"

namespace rivez {

class ClientManager;
class ICallControlWrapper;
class ILog;
class IManagedEventObserver;
class ITask;

class EventManager : public std::enable_shared_from_this<EventManager> {
 public:
  EventManager();
  ~EventManager();

  /// Stores what the events need and creates the five observers. Once; needs a shared owner.
  void configure(ILog* log, ICallControlWrapper* wrapper, std::shared_ptr<ITaskSink> taskDoneSink,
                 std::shared_ptr<ClientManager> clientManager);
  /// Hands the observer the log, the delegate and the wrapper, and keeps it.
  void addObserver(std::shared_ptr<IManagedEventObserver> observer);
  void registerAll();
  /// Removes the observers from the wrapper and cuts the delegate: later events are dropped.
  void unregisterAll();

  /// Runs one event task on the calling thread.
  void push(std::shared_ptr<ITask> task);

  /// The sink the observers push into (for tests).
  std::shared_ptr<ITaskSink> getDelegate() const { return delegate_; }

  class TaskSinkDelegate : public ITaskSink {
   public:
    void setEventManager(std::shared_ptr<EventManager> manager);
    void push(std::shared_ptr<ITask> task) override;

   private:
    nuv::Mutex mutex_;
    std::weak_ptr<EventManager> manager_;
  };

 private:
  ILog* log_ = nullptr;
  ICallControlWrapper* wrapper_ = nullptr;
  std::weak_ptr<ITaskSink> doneSink_;
  std::weak_ptr<ClientManager> clientManager_;
  std::set<std::shared_ptr<IManagedEventObserver>> observers_;
  std::shared_ptr<TaskSinkDelegate> delegate_;
};

}  // namespace rivez
