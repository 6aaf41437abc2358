#include "callcontrol/src/common/thread/CountDownLatch.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct LatchCase {
  int start;
  int countDowns;
  bool open;
};

TEST(CountDownLatch, OpensAtZeroOrBelow) {
  const LatchCase cases[] = {
      {0, 0, true}, {-1, 0, true}, {1, 0, false}, {1, 1, true},
      {3, 2, false}, {3, 3, true}, {2, 5, true},
  };
  for (const LatchCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "start=" << c.start << " countDowns=" << c.countDowns);
    CountDownLatch latch(c.start);
    for (int i = 0; i < c.countDowns; ++i) latch.countDown();
    EXPECT_EQ(c.open, latch.await(0));
    if (c.open) latch.wait();  // returns at once
  }
}

TEST(CountDownLatch, WaitReturnsWhenOtherThreadsCountDownToZero) {
  CountDownLatch latch(3);
  std::thread a([&] { latch.countDown(); });
  std::thread b([&] { latch.countDown(); latch.countDown(); });
  latch.wait();
  a.join();
  b.join();
  EXPECT_TRUE(latch.await(0));
}

TEST(CountDownLatch, AwaitTimesOutWhileCountIsAboveZero) {
  CountDownLatch latch(1);
  EXPECT_FALSE(latch.await(20));
  std::thread t([&] { latch.countDown(); });
  EXPECT_TRUE(latch.await(60000));
  t.join();
}

}  // namespace
