// The ring cadences list their segments as the ring plan gives them, and the stored burst is a
// 25 ms burst of 700 Hz with a strong 2,100 Hz component, peak ±21,884, in a 60 ms frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "media/src/media/contract/RingMode.h"
#include "media/src/media/tones/CadenceTable.h"
#include "media/tests/Goertzel.h"

namespace {

using namespace nuv::ecc;

TEST(CadenceTable, RingBurstIsA25MillisecondBurstInA60MillisecondFrame) {
  // A fatal check comes first because the loop and the min/max searches below read kRing1Length
  // samples. At 8 kHz, 480 samples last 60 ms.
  ASSERT_EQ(480u, kRing1Length);
  for (unsigned i = 0; i < kRing1Length; ++i) {
    SCOPED_TRACE(i);
    // Samples 3 to 203 inclusive are 201 samples, about 25 ms at 8 kHz. Each of them must be
    // non-zero, so the burst may not pass through an exact zero.
    if (i >= 3 && i <= 203) {
      EXPECT_NE(0, Ring1[i]);
    } else {
      EXPECT_EQ(0, Ring1[i]);
    }
  }
  EXPECT_EQ(21884, *std::max_element(Ring1, Ring1 + kRing1Length));
  EXPECT_EQ(-21884, *std::min_element(Ring1, Ring1 + kRing1Length));
}

TEST(CadenceTable, RingBurstIs700HertzWithAStrong2100HertzComponent) {
  // The end of the range is exclusive, so this takes the same 201 sounding samples and leaves the
  // silence out of the power figures.
  const std::vector<int16_t> burst(Ring1 + 3, Ring1 + 204);
  const double at700 = tonecheck::goertzel(burst, 700);
  const double at2100 = tonecheck::goertzel(burst, 2100);
  // Powers are compared, so 10 dB is a factor of ten. Together with the next check, 2,100 Hz must
  // lie between 0 and 10 dB below 700 Hz.
  EXPECT_LE(tonecheck::decibels(at700 / at2100), 10.0);  // strong
  EXPECT_GE(at700, at2100);
  for (double other : {350.0, 1050.0, 1400.0, 2800.0, 3500.0}) {
    SCOPED_TRACE(other);
    EXPECT_GE(tonecheck::decibels(at2100 / tonecheck::goertzel(burst, other)), 20.0);
  }
}

TEST(CadenceTable, EveryModeHasItsSegments) {
  // Durations in ms; positive: ring, negative: quiet.
  const std::vector<int> plan[kRingModeCount] = {
      {1020, -3000},
      {420, -200, 420, -3000},
      {240, -150, 120, -150, 360, -3000},
      {1980, -4000},
      {780, -400, 780, -4000},
      {420, -200, 300, -200, 780, -4000},
      {300, -200, 1020, -200, 300, -4000},
      {480},
      {},
      {1680, -360},
  };
  for (int mode = 0; mode < kRingModeCount; ++mode) {
    SCOPED_TRACE(RingMode::toString(static_cast<RingMode::Mode>(mode)));
    std::vector<int> segments;
    // A segment of zero duration ends each list, so a mode without segments consists of the
    // terminator alone and yields an empty vector.
    for (const RingSegment* s = CadenceTable[mode]; s->durationMs != 0; ++s) {
      if (s->pcm != nullptr) {
        EXPECT_EQ(Ring1, s->pcm);
        EXPECT_EQ(kRing1Length, s->pcmLength);
      }
      // The cast comes before the minus so that the negation is done on a signed int.
      segments.push_back(s->pcm != nullptr ? static_cast<int>(s->durationMs)
                                           : -static_cast<int>(s->durationMs));
    }
    EXPECT_EQ(plan[mode], segments);
  }
}

}  // namespace
