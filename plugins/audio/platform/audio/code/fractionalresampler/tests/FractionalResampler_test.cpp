/*
 * Exercises the filter table and the drift resampler on blocks of mono float samples. A block
 * takes two calls in order: CalcResample fixes the input and output counts from the measured
 * period, then Resample filters exactly those counts. Position and history carry over from block
 * to block, so the tests run many blocks on one object and look at the joined signal or the summed
 * counts. The refusal tests also check that counts are zeroed and buffers left alone.
 */
#include "plugins/audio/platform/audio/code/fractionalresampler/FractionalResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

std::vector<float> sine(int n, double freq, double fs, int offset = 0) {
  std::vector<float> x(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) x[size_t(i)] = float(std::sin(2 * M_PI * freq * (i + offset) / fs));
  return x;
}

// Tap 15 is the centre of 31, so with no delay it is 1 and its neighbour falls on a zero of the
// sinc. Row 0 is a half-sample shift: taps 14 and 15 are equal. Entry 31 lies past the last tap
// and stays 0.
TEST(ResamplerFilters, TableMatchesWindowedSinc) {
  ResamplerFilters f;
  EXPECT_FLOAT_EQ(f.GetFilter(15, 0.0), 1.0f);
  EXPECT_NEAR(f.GetFilter(14, 0.0), 0.0f, 1e-12);
  EXPECT_NEAR(f.Row(0)[0], 0.000060129, 1e-8);
  EXPECT_NEAR(f.Row(0)[1], -0.00057701, 1e-7);
  EXPECT_NEAR(f.Row(0)[14], 0.63488, 1e-5);
  EXPECT_NEAR(f.Row(0)[15], 0.63488, 1e-5);
  EXPECT_EQ(f.Row(0)[31], 0.0f);
}

// The 7s show whether anything was written. Order 4 without delay peaks at its middle, index 2.
TEST(ResamplerFilters, FracDelayFilterWritesNothingForOddOrder) {
  float out[8] = {7, 7, 7, 7, 7, 7, 7, 7};
  ResamplerFilters::FracDelayFilter(3, 0.25, out);
  for (float v : out) EXPECT_EQ(v, 7.0f);
  ResamplerFilters::FracDelayFilter(4, 0.0, out);
  EXPECT_FLOAT_EQ(out[2], 1.0f);
}

TEST(FractionalResampler, NominalPeriodDelaysByFifteenSamples) {
  auto r = std::make_unique<FractionalResampler>(FRAC_RESAMPLER_FORWARD);
  r->Configure(48000, 10);
  const std::vector<float> x = sine(4800, 1000, 48000);
  std::vector<float> y;
  for (int b = 0; b < 10; ++b) {
    int in = 0, out = 0;
    ASSERT_TRUE(r->CalcResample(1.0 / 48000, 0.0, in, out));
    ASSERT_EQ(in, 480);
    ASSERT_EQ(out, 480);
    std::vector<float> block(480);
    ASSERT_TRUE(r->Resample(x.data() + b * 480, in, block.data(), out));
    y.insert(y.end(), block.begin(), block.end());
  }
  for (int i = 15; i < 4800; ++i) ASSERT_NEAR(y[size_t(i)], x[size_t(i - 15)], 2e-3) << i;  // 1/128-sample resolution
  for (int i = 0; i < 15; ++i) EXPECT_NEAR(y[size_t(i)], 0.0f, 1e-3);  // the leading zeros of the ring
}

// 22050 Hz gives 220.5 samples per 10 ms, so the half sample must be carried: 220, then 221.
TEST(FractionalResampler, BlockCountsFollowTheNominalRate) {
  struct Case {
    int rate;
    int blocks[4];
  } cases[] = {{44100, {441, 441, 441, 441}}, {48000, {480, 480, 480, 480}}, {22050, {220, 221, 220, 221}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    auto r = std::make_unique<FractionalResampler>(FRAC_RESAMPLER_FORWARD);
    r->Configure(c.rate, 10);
    for (int expected : c.blocks) {
      int in = 0, out = 0;
      ASSERT_TRUE(r->CalcResample(1.0 / c.rate, 0.0, in, out));
      EXPECT_EQ(in, expected);
    }
  }
}

// 480 * 1.001 is 480.48 samples per block, so 100 blocks add about 48.
TEST(FractionalResampler, FastDeviceGetsAnExtraSampleEverySecondBlock) {
  for (FracResamplerDirection dir : {FRAC_RESAMPLER_FORWARD, FRAC_RESAMPLER_REVERSE}) {
    SCOPED_TRACE(int(dir));
    auto r = std::make_unique<FractionalResampler>(dir);
    r->Configure(48000, 10);
    int extra = 0;
    for (int b = 0; b < 100; ++b) {
      int in = 0, out = 0;
      ASSERT_TRUE(r->CalcResample(1.0 / 48000 / 1.001, 0.0, in, out));
      EXPECT_EQ(in, 480);
      ASSERT_TRUE(out == 480 || out == 481) << out;
      extra += out - 480;
    }
    EXPECT_NEAR(extra, 48, 1);
  }
}

TEST(FractionalResampler, PeriodIsClampedAndOversizeBlocksRefused) {
  auto r = std::make_unique<FractionalResampler>(FRAC_RESAMPLER_FORWARD);
  r->Configure(48000, 10);
  int in = 0, out = 0;
  // Unclamped, this period would ask for about 48000 output samples instead of 480.
  ASSERT_TRUE(r->CalcResample(1.0 / 48000 / 100.0, 0.0, in, out));  // a wild estimate
  EXPECT_LE(out, 490);
  // 5 s blocks exceed the ring: refused, and nothing is written.
  auto big = std::make_unique<FractionalResampler>(FRAC_RESAMPLER_FORWARD);
  // 48000 * 5 is 240000 samples, also far beyond the 30720 entries of the time vector.
  big->Configure(48000, 5000);
  EXPECT_FALSE(big->CalcResample(1.0 / 48000, 0.0, in, out));
  EXPECT_EQ(out, 0);
  std::vector<float> x(480), y(480, 3.0f);
  EXPECT_FALSE(big->Resample(x.data(), 480, y.data(), 480));
  EXPECT_EQ(y[0], 3.0f);
  // Counts that do not match what CalcResample prepared are refused.
  ASSERT_TRUE(r->CalcResample(1.0 / 48000, 0.0, in, out));
  EXPECT_FALSE(r->Resample(x.data(), in, y.data(), out + 5));
}

TEST(FractionalResampler, UnconfiguredResamplerRefuses) {
  auto r = std::make_unique<FractionalResampler>(FRAC_RESAMPLER_FORWARD);
  // Non-zero at the start, so that the zeroing by the refusal shows.
  int in = 1, out = 1;
  EXPECT_FALSE(r->CalcResample(1.0 / 48000, 0, in, out));
  EXPECT_EQ(in, 0);
  EXPECT_EQ(out, 0);
}

}  // namespace
