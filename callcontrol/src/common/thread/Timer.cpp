#include "callcontrol/src/common/thread/Timer.h"

#include <chrono>

#include "callcontrol/src/common/thread/ThreadLog.h"
#include "platform/base/Condition.h"
#include "platform/base/Mutex.h"
#include "platform/base/Runnable.h"
#include "platform/base/ScopedLock.h"
#include "platform/base/Thread.h"

namespace {

// Process-wide count of live timers.
nuv::Mutex& activeCountMutex() {
  static nuv::Mutex* mutex = new nuv::Mutex();
  return *mutex;
}
int activeCount = 0;

using Clock = std::chrono::steady_clock;

}  // namespace

class Timer::TimerData : public nuv::Runnable {
 public:
  explicit TimerData(const std::string& name) : name(name) {}
  void run() override;

  std::shared_ptr<WorkItem> pending;  // empty when none
  int delayMs = 0;
  Clock::time_point due;              // the latest schedule() plus its delay
  std::string name;
  nuv::Thread thread;
  nuv::Mutex mutex;
  nuv::Condition wakeUp;    // schedule, cancel, join
  nuv::Condition finishCond;  // once, when the thread ends
  bool stop = false;
  bool finished = false;
  bool freeWhenDone = false;  // the owner is gone: the thread deletes this data at its end
};

void Timer::TimerData::run() {
  NUV_LOG(ecc_thread::logger(), NUVLogLevel_Info, "Started thread: " + name);
  mutex.lock();
  while (!stop) {
    if (!pending) {
      wakeUp.wait(mutex);
      continue;
    }
    // Wait until the due time of whatever is pending; a schedule() meanwhile moves it.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
    if (left > 0) {
      wakeUp.timedWait(mutex, static_cast<long>(left));
      continue;
    }
    std::shared_ptr<WorkItem> item = std::move(pending);
    mutex.unlock();
    item->run();
    item.reset();
    mutex.lock();
  }
  mutex.unlock();
  NUV_LOG(ecc_thread::logger(), NUVLogLevel_Info, "Finishing thread: " + name);
  mutex.lock();
  finished = true;
  finishCond.broadcast();
  const bool selfFree = freeWhenDone;
  mutex.unlock();
  if (selfFree) delete this;
}

Timer::Timer(const std::string& name) : data_(new TimerData(name)) {
  {
    nuv::ScopedLock lock(activeCountMutex());
    ++activeCount;
  }
  data_->thread.setName(name);
  data_->thread.start(*data_);
}

Timer::Timer() : data_(new TimerData(std::string())) {
  {
    nuv::ScopedLock lock(activeCountMutex());
    ++activeCount;
  }
  data_->thread.start(*data_);
}

Timer::~Timer() {
  {
    nuv::ScopedLock lock(activeCountMutex());
    --activeCount;
  }
  if (data_->thread.isCurrentThread()) {
    // Destroyed by its own item: the thread still needs its data, so it frees it.
    std::shared_ptr<WorkItem> dropped;
    nuv::ScopedLock lock(data_->mutex);
    data_->stop = true;
    dropped = std::move(data_->pending);
    data_->freeWhenDone = true;
    return;
  }
  join();
  delete data_;  // drops a pending item
}

// Items that are dropped are released after the timer's mutex, so that their destructors never
// run under it.
void Timer::schedule(std::shared_ptr<WorkItem> item, int ms) {
  std::shared_ptr<WorkItem> dropped;
  nuv::ScopedLock lock(data_->mutex);
  if (data_->stop) return;
  dropped = std::move(data_->pending);
  data_->pending = std::move(item);
  data_->delayMs = ms;
  data_->due = Clock::now() + std::chrono::milliseconds(ms);
  data_->wakeUp.signal();
}

void Timer::schedule(WorkItem* item, int ms) { schedule(std::shared_ptr<WorkItem>(item), ms); }

void Timer::cancel() {
  std::shared_ptr<WorkItem> dropped;
  nuv::ScopedLock lock(data_->mutex);
  if (!data_->pending) return;
  dropped = std::move(data_->pending);
  data_->wakeUp.signal();
}

void Timer::join() {
  std::shared_ptr<WorkItem> dropped;
  nuv::ScopedLock lock(data_->mutex);
  if (data_->stop) return;
  data_->stop = true;
  dropped = std::move(data_->pending);
  data_->wakeUp.signal();
  if (data_->thread.isCurrentThread()) {
    NUV_LOG(ecc_thread::logger(), NUVLogLevel_Error,
            "Timer::join called from its own thread: " + data_->name);
    return;
  }
  while (!data_->finished) data_->finishCond.wait(data_->mutex);
  lock.unlock();
  data_->thread.join();
}

void Timer::sleep(int ms) { nuv::Thread::sleep(ms); }

int Timer::getCurrentThreadId() { return 0; }

int Timer::getActiveCount() {
  nuv::ScopedLock lock(activeCountMutex());
  return activeCount;
}
