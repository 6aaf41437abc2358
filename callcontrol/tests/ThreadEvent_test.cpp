/*
 * Exercises an event that threads wait on, in its two modes: auto-reset, where a successful wait
 * clears the event, and manual reset, where it stays set until reset is called. A limit of 0 only
 * polls, a negative one waits without end, and the result tells whether the event was set. Tests
 * with threads count the waits that got through.
 */
#include "callcontrol/src/common/thread/ThreadEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(ThreadEvent, AutoResetSetTwiceWithoutWaiterReleasesOnlyOneAwait) {
  ThreadEvent event(true);
  EXPECT_TRUE(event.set());
  EXPECT_TRUE(event.set());
  EXPECT_TRUE(event.await(0));
  EXPECT_FALSE(event.await(0));
}

TEST(ThreadEvent, ResetOnAutoResetReturnsFalseAndLeavesItSet) {
  ThreadEvent event(true);
  event.set();
  EXPECT_FALSE(event.reset());
  EXPECT_TRUE(event.await(0));
}

TEST(ThreadEvent, ManualResetReleasesEveryAwaitUntilReset) {
  ThreadEvent event(false);
  event.set();
  EXPECT_TRUE(event.await(0));
  EXPECT_TRUE(event.await(0));
  std::atomic<int> through{0};
  // A successful await returns true, which adds 1 to the counter.
  std::thread a([&] { through += event.await(-1); });
  std::thread b([&] { through += event.await(-1); });
  a.join();
  b.join();
  EXPECT_EQ(2, through.load());
  EXPECT_TRUE(event.reset());
  EXPECT_FALSE(event.await(0));
}

TEST(ThreadEvent, AwaitZeroOnClearEventReturnsFalseAtOnce) {
  ThreadEvent event(true);
  EXPECT_FALSE(event.await(0));
  ThreadEvent manual(false);
  EXPECT_FALSE(manual.await(0));
}

TEST(ThreadEvent, AwaitTimesOutAfterItsLimit) {
  ThreadEvent event(true);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(event.await(30));
  // Only a lower bound is checked, because a busy machine may wake the thread later.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(ThreadEvent, NegativeAwaitWaitsWithoutLimitUntilSet) {
  ThreadEvent event(true);
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    event.set();
  });
  EXPECT_TRUE(event.await(-1));
  setter.join();
}

// The second set comes only after the first waiter got through, since two sets with no wait
// between them would count as one.
TEST(ThreadEvent, EachSetReleasesExactlyOneWaiterOfAnAutoResetEvent) {
  ThreadEvent event(true);
  std::atomic<int> through{0};
  std::thread a([&] { through += event.await(-1); });
  std::thread b([&] { through += event.await(-1); });
  event.set();
  while (through.load() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Gives a second waiter, if wrongly released, time to raise the counter before it is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(1, through.load());
  event.set();
  a.join();
  b.join();
  EXPECT_EQ(2, through.load());
}

}  // namespace

namespace {

TEST(ThreadEvent, HugeLimitMeansNoLimit) {
  ThreadEvent event(true);
  // The set may come before or after the wait begins; the event stays set, so both orders succeed.
  std::thread setter([&] { event.set(); });
  EXPECT_TRUE(event.await(0x7fffffffffffffffL));
  setter.join();
}

}  // namespace
