// The encoder bin's frame-rate estimate.
#include "plugins/simulcast/src/simulcast/framerateestimate.h"

#include <gtest/gtest.h>

#include <vector>

using vek_simulcast::FramerateEstimate;

namespace {
constexpr uint64_t kMs = 1000000;
constexpr uint64_t kNone = FramerateEstimate::kNone;
}  // namespace

// A measured rate is one second over the interval between two timestamps. From an estimate of 20,
// intervals of 66 ms (about 15.2) and 46 ms (about 21.7) change nothing, whereas 50 ms moves an
// estimate of 30 to 20. Results stay within 1 to 60.
TEST(FramerateEstimate, FollowsOnlyChangesOutsideTheBand) {
  const struct {
    const char* name;
    float nominal;
    std::vector<uint64_t> timestamps;
    std::vector<uint32_t> estimates;  // rounded, after each picture
  } cases[] = {
      {"jitter at 30 stays", 30.0f, {0, 33333333, 66666666, 100000000}, {30, 30, 30, 30}},
      {"50 ms apart becomes 20", 30.0f, {0, 50 * kMs, 100 * kMs}, {30, 20, 20}},
      {"20 then 15 and 22 stay", 30.0f, {0, 50 * kMs, 116 * kMs, 162 * kMs}, {30, 20, 20, 20}},
      {"equal timestamps give 60", 30.0f, {10 * kMs, 10 * kMs}, {30, 60}},
      {"backwards gives 1", 30.0f, {100 * kMs, 50 * kMs}, {30, 1}},
      {"fast input is clamped to 60", 30.0f, {0, 5 * kMs}, {30, 60}},
      {"no timestamp leaves it and the next interval unknown", 30.0f, {0, kNone, 500 * kMs, 550 * kMs},
       {30, 30, 30, 20}},
      {"unknown nominal rate takes the first measure", -1.0f, {0, 40 * kMs}, {0, 25}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FramerateEstimate e;
    // The first picture has no interval to measure, so the nominal rate set here is still the
    // estimate after it. A nominal rate of -1 reads as 0 until 40 ms gives 25.
    e.reset(c.nominal);
    for (size_t i = 0; i < c.timestamps.size(); ++i) {
      e.update(c.timestamps[i]);
      EXPECT_EQ(c.estimates[i], e.rounded()) << "picture " << i;
    }
  }
}
