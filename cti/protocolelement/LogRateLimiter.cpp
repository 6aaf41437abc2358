/*
 * Counts lines in fixed windows, each opened by the first call after the last one ran out; one
 * mutex guards the window start and both counts.
 */
#include "cti/protocolelement/LogRateLimiter.h"

#include <chrono>

namespace {

int64_t steadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

LogRateLimiter::LogRateLimiter(unsigned linesPerSecond, Clock clock)
    : limit_(linesPerSecond), clock_(clock ? std::move(clock) : Clock(steadyMilliseconds)) {}

bool LogRateLimiter::allow(unsigned& suppressedBefore) {
  const int64_t now = clock_();
  std::lock_guard<std::mutex> hold(mutex_);
  // INT64_MIN means no window is open and is tested first, since subtracting it could overflow.
  if (windowStart_ == INT64_MIN || now - windowStart_ >= 1000 || now < windowStart_) {
    windowStart_ = now;
    inWindow_ = 0;
  }
  if (inWindow_ >= limit_) {
    ++suppressed_;
    return false;
  }
  ++inWindow_;
  // Handed over only with a granted line; a refused caller's variable stays untouched.
  suppressedBefore = suppressed_;
  suppressed_ = 0;
  return true;
}

void LogRateLimiter::reset() {
  std::lock_guard<std::mutex> hold(mutex_);
  windowStart_ = INT64_MIN;
  inWindow_ = 0;
  suppressed_ = 0;
}
