#include "platform/base/Condition.h"

#include <cerrno>
#include <ctime>

#include "platform/base/Mutex.h"

namespace nuv {

Condition::Condition() {
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  // Monotonic, so that a change of the wall clock neither shortens nor stretches a wait.
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  pthread_cond_init(&cond_, &attr);
  pthread_condattr_destroy(&attr);
}

Condition::~Condition() { pthread_cond_destroy(&cond_); }

void Condition::wait(Mutex& mutex) {
  // Waiting on a mutex the caller does not hold is undefined for POSIX; refuse to block.
  if (!mutex.isHeldByCurrentThread()) return;
  const int depth = mutex.releaseForWait();
  pthread_cond_wait(&cond_, &mutex.mutex_);
  mutex.restoreAfterWait(depth);
}

int Condition::timedWait(Mutex& mutex, long ms) {
  if (!mutex.isHeldByCurrentThread()) return EPERM;
  if (ms < 0) ms = 0;
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += static_cast<time_t>(ms / 1000);
  deadline.tv_nsec += (ms % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  const int depth = mutex.releaseForWait();
  int rc = pthread_cond_timedwait(&cond_, &mutex.mutex_, &deadline);
  mutex.restoreAfterWait(depth);
  return rc == ETIMEDOUT ? ETIMEDOUT : 0;
}

void Condition::signal() { pthread_cond_signal(&cond_); }

void Condition::broadcast() { pthread_cond_broadcast(&cond_); }

}  // namespace nuv
