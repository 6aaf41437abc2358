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

TEST(ClockrateManager, InspectionHelpersFindTheOutlierAndTheInlier) {
  MeasurementData d{};
  // Exact 48 kHz steps of 10 ms, except point 7 (2 ms late) and point 3 (0.5 ms late).
  for (int i = 0; i < 20; ++i) {
    const uint64_t late = i == 7 ? 2000000ull : i == 3 ? 500000ull : 0;
    ClockrateManager::AddMeasurementData(d, 480 * i, 10000000ull * i + late);
  }
  const double period = 1.0 / 48000, offset = 0;
  int index = -1;
  double residual = 0;
  ASSERT_TRUE(ClockrateManager::GetOutlier(d, period, offset, index, residual));
  EXPECT_EQ(index, 7);
  EXPECT_NEAR(residual, 0.002, 1e-9);
  ASSERT_TRUE(ClockrateManager::GetInlier(d, period, offset, index, residual));
  EXPECT_EQ(index, 0);
  EXPECT_NEAR(residual, 0.0, 1e-9);
  // 18 points lie on the line, one (point 3) lies closer than point 7.
  EXPECT_DOUBLE_EQ(ClockrateManager::GetFractionalDistance(d, period, offset, 7), 19.0 / 128);
  EXPECT_DOUBLE_EQ(ClockrateManager::GetFractionalDistance(d, period, offset, 3), 18.0 / 128);
  EXPECT_DOUBLE_EQ(ClockrateManager::GetFractionalDistance(d, period, offset, 0), 0.0);
  EXPECT_DOUBLE_EQ(ClockrateManager::GetFractionalDistance(d, period, offset, 20), 0.0);  // not stored
  EXPECT_DOUBLE_EQ(ClockrateManager::GetAverageTimediff(d), 190000000.0 / 20);

  ASSERT_TRUE(ClockrateManager::ConformData(d, period, offset));
  EXPECT_EQ(d.samples[7], 0);
  EXPECT_EQ(d.times[7], 0u);
  ASSERT_TRUE(ClockrateManager::GetOutlier(d, period, offset, index, residual));
  EXPECT_EQ(index, 3);
}

TEST(ClockrateManager, InspectionHelpersOnNoPointsAnswerNothing) {
  MeasurementData d{};
  int index = -1;
  double residual = 0;
  EXPECT_FALSE(ClockrateManager::GetOutlier(d, 1.0 / 48000, 0, index, residual));
  EXPECT_FALSE(ClockrateManager::GetInlier(d, 1.0 / 48000, 0, index, residual));
  EXPECT_FALSE(ClockrateManager::ConformData(d, 1.0 / 48000, 0));
  EXPECT_EQ(ClockrateManager::GetAverageTimediff(d), 0.0);
  EXPECT_EQ(ClockrateManager::GetFractionalDistance(d, 1.0 / 48000, 0, 0), 0.0);
}

}  // namespace
