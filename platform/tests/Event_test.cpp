/*
 * Checks the two kinds of nuv::Event: an auto-reset event, whose signal is used up by one
 * successful wait, and a manual-reset one, which stays set until reset(). timedWait(0) serves as a
 * poll that does not block, so on an auto-reset event a successful poll also changes the state the
 * next line sees.
 */
#include "platform/base/Event.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(Event, AutoResetRemembersOneSetForTheNextWait) {
  nuv::Event event(true);
  event.set();
  event.set();
  EXPECT_TRUE(event.timedWait(0));
  EXPECT_FALSE(event.timedWait(0));
}

TEST(Event, AutoResetReleasesExactlyOneWaiterPerSet) {
  nuv::Event event(true);
  // Tells the test that the waiter got past event.wait(). The outcome is the same whether set()
  // comes before or after that wait begins.
  nuv::Event firstThrough(true);
  std::thread waiter([&] {
    event.wait();
    firstThrough.set();
  });
  event.set();
  EXPECT_TRUE(firstThrough.timedWait(30000));
  waiter.join();
  EXPECT_FALSE(event.isSet());
}

TEST(Event, ResetForgetsAnUnconsumedSet) {
  nuv::Event event(true);
  event.set();
  event.reset();
  EXPECT_FALSE(event.timedWait(0));
}

TEST(Event, ConstructedThenResetStartsUnset) {
  nuv::Event event(true);
  event.reset();
  EXPECT_FALSE(event.isSet());
  EXPECT_FALSE(event.timedWait(10));
}

TEST(Event, ManualResetLetsEveryWaitThroughUntilReset) {
  nuv::Event event(false);
  event.set();
  EXPECT_TRUE(event.timedWait(0));
  EXPECT_TRUE(event.timedWait(0));
  std::thread a([&] { event.wait(); });
  std::thread b([&] { event.wait(); });
  a.join();
  b.join();
  event.reset();
  EXPECT_FALSE(event.timedWait(0));
}

TEST(Event, DefaultIsAutoReset) {
  nuv::Event event;
  event.set();
  EXPECT_TRUE(event.timedWait(0));
  EXPECT_FALSE(event.timedWait(0));
}

}  // namespace

namespace {

TEST(Event, HugeLimitMeansNoLimit) {
  nuv::Event event(true);
  std::thread setter([&] { event.set(); });
  // The largest 64-bit long would overflow if added to a current time, so the wait has to treat it
  // as unbounded.
  EXPECT_TRUE(event.timedWait(0x7fffffffffffffffL));
  setter.join();
}

}  // namespace
