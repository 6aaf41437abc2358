#pragma once
// The task thread: takes tasks off the request queue one at a time, in arrival order, gives
// each a fresh context and runs it inline. A task that throws is logged and the loop goes on.
//
// Owned by a shared pointer (it registers itself as the queue's observer). Calling order: the
// setters, start(); at shutdown stop(), then join(). Everything but the log and the wrapper
// is held weakly.

#include <atomic>
#include <memory>

#include "host/ITaskSource.h"
#include "platform/base/Event.h"
#include "platform/base/Runnable.h"
#include "platform/base/Thread.h"

namespace rivez {

class ILog;
class ITask;
class ITaskSink;
class TaskRegistry;
class ClientManager;
class ICallControlWrapper;

class TaskHandler : public nuv::Runnable,
                    public ITaskSourceObserver,
                    public std::enable_shared_from_this<TaskHandler> {
 public:
  TaskHandler() = default;
  ~TaskHandler() override;

  void run() override;
  void notifyNewTask() override;

  void setLog(ILog* log) { log_ = log; }
  void setTaskSource(std::shared_ptr<ITaskSource> v) { source_ = v; }
  void setTaskDoneSink(std::shared_ptr<ITaskSink> v) { doneSink_ = v; }
  void setTaskRegistry(std::shared_ptr<TaskRegistry> v) { registry_ = v; }
  void setClientManager(std::shared_ptr<ClientManager> v) { clientManager_ = v; }
  void setCallControlWrapper(ICallControlWrapper* v) { wrapper_ = v; }

  /// Starts the task thread; later calls do nothing.
  void start();
  /// Asks the thread to leave after the tasks of its current round.
  void stop();
  /// Waits for the task thread to end.
  bool join();

  /// Runs one task with a fresh context; skipped when a collaborator is gone.
  void processTask(const std::shared_ptr<ITask>& task);

 private:
  ILog* log_ = nullptr;
  std::weak_ptr<ITaskSource> source_;
  std::weak_ptr<ITaskSink> doneSink_;
  std::weak_ptr<TaskRegistry> registry_;
  std::weak_ptr<ClientManager> clientManager_;
  ICallControlWrapper* wrapper_ = nullptr;
  nuv::Thread thread_;
  nuv::Event wake_{true};
  std::atomic<bool> stop_{false};
  std::atomic<bool> started_{false};
};

}  // namespace rivez
