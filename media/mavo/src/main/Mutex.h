#pragma once
// The engine's locks over GLib: Mutex (not recursive), ScopedLock, Condition (time-limited wait
// on the monotonic clock) and AtomicCounter.

#include <glib.h>

namespace NUV {
namespace media {
namespace rtp {

class Mutex {
 public:
  Mutex() { g_mutex_init(&mutex_); }
  ~Mutex() { g_mutex_clear(&mutex_); }
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;
  void lock() { g_mutex_lock(&mutex_); }
  void unlock() { g_mutex_unlock(&mutex_); }
  /// True when acquired without blocking.
  bool trylock() { return g_mutex_trylock(&mutex_); }
  GMutex* native() { return &mutex_; }

 private:
  GMutex mutex_;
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
  Condition() { g_cond_init(&cond_); }
  ~Condition() { g_cond_clear(&cond_); }
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;
  /// Wakes one waiter.
  void signal() { g_cond_signal(&cond_); }
  /// Waits (releasing `mutex`, which the caller holds) until signalled or `timeoutMs` passed:
  /// true when signalled. -1 waits without limit. The deadline is taken on the monotonic clock
  /// in 64 bits, so clock changes and long waits are harmless.
  bool wait(Mutex& mutex, long timeoutMs);

 private:
  GCond cond_;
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
