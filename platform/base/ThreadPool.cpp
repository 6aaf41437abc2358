#include "platform/base/ThreadPool.h"

#include <algorithm>

#include "platform/base/Runnable.h"
#include "platform/base/ScopedLock.h"
#include "platform/base/Task.h"
#include "platform/base/Thread.h"

namespace nuv {

namespace {
// The pool whose worker runs on this thread, if any; a waiting enqueue from there runs inline.
thread_local ThreadPool* tlsCurrentPool = nullptr;
}  // namespace

struct ThreadPool::Job {
  std::shared_ptr<Task> task;
  bool done = false;
};

class ThreadPool::Worker : public Runnable {
 public:
  explicit Worker(ThreadPool* pool) : pool_(pool) {}
  void run() override { pool_->workerLoop(this); }
  Thread thread;

 private:
  ThreadPool* pool_;
};

ThreadPool::ThreadPool(int minThreads, int maxThreads, int idleSeconds, const std::string& name)
    : minThreads_(std::max(0, minThreads)),
      maxThreads_(std::max({1, minThreads, maxThreads})),
      idleSeconds_(std::max(0, idleSeconds)),
      name_(name) {
  ScopedLock lock(mutex_);
  for (int i = 0; i < minThreads_; ++i) startWorkerLocked();
}

ThreadPool::~ThreadPool() {
  {
    ScopedLock lock(mutex_);
    stopping_ = true;
    workCond_.broadcast();
  }
  // Workers drain the queue before they end; nothing adds to the lists once stopping.
  for (auto& worker : workers_) worker->thread.join();
  for (auto& worker : finished_) worker->thread.join();
}

bool ThreadPool::enqueue(Task* task, bool wait, bool adopt) {
  if (task == nullptr) return false;
  std::shared_ptr<Task> shared = adopt ? std::shared_ptr<Task>(task)
                                       : std::shared_ptr<Task>(task, [](Task*) {});
  return submit(shared, wait);
}

bool ThreadPool::enqueue(Task& task, bool wait, bool adopt) { return enqueue(&task, wait, adopt); }

bool ThreadPool::enqueue(const std::shared_ptr<Task>& task, bool wait, bool) {
  if (!task) return false;
  return submit(task, wait);
}

bool ThreadPool::submit(const std::shared_ptr<Task>& task, bool wait) {
  if (wait && tlsCurrentPool == this) {
    // A task of this pool waiting for another: run it here rather than wait for ourselves.
    task->execute();
    return true;
  }
  reapFinished();
  auto job = std::make_shared<Job>();
  job->task = task;
  ScopedLock lock(mutex_);
  if (stopping_) return false;
  queue_.push_back(job);
  const int running = static_cast<int>(workers_.size());
  if (static_cast<size_t>(idle_) < queue_.size() && running < maxThreads_) startWorkerLocked();
  workCond_.signal();
  while (wait && !job->done) doneCond_.wait(mutex_);
  return true;
}

size_t ThreadPool::threadCount() {
  ScopedLock lock(mutex_);
  return workers_.size();
}

void ThreadPool::startWorkerLocked() {
  auto worker = std::make_unique<Worker>(this);
  worker->thread.setName(name_);
  if (worker->thread.start(*worker)) workers_.push_back(std::move(worker));
}

void ThreadPool::reapFinished() {
  std::list<std::unique_ptr<Worker>> ended;
  {
    ScopedLock lock(mutex_);
    ended.swap(finished_);
  }
  for (auto& worker : ended) worker->thread.join();
}

void ThreadPool::workerLoop(Worker* self) {
  tlsCurrentPool = this;
  mutex_.lock();
  for (;;) {
    if (!queue_.empty()) {
      std::shared_ptr<Job> job = queue_.front();
      queue_.pop_front();
      mutex_.unlock();
      try {
        job->task->execute();
      } catch (...) {
        // A task must handle its own failures; one that escapes must not end the process.
      }
      job->task.reset();
      mutex_.lock();
      job->done = true;
      doneCond_.broadcast();
      continue;
    }
    if (stopping_) break;
    const bool surplus = static_cast<int>(workers_.size()) > minThreads_;
    ++idle_;
    int timedOut = 0;
    if (surplus)
      timedOut = workCond_.timedWait(mutex_, static_cast<long>(idleSeconds_) * 1000L);
    else
      workCond_.wait(mutex_);
    --idle_;
    if (timedOut != 0 && queue_.empty() && !stopping_ &&
        static_cast<int>(workers_.size()) > minThreads_) {
      // Idle too long above the minimum: hand this worker over to be joined, and end.
      auto it = std::find_if(workers_.begin(), workers_.end(),
                             [self](const std::unique_ptr<Worker>& w) { return w.get() == self; });
      if (it != workers_.end()) finished_.splice(finished_.end(), workers_, it);
      break;
    }
  }
  mutex_.unlock();
}

}  // namespace nuv
