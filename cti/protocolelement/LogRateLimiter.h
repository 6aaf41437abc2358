#pragma once
// Lets through at most a number of log lines per one-second window and counts the rest, so
// that a peer sending malformed messages in a loop cannot flood the log. The first line let
// through in a new window learns how many were held back in the windows before it.
//
// Thread-safe. The clock is injectable for tests.

#include <cstdint>
#include <functional>
#include <mutex>

class LogRateLimiter {
 public:
  using Clock = std::function<int64_t()>;  // monotonic milliseconds

  explicit LogRateLimiter(unsigned linesPerSecond, Clock clock = {});

  /// True when a line may be written now; `suppressedBefore` then holds the number of lines
  /// refused since the last line let through (0 when none).
  bool allow(unsigned& suppressedBefore);

  /// Forgets the current window and the count of lines held back.
  void reset();

 private:
  const unsigned limit_;
  const Clock clock_;
  std::mutex mutex_;
  int64_t windowStart_ = INT64_MIN;
  unsigned inWindow_ = 0;
  unsigned suppressed_ = 0;
};
