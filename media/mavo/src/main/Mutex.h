#pragma once
// The engine's locks: Mutex (not recursive), ScopedLock, Condition (time-limited wait on the
// monotonic clock) and AtomicCounter. The locks sit on POSIX threads rather than GLib's
// futex-based GMutex, with the same semantics, so that ThreadSanitizer sees every lock.

#include <glib.h>
#include <pthread.h>

namespace NUV {
namespace media {
namespace rtp {

class Mutex {
 public:
  Mutex() { pthread_mutex_init(&mutex_, nullptr); }
  ~Mutex() { pthread_mutex_destroy(&mutex_); }
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;
  void lock() { pthread_mutex_lock(&mutex_); }
  void unlock() { pthread_mutex_unlock(&mutex_); }
  /// True when acquired without blocking.
  bool trylock() { return pthread_mutex_trylock(&mutex_) == 0; }
  pthread_mutex_t* native() { return &mutex_; }

 private:
  pthread_mutex_t mutex_;
};

class ScopedLock {
 public:
  explicit ScopedLock(Mutex& m) : m_(m) { m_.lock(); }
  ~ScopedLock() { m_.unlock(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  Mutex& m_;
};

class Condition {
 public:
  Condition();
  ~Condition() { pthread_cond_destroy(&cond_); }
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;
  /// Wakes one waiter.
  void signal() { pthread_cond_signal(&cond_); }
  /// Waits (releasing `mutex`, which the caller holds) until signalled or `timeoutMs` passed:
  /// true when signalled. -1 waits without limit. The deadline is taken on the monotonic clock
  /// in 64 bits, so clock changes and long waits are harmless.
  bool wait(Mutex& mutex, long timeoutMs);

 private:
  pthread_cond_t cond_;
};

class AtomicCounter {
 public:
  explicit AtomicCounter(int initial) : value_(initial) {}
  operator int() const { return g_atomic_int_get(&value_); }
  int increment(int n) { return g_atomic_int_add(&value_, n) + n; }
  int decrement(int n) { return g_atomic_int_add(&value_, -n) - n; }

 private:
  mutable gint value_;
};

}  // namespace rtp
}  // namespace media
}  // namespace NUV
