/*
 * Exercises Condition together with the reentrant Mutex it is waited on with: the sign of the
 * results, release and reacquisition of the mutex, and waking one or several threads. Waits for a
 * shared flag sit in loops that check it again under the lock, so a wake-up without cause does not
 * end them early.
 */
#include "platform/base/Condition.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/base/Mutex.h"
#include "platform/base/ScopedLock.h"

namespace {

TEST(Condition, TimedWaitTimesOutWithPositiveResultAndHoldsTheMutexAgain) {
  nuv::Mutex mutex;
  nuv::Condition cond;
  nuv::ScopedLock lock(mutex);
  EXPECT_GT(cond.timedWait(mutex, 20), 0);
  EXPECT_TRUE(mutex.isHeldByCurrentThread());
  EXPECT_GT(cond.timedWait(mutex, 0), 0);
  EXPECT_GT(cond.timedWait(mutex, -1), 0);
}

TEST(Condition, SignalWakesTimedWaiterWithZero) {
  nuv::Mutex mutex;
  nuv::Condition cond;
  bool ready = false;
  int result = -1;
  std::thread waiter([&] {
    nuv::ScopedLock lock(mutex);
    while (!ready) result = cond.timedWait(mutex, 60000);
  });
  {
    nuv::ScopedLock lock(mutex);
    ready = true;
    cond.signal();
  }
  waiter.join();
  // Either the waiter was woken (0) or it never had to wait (still -1).
  EXPECT_LE(result, 0);
}

TEST(Condition, WaitReleasesEveryLevelOfAReentrantHoldAndRestoresIt) {
  nuv::Mutex mutex;
  nuv::Condition cond;
  bool ready = false;
  bool otherGotIn = false;
  // Held twice, so the other thread gets the mutex only if wait() gives up both levels; otherwise
  // this test would hang.
  mutex.lock();
  mutex.lock();
  std::thread other([&] {
    nuv::ScopedLock lock(mutex);  // only possible while the main thread waits
    otherGotIn = true;
    ready = true;
    cond.signal();
  });
  while (!ready) cond.wait(mutex);
  EXPECT_TRUE(otherGotIn);
  EXPECT_TRUE(mutex.isHeldByCurrentThread());
  mutex.unlock();
  EXPECT_TRUE(mutex.isHeldByCurrentThread());  // the second level is still held
  mutex.unlock();
  EXPECT_FALSE(mutex.isHeldByCurrentThread());
  other.join();
}

TEST(Condition, BroadcastWakesEveryWaiter) {
  nuv::Mutex mutex;
  nuv::Condition cond;
  bool go = false;
  int waiting = 0;
  int woken = 0;
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&] {
      nuv::ScopedLock lock(mutex);
      ++waiting;
      // One condition serves both directions, so a single signal could wake another waiter instead
      // of the main thread. Broadcast reaches it, and waiters that find go still false wait again.
      cond.broadcast();  // tell the main thread
      while (!go) cond.wait(mutex);
      ++woken;
    });
  }
  {
    nuv::ScopedLock lock(mutex);
    while (waiting < 4) cond.wait(mutex);
    go = true;
    cond.broadcast();
  }
  for (auto& t : waiters) t.join();
  EXPECT_EQ(4, woken);
}

}  // namespace

namespace {

TEST(Condition, WaitWithoutHoldingTheMutexDoesNotBlock) {
  nuv::Mutex mutex;
  nuv::Condition cond;
  // Nothing signals here and this wait has no timeout, so blocking would hang the test.
  cond.wait(mutex);
  EXPECT_GT(cond.timedWait(mutex, 60000), 0);
}

}  // namespace
