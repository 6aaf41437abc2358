/*
 * Ties a condition variable to the monotonic clock and turns a relative wait in milliseconds into
 * the absolute deadline that a timed wait needs.
 */
#include "media/mavo/src/main/Mutex.h"

#include <ctime>

namespace NUV {
namespace media {
namespace rtp {

Condition::Condition() {
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  pthread_cond_init(&cond_, &attr);
  pthread_condattr_destroy(&attr);
}

bool Condition::wait(Mutex& mutex, long timeoutMs) {
  if (timeoutMs == -1) {
    pthread_cond_wait(&cond_, mutex.native());
    return true;
  }
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  // 2500 ms from 10.8 s: ns is 800000000 + 500000000 = 1300000000, so tv_sec gains 2 + 1 and
  // tv_nsec becomes 300000000.
  long long ns = deadline.tv_nsec + (timeoutMs % 1000) * 1000000LL;
  deadline.tv_sec += timeoutMs / 1000 + ns / 1000000000LL;
  deadline.tv_nsec = ns % 1000000000LL;
  // Reached only with a negative timeout other than -1; tv_nsec must lie between 0 and 999999999.
  if (deadline.tv_nsec < 0) {
    deadline.tv_nsec += 1000000000LL;
    deadline.tv_sec -= 1;
  }
  return pthread_cond_timedwait(&cond_, mutex.native(), &deadline) == 0;
}

}  // namespace rtp
}  // namespace media
}  // namespace NUV
