// The interval clock counts milliseconds of the monotonic clock in 32 bits.

#include <gtest/gtest.h>

#include <time.h>

#include <cstdint>

#include "media/src/media/model/millisecondClock.h"

namespace {

// Brackets the reading between two direct clock reads, so no fixed tolerance is needed however
// slowly the test runs.
TEST(millisecondClock, ReadsTheMonotonicClockInMillisecondsWrappingAt32Bits) {
  struct timespec before, after;
  clock_gettime(CLOCK_MONOTONIC, &before);
  const uint32_t reading = nuv::ecc::millisecondClock();
  clock_gettime(CLOCK_MONOTONIC, &after);
  auto ms = [](const timespec& t) {
    return static_cast<uint32_t>(static_cast<uint64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
  };
  // Unsigned differences stay right across a wrap.
  const uint32_t window = ms(after) - ms(before);
  // With before at 4294967290 and a reading of 4, the difference is 10. A reading one below before
  // would give 4294967295 and fail.
  EXPECT_LE(static_cast<uint32_t>(reading - ms(before)), window);
  EXPECT_LE(static_cast<uint32_t>(ms(after) - reading), window);
}

TEST(millisecondClock, NeverRunsBackwards) {
  uint32_t last = nuv::ecc::millisecondClock();
  for (int i = 0; i < 1000; ++i) {
    const uint32_t now = nuv::ecc::millisecondClock();
    // Equal readings give 0 and pass; a step back by 1 gives 4294967295, above the limit of
    // 2147483648.
    EXPECT_LT(static_cast<uint32_t>(now - last), 1u << 31);
    last = now;
  }
}

}  // namespace
