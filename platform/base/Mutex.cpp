/*
 * Builds re-entrancy from a plain mutex, an owner id and a depth. A thread that already owns the
 * mutex only raises the depth, and the plain mutex is freed when unlock brings the depth back to
 * zero.
 */
#include "platform/base/Mutex.h"

namespace nuv {

Mutex::Mutex() { pthread_mutex_init(&mutex_, nullptr); }

Mutex::~Mutex() { pthread_mutex_destroy(&mutex_); }

void Mutex::lock() {
  const std::thread::id self = std::this_thread::get_id();
  // Only this thread can have stored its own id, so a relaxed read is enough to tell.
  if (owner_.load(std::memory_order_relaxed) == self) {
    ++depth_;
    return;
  }
  pthread_mutex_lock(&mutex_);
  owner_.store(self, std::memory_order_relaxed);
  depth_ = 1;
}

bool Mutex::tryLock() {
  const std::thread::id self = std::this_thread::get_id();
  if (owner_.load(std::memory_order_relaxed) == self) {
    ++depth_;
    return true;
  }
  if (pthread_mutex_trylock(&mutex_) != 0) return false;
  owner_.store(self, std::memory_order_relaxed);
  depth_ = 1;
  return true;
}

void Mutex::unlock() {
  if (!isHeldByCurrentThread()) return;
  if (--depth_ > 0) return;
  // Cleared before the plain mutex is freed; done afterwards, this store could wipe out the id of
  // the next owner.
  owner_.store(std::thread::id(), std::memory_order_relaxed);
  pthread_mutex_unlock(&mutex_);
}

bool Mutex::isHeldByCurrentThread() const {
  return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

// Leaves the plain mutex locked, because the POSIX wait releases it in one step with going to
// sleep.
int Mutex::releaseForWait() {
  const int depth = depth_;
  depth_ = 0;
  owner_.store(std::thread::id(), std::memory_order_relaxed);
  return depth;
}

void Mutex::restoreAfterWait(int depth) {
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  depth_ = depth;
}

}  // namespace nuv
