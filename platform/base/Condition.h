#pragma once
// A condition variable over a nuv::Mutex, timed on the monotonic clock.
//
// wait and timedWait release the caller's whole hold of the mutex while waiting and restore
// it on return. Wake-ups may be spurious: callers re-check their state after every return.

#include <pthread.h>

namespace nuv {

class Mutex;

class Condition {
 public:
  Condition();
  ~Condition();
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  /// Waits until signalled. The caller must hold the mutex; if it does not, nothing waits.
  void wait(Mutex& mutex);

  /// Waits at most ms milliseconds (0 or less: does not block). Returns 0 when woken, a
  /// positive value (ETIMEDOUT) when the time ran out first. The caller must hold the mutex; if
  /// it does not, nothing waits and the result is EPERM.
  int timedWait(Mutex& mutex, long ms);

  /// Wakes one waiter.
  void signal();
  /// Wakes every waiter.
  void broadcast();

 private:
  pthread_cond_t cond_;
};

}  // namespace nuv
