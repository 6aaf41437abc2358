#pragma once
// A re-entrant mutex: the thread that holds it may take it again and must release it as many
// times as it took it.
//
// It is built on a plain POSIX mutex plus an owner and a depth, so that nuv::Condition can
// release it completely while waiting (whatever the depth) and restore the depth afterwards.

#include <pthread.h>

#include <atomic>
#include <thread>

namespace nuv {

class Condition;

class Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock();
  /// Takes the mutex if it is free or already held by the caller; false otherwise.
  bool tryLock();
  /// Releases one level of the caller's hold. Releasing a mutex the caller does not hold is a
  /// programming error and is ignored.
  void unlock();

  /// True when the calling thread holds the mutex.
  bool isHeldByCurrentThread() const;

 private:
  friend class Condition;

  // Gives the whole hold up before a condition wait; returns the depth to restore.
  int releaseForWait();
  // Takes the hold back after a condition wait (the plain mutex is already held again).
  void restoreAfterWait(int depth);

  pthread_mutex_t mutex_;
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;  // only touched by the owner
};

}  // namespace nuv
