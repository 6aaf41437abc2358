#pragma once
// A read-write lock for call control: many readers or one writer. Not upgradable: a thread
// that holds a read hold must not ask for the write hold.

namespace nuv {
class RWLock;
}

class ReadWriteLock {
 public:
  ReadWriteLock();
  ~ReadWriteLock();
  ReadWriteLock(const ReadWriteLock&) = delete;
  ReadWriteLock& operator=(const ReadWriteLock&) = delete;

  void readLock();
  void readUnlock();
  void writeLock();
  void writeUnlock();

 private:
  nuv::RWLock* lock_;
};
