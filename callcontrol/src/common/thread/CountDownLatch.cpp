/*
 * Blocks threads on a condition until a counter, changed and read under one mutex, has dropped to
 * zero. Both waits test the count in a loop, so a wake-up without cause does not let them through.
 */
#include "callcontrol/src/common/thread/CountDownLatch.h"

#include <chrono>

#include "platform/base/Condition.h"
#include "platform/base/Mutex.h"
#include "platform/base/ScopedLock.h"

struct CountDownLatch::Data {
  nuv::Mutex mutex;
  nuv::Condition condition;
};

CountDownLatch::CountDownLatch(int count) : count_(count), data_(new Data()) {}

CountDownLatch::~CountDownLatch() { delete data_; }

void CountDownLatch::countDown() {
  nuv::ScopedLock lock(data_->mutex);
  --count_;
  // Broadcast rather than signal: harmless for the one intended waiter, and no second waiter
  // is left behind.
  if (count_ <= 0) data_->condition.broadcast();
}

void CountDownLatch::wait() {
  nuv::ScopedLock lock(data_->mutex);
  while (count_ > 0) data_->condition.wait(data_->mutex);
}

bool CountDownLatch::await(int ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
  nuv::ScopedLock lock(data_->mutex);
  while (count_ > 0) {
    // Rounded up: with 0.3 ms left this waits 1 ms, where truncation would give 0 and report the
    // time-out early.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    data_->condition.timedWait(data_->mutex, static_cast<long>(left));
  }
  return true;
}
