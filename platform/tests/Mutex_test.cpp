/*
 * Tests that nuv::Mutex counts nested locks per holder and that nuv::ScopedLock gives back exactly
 * the one lock it took. Whether the mutex is really free is asked from a second thread, because
 * the holder itself could take it again at any time.
 */
#include "platform/base/Mutex.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "platform/base/ScopedLock.h"

namespace {

bool otherThreadCanTake(nuv::Mutex& mutex) {
  bool taken = false;
  std::thread other([&] {
    taken = mutex.tryLock();
    // Unlocked on the thread that took it, since an unlock by any other thread is ignored.
    if (taken) mutex.unlock();
  });
  other.join();
  return taken;
}

TEST(Mutex, IsReentrantAndFreedOnlyAfterTheLastUnlock) {
  nuv::Mutex mutex;
  mutex.lock();
  mutex.lock();
  EXPECT_TRUE(mutex.isHeldByCurrentThread());
  EXPECT_FALSE(otherThreadCanTake(mutex));
  mutex.unlock();
  EXPECT_FALSE(otherThreadCanTake(mutex));
  mutex.unlock();
  EXPECT_FALSE(mutex.isHeldByCurrentThread());
  EXPECT_TRUE(otherThreadCanTake(mutex));
}

TEST(Mutex, UnlockByANonHolderIsIgnored) {
  nuv::Mutex mutex;
  mutex.unlock();
  mutex.lock();
  std::thread other([&] { mutex.unlock(); });
  other.join();
  EXPECT_TRUE(mutex.isHeldByCurrentThread());
  mutex.unlock();
  EXPECT_TRUE(otherThreadCanTake(mutex));
}

TEST(Mutex, SerialisesThreads) {
  nuv::Mutex mutex;
  long counter = 0;
  auto body = [&] {
    for (int i = 0; i < 20000; ++i) {
      nuv::ScopedLock lock(mutex);
      // Locks a second time on the same thread, which would deadlock without reentrancy. The
      // counter is a plain long, so 3 times 20000 gives 60000 only if the mutex excludes the other
      // threads.
      nuv::ScopedLock again(mutex);
      ++counter;
    }
  };
  std::thread a(body), b(body), c(body);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(60000, counter);
}

TEST(ScopedLock, EarlyUnlockReleasesOnceAndDestructionNothingMore) {
  nuv::Mutex mutex;
  mutex.lock();  // an outer hold that must survive the scoped one
  {
    nuv::ScopedLock lock(mutex);
    lock.unlock();
    // The depth goes from 2 to 1 at the first unlock and must stay at 1 here and in the
    // destructor, or the outer hold would be lost.
    lock.unlock();
  }
  EXPECT_TRUE(mutex.isHeldByCurrentThread());
  mutex.unlock();
  EXPECT_TRUE(otherThreadCanTake(mutex));
}

TEST(ScopedLock, ReleasesDuringUnwinding) {
  nuv::Mutex mutex;
  try {
    nuv::ScopedLock lock(mutex);
    throw std::runtime_error("unwind");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(mutex.isHeldByCurrentThread());
  EXPECT_TRUE(otherThreadCanTake(mutex));
}

}  // namespace
