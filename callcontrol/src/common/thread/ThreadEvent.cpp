#include "callcontrol/src/common/thread/ThreadEvent.h"

#include <chrono>

#include "platform/base/Condition.h"
#include "platform/base/Mutex.h"
#include "platform/base/ScopedLock.h"

struct ThreadEvent::Data {
  explicit Data(bool autoReset) : autoReset(autoReset) {}
  const bool autoReset;
  bool signalled = false;
  nuv::Mutex mutex;
  nuv::Condition condition;
};

ThreadEvent::ThreadEvent(bool autoReset) : data_(new Data(autoReset)) {}

ThreadEvent::~ThreadEvent() { delete data_; }

bool ThreadEvent::set() {
  nuv::ScopedLock lock(data_->mutex);
  if (data_->signalled) return true;
  data_->signalled = true;
  if (data_->autoReset)
    data_->condition.signal();
  else
    data_->condition.broadcast();
  return true;
}

bool ThreadEvent::reset() {
  nuv::ScopedLock lock(data_->mutex);
  if (data_->autoReset) return false;
  data_->signalled = false;
  return true;
}

bool ThreadEvent::await(long ms) {
  // Beyond ten years a limit means no limit; the clock arithmetic would overflow.
  constexpr long kLongestWaitMs = 10L * 365 * 24 * 3600 * 1000;
  if (ms > kLongestWaitMs) ms = -1;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
  nuv::ScopedLock lock(data_->mutex);
  while (!data_->signalled) {
    if (ms < 0) {
      data_->condition.wait(data_->mutex);
      continue;
    }
    // The limit counts from the call: a wake-up that finds the event taken waits only for
    // what is left.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    data_->condition.timedWait(data_->mutex, static_cast<long>(left));
  }
  if (data_->autoReset) data_->signalled = false;
  return true;
}
