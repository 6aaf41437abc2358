/*
 * Tests the limiter against a clock kept in a local variable, so the edges of a window can be hit
 * exactly and nothing sleeps. The lambda given to each limiter reads `now` by reference, and
 * changing `now` between calls of allow() is what moves time.
 */
#include "cti/protocolelement/LogRateLimiter.h"

#include <gtest/gtest.h>

namespace {

TEST(LogRateLimiter, LetsThroughTheBudgetPerSecondAndCountsTheRest) {
  int64_t now = 5000;
  LogRateLimiter limiter(3, [&] { return now; });
  unsigned suppressed = 99;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(limiter.allow(suppressed));
    EXPECT_EQ(0u, suppressed);
  }
  EXPECT_FALSE(limiter.allow(suppressed));
  EXPECT_FALSE(limiter.allow(suppressed));
  now += 999;
  EXPECT_FALSE(limiter.allow(suppressed));
  // The clock now reads 6000, exactly 1000 after the window opened at 5000, and that edge already
  // belongs to the next window.
  now += 1;
  EXPECT_TRUE(limiter.allow(suppressed));
  EXPECT_EQ(3u, suppressed);  // learnt by the first line of the new window
  EXPECT_TRUE(limiter.allow(suppressed));
  EXPECT_EQ(0u, suppressed);
}

TEST(LogRateLimiter, ResetOpensANewWindow) {
  int64_t now = 0;
  LogRateLimiter limiter(1, [&] { return now; });
  unsigned suppressed = 0;
  EXPECT_TRUE(limiter.allow(suppressed));
  EXPECT_FALSE(limiter.allow(suppressed));
  // The clock stands still, so only reset() can free the budget, and it drops the count of the
  // refused call too.
  limiter.reset();
  EXPECT_TRUE(limiter.allow(suppressed));
  EXPECT_EQ(0u, suppressed);
}

TEST(LogRateLimiter, ClockGoingBackwardsStartsANewWindow) {
  int64_t now = 10000;
  LogRateLimiter limiter(1, [&] { return now; });
  unsigned suppressed = 0;
  EXPECT_TRUE(limiter.allow(suppressed));
  now = 10;
  EXPECT_TRUE(limiter.allow(suppressed));
}

}  // namespace
