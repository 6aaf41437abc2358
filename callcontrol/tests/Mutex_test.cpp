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
  Lock lock(nullptr);
  SUCCEED();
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
