#include "callcontrol/src/common/thread/WorkerThread.h"

#include <deque>

#include "callcontrol/src/common/thread/ThreadLog.h"
#include "platform/base/Condition.h"
#include "platform/base/Mutex.h"
#include "platform/base/Runnable.h"
#include "platform/base/ScopedLock.h"
#include "platform/base/Thread.h"

class WorkerThread::WorkerThreadData : public nuv::Runnable {
 public:
  explicit WorkerThreadData(const std::string& name) : name(name) {}
  void run() override;

  std::deque<std::shared_ptr<WorkItem>> queue;
  std::string name;
  nuv::Thread thread;
  nuv::Mutex mutex;
  nuv::Condition condition;
  bool stop = false;          // set once by join: refuse new items, end when the queue is empty
  bool freeWhenDone = false;  // the owner is gone: the thread deletes this data at its end
};

void WorkerThread::WorkerThreadData::run() {
  NUV_LOG(ecc_thread::logger(), NUVLogLevel_Info, "Started thread: " + name);
  mutex.lock();
  for (;;) {
    if (!queue.empty()) {
      std::shared_ptr<WorkItem> item = queue.front();
      queue.pop_front();
      mutex.unlock();
      item->run();
      item.reset();
      mutex.lock();
    } else if (stop) {
      break;
    } else {
      condition.wait(mutex);
    }
  }
  const bool selfFree = freeWhenDone;
  mutex.unlock();
  NUV_LOG(ecc_thread::logger(), NUVLogLevel_Info, "Finishing thread: " + name);
  if (selfFree) delete this;
}

WorkerThread::WorkerThread(const std::string& name) : data_(new WorkerThreadData(name)) {
  data_->thread.setName(name);
  data_->thread.start(*data_);
}

WorkerThread::WorkerThread() : data_(new WorkerThreadData(std::string())) {
  data_->thread.start(*data_);
}

WorkerThread::~WorkerThread() {
  if (data_->thread.isCurrentThread()) {
    // Destroyed by one of its own items: the thread still needs its data, so it frees it
    // after the rest of its queue.
    nuv::ScopedLock lock(data_->mutex);
    data_->stop = true;
    data_->freeWhenDone = true;
    return;
  }
  join();
  delete data_;
}

void WorkerThread::enqueue(std::shared_ptr<WorkItem> item) {
  if (!item) return;
  nuv::ScopedLock lock(data_->mutex);
  if (data_->stop) return;
  data_->queue.push_back(std::move(item));
  data_->condition.signal();
}

void WorkerThread::enqueue(WorkItem* item) { enqueue(std::shared_ptr<WorkItem>(item)); }

void WorkerThread::join() {
  {
    nuv::ScopedLock lock(data_->mutex);
    if (data_->stop) return;
    data_->stop = true;
    data_->condition.signal();
  }
  if (data_->thread.isCurrentThread()) {
    NUV_LOG(ecc_thread::logger(), NUVLogLevel_Error,
            "WorkerThread::join called from its own thread: " + data_->name);
    return;
  }
  data_->thread.join();
}
