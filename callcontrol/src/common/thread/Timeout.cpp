/*
 * Arms a one-shot Timer per guard, whose item sets the expired flag and logs the warning if the
 * limit passes first. The constructor counts the guard before the timer is scheduled; cancel,
 * which the destructor also calls, ends the timer, frees the data and lowers the count. A null
 * data_ marks a cancelled guard.
 */
#include "callcontrol/src/common/thread/Timeout.h"

#include <atomic>
#include <memory>

#include "callcontrol/src/common/thread/ThreadLog.h"
#include "callcontrol/src/common/thread/Timer.h"
#include "callcontrol/src/common/thread/WorkItem.h"
#include "platform/base/Mutex.h"
#include "platform/base/ScopedLock.h"

namespace {

// Runs on the guard's timer thread when the time limit has passed.
class TimeoutWorkItem : public WorkItem {
 public:
  TimeoutWorkItem(const std::string& name, int ms, std::atomic<bool>* expired)
      : name_(name), ms_(ms), expired_(expired) {}

  void run() override {
    *expired_ = true;
    NUV_LOG(ecc_thread::logger(), NUVLogLevel_Warning,
            "Suspected Deadlock: Timeout of " + std::to_string(ms_) + "ms Expired: " + name_);
  }

 private:
  std::string name_;
  int ms_;
  // Points into the guard's TimeoutData, which is why cancel joins the timer before deleting that
  // data.
  std::atomic<bool>* expired_;
};

}  // namespace

class Timeout::TimeoutData {
 public:
  // The mutex is created on first use and never deleted, so it is still there for guards that end
  // during program exit.
  static nuv::Mutex& activeCountMutex() {
    static nuv::Mutex* mutex = new nuv::Mutex();
    return *mutex;
  }
  static int activeCount;

  explicit TimeoutData(const std::string& name) : name(name) {}

  Timer timer;  // unnamed
  std::string name;
  std::atomic<bool> expired{false};
};

int Timeout::TimeoutData::activeCount = 0;

Timeout::Timeout(const std::string& name, int ms) : data_(nullptr) {
  {
    nuv::ScopedLock lock(TimeoutData::activeCountMutex());
    ++TimeoutData::activeCount;
  }
  data_ = new TimeoutData(name);
  data_->timer.schedule(std::make_shared<TimeoutWorkItem>(name, ms, &data_->expired), ms);
}

Timeout::~Timeout() { cancel(); }

bool Timeout::isExpired() const { return data_ != nullptr && data_->expired.load(); }

void Timeout::cancel() {
  if (data_ == nullptr) return;
  // Joining drops an item that has not run and waits for one that is running.
  data_->timer.join();
  delete data_;
  data_ = nullptr;
  nuv::ScopedLock lock(TimeoutData::activeCountMutex());
  --TimeoutData::activeCount;
}

int Timeout::getActiveCount() {
  nuv::ScopedLock lock(TimeoutData::activeCountMutex());
  return TimeoutData::activeCount;
}
