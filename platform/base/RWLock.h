#pragma once
// A read-write lock: readers share it, a writer holds it alone. Not upgradable: a thread that
// holds a read hold must not ask for the write hold.

#include <pthread.h>

namespace nuv {

class RWLock {
 public:
  RWLock();
  ~RWLock();
  RWLock(const RWLock&) = delete;
  RWLock& operator=(const RWLock&) = delete;

  void readLock();
  void writeLock();
  /// Releases the caller's read or write hold.
  void unlock();

 private:
  pthread_rwlock_t lock_;
};

}  // namespace nuv
