#include "callcontrol/src/common/thread/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "callcontrol/src/common/thread/ReadWriteLock.h"
#include "callcontrol/src/common/thread/ThreadEvent.h"

namespace {

TEST(CallControlMutex, IsReentrantOnOneThread) {
  Mutex mutex;
  Lock outer(&mutex);
  { Lock inner(&mutex); }
  mutex.Lock();
  mutex.Unlock();
  SUCCEED();
}

TEST(CallControlMutex, NullLockDoesNothing) {
  Mutex mutex;
  std::atomic<bool> released{false};
  std::atomic<bool> enteredAfterRelease{false};
  std::thread contender;
  {
    Lock held(&mutex);
    // A null lock on another thread does not wait for anything held...
    ThreadEvent nullLockDone(true);
    std::thread other([&] {
      { Lock none(nullptr); }
      nullLockDone.set();
    });
    EXPECT_TRUE(nullLockDone.await(30000));
    other.join();
    // ...and one ending here gives up nothing: the contender gets in only after `held` ends.
    { Lock none(nullptr); }
    contender = std::thread([&] {
      Lock lock(&mutex);
      enteredAfterRelease = released.load();
    });
    released = true;
  }
  contender.join();
  EXPECT_TRUE(enteredAfterRelease);
}

TEST(CallControlMutex, LockExcludesOtherThreads) {
  Mutex mutex;
  long counter = 0;
  auto body = [&] {
    for (int i = 0; i < 20000; ++i) {
      Lock lock(&mutex);
      ++counter;
    }
  };
  std::thread a(body), b(body);
  a.join();
  b.join();
  EXPECT_EQ(40000, counter);
}

TEST(ReadWriteLock, ReadersShareAndAWriterWaitsForThem) {
  ReadWriteLock lock;
  lock.readLock();
  ThreadEvent otherRead(true);
  std::thread reader([&] {
    lock.readLock();
    otherRead.set();
    lock.readUnlock();
  });
  EXPECT_TRUE(otherRead.await(30000));
  reader.join();

  std::atomic<bool> writerIn{false};
  std::thread writer([&] {
    lock.writeLock();
    writerIn = true;
    lock.writeUnlock();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(writerIn.load());
  lock.readUnlock();
  writer.join();
  EXPECT_TRUE(writerIn.load());
}

}  // namespace
