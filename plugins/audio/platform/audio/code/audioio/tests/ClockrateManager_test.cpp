#include "plugins/audio/platform/audio/code/audioio/ClockrateManager.h"

#include <gtest/gtest.h>

namespace {

TEST(ClockrateManager, ExactStepsGiveTheNominalPeriod) {
  ClockrateManager m;
  m.Configure(48000);
  double p = 0, o = 0;
  EXPECT_FALSE(m.CalculateRateCoeffs(&p, &o));
  for (int i = 0; i < 25; ++i) m.AddMeasurement(480 * i, 10000000ull * i);
  ASSERT_TRUE(m.CalculateRateCoeffs(&p, &o));
  EXPECT_NEAR(1.0 / p, 48000.0, 1e-6);
}

TEST(ClockrateManager, FastDeviceMovesAtMostOneHertzPerNoisyFit) {
  ClockrateManager m;
  m.Configure(48000);
  // 48,030 Hz with a jitter of +-0.3 ms: the fit is not very good, so each moves 1 Hz.
  double p = 0, o = 0;
  for (int i = 0; i < 50; ++i) {
    const double t = i * 480 / 48030.0 * 1e9 + ((i % 2) ? 3e5 : -3e5) + 5e6;
    m.AddMeasurement(480 * i, uint64_t(t));
  }
  ASSERT_TRUE(m.CalculateRateCoeffs(&p, &o));
  EXPECT_GT(1.0 / p, 48000.0);
  EXPECT_LT(1.0 / p, 48001.0);
}

TEST(ClockrateManager, ThirtyPercentGapEmptiesTheMeasurements) {
  ClockrateManager m;
  m.Configure(48000);
  for (int i = 0; i < 20; ++i) m.AddMeasurement(480 * i, 10000000ull * i);
  // 13 ms where 10 ms were expected: only the new point stays, no fit at the 25th call.
  m.AddMeasurement(480 * 20, 10000000ull * 19 + 13000000ull);
  for (int i = 21; i < 25; ++i) m.AddMeasurement(480 * i, 10000000ull * (i - 1) + 13000000ull);
  double p = 0, o = 0;
  ASSERT_TRUE(m.CalculateRateCoeffs(&p, &o));
  EXPECT_DOUBLE_EQ(p, 1.0 / 48000);
}

}  // namespace
