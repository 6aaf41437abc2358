/*
 * Builds a waitable event from a flag, a mutex and a condition. Every wait runs through the one
 * loop in timedWait, which re-checks the flag after each wake-up and, for an auto-reset event,
 * takes it down again.
 */
#include "platform/base/Event.h"

#include <chrono>

#include "platform/base/ScopedLock.h"

namespace nuv {

namespace {
// Beyond ten years a limit means no limit; the clock arithmetic would overflow.
constexpr long kLongestWaitMs = 10L * 365 * 24 * 3600 * 1000;
}  // namespace

Event::Event(bool autoReset) : autoReset_(autoReset) {}

void Event::set() {
  ScopedLock lock(mutex_);
  signalled_ = true;
  if (autoReset_)
    cond_.signal();
  else
    cond_.broadcast();
}

void Event::reset() {
  ScopedLock lock(mutex_);
  signalled_ = false;
}

void Event::wait() { timedWait(-1); }

bool Event::timedWait(long ms) {
  if (ms > kLongestWaitMs) ms = -1;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
  ScopedLock lock(mutex_);
  while (!signalled_) {
    if (ms < 0) {
      cond_.wait(mutex_);
      continue;
    }
    // Rounded up, so that 0.3 ms left still waits 1 ms instead of counting as expired.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    cond_.timedWait(mutex_, static_cast<long>(left));
  }
  if (!signalled_) return false;
  // Still under the lock, so two woken waiters cannot both take the same set.
  if (autoReset_) signalled_ = false;
  return true;
}

bool Event::isSet() {
  ScopedLock lock(mutex_);
  return signalled_;
}

}  // namespace nuv
