/*
 * Pairs one lock with one unlock, using held_ to skip the destructor's release after an early one.
 */
#include "platform/base/ScopedLock.h"

#include "platform/base/Mutex.h"

namespace nuv {

ScopedLock::ScopedLock(Mutex& mutex) : mutex_(mutex), held_(true) { mutex_.lock(); }

ScopedLock::~ScopedLock() { unlock(); }

void ScopedLock::unlock() {
  if (!held_) return;
  held_ = false;
  mutex_.unlock();
}

}  // namespace nuv
