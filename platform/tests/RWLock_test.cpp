/*
 * Checks that two readers can hold the lock at once, and that a reader and a writer keep each
 * other out.
 */
#include "platform/base/RWLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/base/Event.h"

namespace {

TEST(RWLock, ReadersShareTheLock) {
  nuv::RWLock lock;
  lock.readLock();
  nuv::Event otherReading(true);
  std::thread other([&] {
    lock.readLock();  // would block forever if readers excluded each other
    otherReading.set();
    lock.unlock();
  });
  EXPECT_TRUE(otherReading.timedWait(30000));
  other.join();
  lock.unlock();
}

TEST(RWLock, WriterWaitsForReaderAndExcludesReaders) {
  nuv::RWLock lock;
  std::atomic<bool> writerIn{false};
  lock.readLock();
  std::thread writer([&] {
    lock.writeLock();
    writerIn = true;
    lock.unlock();
  });
  // Gives the writer time to reach the lock. A slow start can't fail a correct lock, since this
  // thread still holds the read lock when it checks the flag.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(writerIn.load());
  lock.unlock();
  writer.join();
  EXPECT_TRUE(writerIn.load());

  lock.writeLock();
  std::atomic<bool> readerIn{false};
  std::thread reader([&] {
    lock.readLock();
    readerIn = true;
    lock.unlock();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(readerIn.load());
  lock.unlock();
  reader.join();
  EXPECT_TRUE(readerIn.load());
}

}  // namespace
