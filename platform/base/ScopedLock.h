#pragma once
// Holds a nuv::Mutex from construction to destruction (also during unwinding), or until an
// early unlock().

namespace nuv {

class Mutex;

class ScopedLock {
 public:
  explicit ScopedLock(Mutex& mutex);
  ~ScopedLock();
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

  /// Releases the mutex now; destruction then releases nothing. A second call does nothing.
  void unlock();

 private:
  Mutex& mutex_;
  bool held_;
};

}  // namespace nuv
