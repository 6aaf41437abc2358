#pragma once
// A small pool of threads that run nuv::Task objects in order of arrival.
//
// ThreadPool(minThreads, maxThreads, idleSeconds): minThreads threads start at once and stay;
// up to maxThreads run when tasks queue up; a thread above the minimum ends after idleSeconds
// without work. With (1, 1, 60), as call control uses it, one thread runs every task in turn.
//
// Threading: enqueue may be called from any thread, also from a task of the pool (a waiting
// enqueue then runs the task inline, since the pool's thread cannot wait for itself).
// Destruction refuses new tasks, lets the queued ones run, then joins every thread; it must
// not happen on a pool thread.

#include <deque>
#include <list>
#include <memory>
#include <string>

#include "platform/base/Condition.h"
#include "platform/base/Mutex.h"

namespace nuv {

class Task;

class ThreadPool {
 public:
  ThreadPool(int minThreads, int maxThreads, int idleSeconds,
             const std::string& name = "nuv.ThreadPool");
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  /// Queues the task. With wait, returns only after task->execute() has returned. With adopt,
  /// the pool deletes the task when it has run (or at once when it is refused). Returns false
  /// when the pool is shutting down and the task was refused (it does not run).
  bool enqueue(Task* task, bool wait, bool adopt);
  /// As above for a task the caller owns (it must outlive its execution).
  bool enqueue(Task& task, bool wait, bool adopt = false);
  /// As above; the pool keeps a reference until the task has run.
  bool enqueue(const std::shared_ptr<Task>& task, bool wait, bool adopt = false);

  /// Threads currently running (idle or busy).
  size_t threadCount();

 private:
  struct Job;
  class Worker;

  bool submit(const std::shared_ptr<Task>& task, bool wait);
  void startWorkerLocked();
  void workerLoop(Worker* self);
  void reapFinished();

  const int minThreads_;
  const int maxThreads_;
  const int idleSeconds_;
  const std::string name_;

  Mutex mutex_;
  Condition workCond_;   // tasks queued or shutdown
  Condition doneCond_;   // some task finished
  std::deque<std::shared_ptr<Job>> queue_;
  std::list<std::unique_ptr<Worker>> workers_;   // running
  std::list<std::unique_ptr<Worker>> finished_;  // ended on idleness, to be joined
  int idle_ = 0;
  bool stopping_ = false;
};

}  // namespace nuv
