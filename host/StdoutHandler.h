#pragma once
// The writer thread: drains the completed-task queue and hands each send-text task's text to
// the file writer. It is the only code that writes to the browser pipe.
//
// Owned by a shared pointer (it registers itself as the queue's observer). stop() makes the
// thread write what is still queued and leave; join() then waits for it, which is how the
// host flushes its last replies before the process ends.

#include <atomic>
#include <memory>

#include "host/ITaskSource.h"
#include "platform/base/Event.h"
#include "platform/base/Runnable.h"
#include "platform/base/Thread.h"

namespace rivez {

class ILog;
class ITask;
class FileWriter;

class StdoutHandler : public nuv::Runnable,
                      public ITaskSourceObserver,
                      public std::enable_shared_from_this<StdoutHandler> {
 public:
  ~StdoutHandler() override;

  void run() override;
  void notifyNewTask() override;

  void setLog(ILog* log) { log_ = log; }
  void setTaskSource(std::shared_ptr<ITaskSource> v) { source_ = v; }
  void setFileWriter(std::shared_ptr<FileWriter> v) { fileWriter_ = v; }

  void start();
  void stop();
  bool join();

  /// Writes one task's text; anything but a send-text task is logged and dropped.
  void processTask(const std::shared_ptr<ITask>& task);

 private:
  void drain(ITaskSource& source);

  ILog* log_ = nullptr;
  std::weak_ptr<ITaskSource> source_;
  std::weak_ptr<FileWriter> fileWriter_;
  nuv::Thread thread_;
  nuv::Event wake_{true};
  std::atomic<bool> stop_{false};
  std::atomic<bool> started_{false};
};

}  // namespace rivez
