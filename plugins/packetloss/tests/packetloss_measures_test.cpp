// Signal measures and classifiers of the analysis.
#include "plugins/packetloss/concealer/packetloss_measures.h"

#include <gtest/gtest.h>

#include <vector>

#include "plugins/packetloss/tests/packetloss_test_support.h"

using namespace pltest;

TEST(PacketlossMeasures, IndexPickers) {
  struct Case {
    const char* what;
    std::vector<float> x;
    // Indices count from the front of the array, not from start: the range from 1 in {9, 0, 1, 0,
    // 2} gives 4. Ties go to the first maximum, and an empty range gives start back. findpeakIdx
    // passes over a falling beginning, so {5, 1, 2, 4} gives 3 where findmax gives 0.
    int start, findmaxIs, findpeakIs;
  } cases[] = {
      {"largest first", {1, 3, 3}, 0, 1, 1},
      {"nothing above zero", {0, -1, -2, 0}, 0, 0, 0},
      {"rising peak", {5, 1, 2, 4}, 0, 0, 3},
      {"strictly falling", {5, 4, 3, 2}, 0, 0, 0},
      {"from a later start", {9, 0, 1, 0, 2}, 1, 4, 4},
      {"empty range", {1, 2}, 2, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.findmaxIs, findmax(c.x.data(), c.start, int(c.x.size())));
    EXPECT_EQ(c.findpeakIs, findpeakIdx(c.x.data(), c.start, int(c.x.size())));
  }
}

TEST(PacketlossMeasures, PitchPeriodFavoursTheLongerOfTwoEqualPeaks) {
  std::vector<float> acf(192, 0.0f);
  acf[40] = acf[80] = 1.0f;
  // Equal peaks at 40 and 80 separate the two pickers: findPitchPeriod takes the later one,
  // findpeakIdx the earlier.
  EXPECT_EQ(80, findPitchPeriod(acf.data(), 20, 192));
  EXPECT_EQ(40, findpeakIdx(acf.data(), 20, 192));
  // The start lag itself is never a candidate.
  std::vector<float> falling(192);
  // A falling curve has no peak after lag 20, so the start lag comes back only as the fallback.
  for (size_t i = 0; i < falling.size(); ++i) falling[i] = 1.0f - float(i) / 100.0f;
  EXPECT_EQ(20, findPitchPeriod(falling.data(), 20, 192));
  acf[20] = 5.0f;
  EXPECT_EQ(80, findPitchPeriod(acf.data(), 20, 192));
}

TEST(PacketlossMeasures, PeakCountAndPredictionErrors) {
  // The prediction error comes from second differences: bump gives 0 - 2 * 1 + 0 = -2, hence 2
  // absolute and 4 squared. An evenly rising line gives 0, and so do two samples, which form no
  // triple. A peak needs a lower neighbour on both sides, so the end of rising does not count.
  const float peaks[] = {0, 1, 0, 1, 0}, rising[] = {0, 1, 2}, line[] = {2, 3.5f, 5, 6.5f, 8}, bump[] = {0, 1, 0};
  EXPECT_EQ(2, findNumPeaks(peaks, 5));
  EXPECT_EQ(0, findNumPeaks(rising, 3));
  EXPECT_EQ(0, findNumPeaks(peaks, 1));
  EXPECT_EQ(0.0f, findPredErr(line, 5));
  EXPECT_EQ(2.0f, findPredErr(bump, 3));
  EXPECT_EQ(4.0f, findPredErrSq(bump, 3));
  EXPECT_EQ(0.0f, findPredErr(bump, 2));
}

TEST(PacketlossMeasures, SumsMaximaAndScaling) {
  // Padded to eight samples because getAbsMaxVal and scale round a length up to the next multiple
  // of four. A length of 3 therefore already sees the -4 at index 3, and buffers must be
  // accessible up to that multiple.
  float x[8] = {1, -2, 3, -4, 0.5f, 0, 0, 0};
  EXPECT_EQ(30.25f, calcEnergy(x, 5));
  EXPECT_EQ(10.5f, calcAbsSum(x, 5));
  EXPECT_EQ(0.0f, calcEnergy(x, 0));
  EXPECT_EQ(4.0f, getAbsMaxVal(x, 3));  // whole groups of four
  EXPECT_EQ(0.0f, getAbsMaxVal(x, 0));
  scale(x, 2.0f, 5);  // eight samples: two groups of four
  EXPECT_EQ(-8.0f, x[3]);
  EXPECT_EQ(1.0f, x[4]);
}

TEST(PacketlossMeasures, SilentWindowIsNeitherNoiseNorTransient) {
  Context ctx;
  std::vector<float> s(1440, 0.0f), acf(192, 0.0f);
  // Preset to a nonzero value so that the check below proves the mix is reset, not just left
  // alone.
  ctx->noiseMix[0] = 0.5f;
  noiseDetect(ctx.st, s.data(), acf.data(), 20, 192, 48, 0.0001f, 0);
  EXPECT_EQ(0, ctx->noiseLike[0]);
  EXPECT_EQ(0.0f, ctx->noiseMix[0]);
  EXPECT_EQ(0, transientDetect(ctx.st, s.data(), 48, 0));
  EXPECT_EQ(0, ctx->transient[0]);
}

TEST(PacketlossMeasures, ClickInTheLastTenMillisecondsIsATransient) {
  Context ctx;
  std::vector<float> s(1440, 0.0f);
  s[1200] = 1.0f;  // crest factor 20 F = 960
  EXPECT_EQ(1, transientDetect(ctx.st, s.data(), 48, 0));
  EXPECT_EQ(1, ctx->transient[0]);
}

TEST(PacketlossMeasures, SuddenRoughnessIsATransientAboveSixteenKilohertz) {
  Context ctx;
  // A smooth middle and a rough, not peaky, last 10 ms: the second-difference energy jumps.
  std::vector<float> s = tone(200, 0.5, 48, 0, 1440);
  // The alternating offset has second differences of about 0.2, against roughly 0.0003 for the 200
  // Hz tone alone.
  for (size_t i = 960; i < 1440; ++i) s[i] += (i % 2 ? 0.05f : -0.05f);
  EXPECT_EQ(1, transientDetect(ctx.st, s.data(), 48, 0));
  Context low(3, 16, 2);
  std::vector<float> s16 = tone(200, 0.5, 16, 0, 480);
  for (size_t i = 320; i < 480; ++i) s16[i] += (i % 2 ? 0.05f : -0.05f);
  EXPECT_EQ(0, transientDetect(low.st, s16.data(), 16, 0));
}

TEST(PacketlossMeasures, WhiteNoiseIsNoiseLike) {
  Context ctx;
  std::vector<float> s(1440);
  for (size_t i = 0; i < s.size(); ++i) s[i] = 0.1f * whitenoise[i];
  // The 8 kHz autocorrelation of noise: many small peaks.
  std::vector<float> acf(192);
  // Each odd lag stands above both its neighbours, so the peak count is as high as it can be.
  for (size_t m = 0; m < acf.size(); ++m) acf[m] = m == 0 ? 10.0f : (m % 2 ? 0.3f : -0.3f);
  noiseDetect(ctx.st, s.data(), acf.data(), 20, 192, 48, calcAbsSum(s.data() + 960, 480), 0);
  EXPECT_EQ(1, ctx->noiseLike[0]);
  EXPECT_EQ(1.0f, ctx->noiseMix[0]);
}
