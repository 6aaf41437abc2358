// Pitch analysis, Levinson-Durbin and periodic extension.
#include "plugins/packetloss/concealer/packetloss_pitch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "plugins/audio/external/audio-kz30/src/rateconv/decimator.h"
#include "plugins/packetloss/concealer/packetloss_measures.h"
#include "plugins/packetloss/concealer/packetloss_private.h"
#include "plugins/packetloss/tests/packetloss_test_support.h"

using namespace pltest;

TEST(PacketlossPitch, DurbinStableUnstableAndSilent) {
  {
    // The plain recursion would end at -1/3, -1/3 and 2/3. The expected values differ from that in
    // the fifth decimal, and the tolerance of 1e-5 is tight enough to tell the two apart.
    const float r[3] = {1.0f, 0.5f, 0.5f};
    float a[2];
    const float e = calcdurbin(r, 2, a);
    EXPECT_NEAR(-0.33335f, a[0], 1e-5f);
    EXPECT_NEAR(-0.33330f, a[1], 1e-5f);
    EXPECT_NEAR(0.66668f, e, 1e-5f);
  }
  {
    PrintCapture print;
    // The first stage gives a[0] = -0.9 and an error of 1 - 0.81 = 0.19. The second reflection
    // coefficient would be (0.81 - 0.1) / 0.19, about 3.7, and a magnitude above 1 is unstable.
    // The first stage is kept, with its error as the result, and the rest is zeroed; the 7s prove
    // that a[1] is really written.
    const float r[3] = {1.0f, 0.9f, 0.1f};
    float a[2] = {7, 7};
    const float e = calcdurbin(r, 2, a);
    EXPECT_FLOAT_EQ(-0.9f, a[0]);
    EXPECT_EQ(0.0f, a[1]);
    EXPECT_NEAR(0.19f, e, 1e-6f);
    EXPECT_EQ("Packetloss calcdurbin unstable, clearing filter \n", print.text);
  }
  {
    // Zero energy at lag 0 leaves nothing to divide by, so the whole predictor is cleared and the
    // error is 0.
    const float r[6] = {0, 1, 1, 1, 1, 1};
    float a[5] = {1, 1, 1, 1, 1};
    EXPECT_EQ(0.0f, calcdurbin(r, 5, a));
    for (float v : a) EXPECT_EQ(0.0f, v);
  }
  {
    // Order 4 of a first-order process: only a[0] is needed.
    const float r[5] = {1.0f, 0.5f, 0.25f, 0.125f, 0.0625f};
    float a[4];
    calcdurbin(r, 4, a);
    EXPECT_NEAR(-0.5f, a[0], 1e-4f);
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(0.0f, a[i], 1e-4f);
  }
  PrintCapture print;
  float a[6];
  // Order 5 is accepted above, order 6 is refused with a message and a zero error.
  const float r[7] = {1};
  EXPECT_EQ(0.0f, calcdurbin(r, 6, a));
  EXPECT_NE(std::string::npos, print.text.find("order 6"));
}

namespace {

// The analysis window of channel 0 as the concealment assembles it.
std::vector<float> window(const Context& ctx) {
  // The decimator's buffer holds the taps - 1 samples that precede the oldest history slot, so
  // putting them in front gives one unbroken signal: 179 + 1440 = 1619 samples at 48 kHz.
  decimator_state* dec = ctx->decimator[0];
  std::vector<float> x(static_cast<size_t>(dec->taps - 1));
  std::memcpy(x.data(), dec->buf, sizeof(float) * x.size());
  const std::vector<float> h = ctx.history();
  x.insert(x.end(), h.begin(), h.end());
  return x;
}

}  // namespace

TEST(PacketlossPitch, SilentHistoryGivesTheShortestLagAndFullLevel) {
  Context ctx;
  std::vector<float> acf(960);
  std::vector<float> x = window(ctx);
  pitch_predict(ctx.st, x.data(), acf.data(), 179, 48, 0);
  EXPECT_EQ(0, ctx->noiseLike[0]);
  EXPECT_EQ(0, ctx->transient[0]);
  EXPECT_EQ(1.0f, ctx->levelRatio[0]);
  EXPECT_EQ(120, ctx->pitchLag[0]);  // lo for T8 = 20 at 48 kHz
}

TEST(PacketlossPitch, TwoHundredHertzToneHasALagJustBelowItsPeriod) {
  for (long phase : {0L, 37L, 120L, 199L}) {
    SCOPED_TRACE(phase);
    Context ctx;
    long t = phase;
    // Three frames fill the history ring; only later ones push tone into the decimator's filter
    // history too. With fewer frames the window would begin with silence.
    for (int f = 0; f < 6; ++f, t += 480) {
      std::vector<float> frame = tone(200, 0.5, 48, t, 480);
      ctx.frame(frame, false);
    }
    std::vector<float> x = window(ctx), acf(960);
    // The coarse lag at 8 kHz.
    float y[240];
    ASSERT_TRUE(packetloss_decimator_process(ctx->decimator[0], x.data(), y));
    std::vector<float> acf8(192);
    // Only the first 192 of the 240 samples are used, and the overlap shrinks with the lag: 152
    // products at lag 40, 112 at lag 80. That keeps the peak at 80 below the one at 40, so the
    // preference for the longer of two equal peaks does not double the period.
    for (int m = 0; m < 192; ++m) {
      double sum = 0;
      for (int n = m; n < 192; ++n) sum += double(y[n]) * y[n - m];
      acf8[size_t(m)] = float(sum);
    }
    const int coarse = findPitchPeriod(acf8.data(), 20, 192);
    EXPECT_GE(coarse, 39);
    EXPECT_LE(coarse, 41);
    pitch_predict(ctx.st, x.data(), acf.data(), 179, 48, 0);
    EXPECT_EQ(0, ctx->noiseLike[0]);
    EXPECT_EQ(0, ctx->transient[0]);
    // The true period is 48000 / 200 = 240 samples, so the expected lag is 4 to 7 samples short of
    // it for each phase.
    EXPECT_GE(ctx->pitchLag[0], 233);
    EXPECT_LE(ctx->pitchLag[0], 236);
    EXPECT_NEAR(1.0f, ctx->levelRatio[0], 0.01f);
  }
}

TEST(PacketlossPitch, LevelJumpOnlyMarksATransient) {
  Context ctx;
  long t = 0;
  for (int f = 0; f < 3; ++f, t += 480) {
    std::vector<float> frame = tone(200, f < 2 ? 0.01 : 0.5, 48, t, 480);
    ctx.frame(frame, false);
  }
  // These marker values differ from what an analysis would store. Finding them unchanged shows
  // that a transient ends the work before lag, level, fade or predictor are written.
  ctx->pitchLag[0] = 77;
  ctx->levelRatio[0] = 0.3f;
  ctx->fadeLenMS = 13;
  ctx->predCoef[0][0] = 0.25f;
  std::vector<float> x = window(ctx), acf(960);
  pitch_predict(ctx.st, x.data(), acf.data(), 179, 48, 0);
  EXPECT_EQ(1, ctx->transient[0]);
  EXPECT_EQ(77, ctx->pitchLag[0]);
  EXPECT_EQ(0.3f, ctx->levelRatio[0]);
  EXPECT_EQ(13, ctx->fadeLenMS);
  EXPECT_EQ(0.25f, ctx->predCoef[0][0]);
}

TEST(PacketlossPitch, NoiseGetsAPredictorAndAShortFade) {
  Context ctx;
  for (int f = 0; f < 3; ++f) {
    std::vector<float> frame(whitenoise + 480 * f, whitenoise + 480 * (f + 1));
    for (float& v : frame) v *= 0.1f;
    ctx.frame(frame, false);
  }
  std::vector<float> x = window(ctx), acf(960);
  pitch_predict(ctx.st, x.data(), acf.data(), 179, 48, 0);
  EXPECT_EQ(1, ctx->noiseLike[0]);
  // The code standard had set 20 ms; noise shortens the fade.
  EXPECT_EQ(5, ctx->fadeLenMS);
  EXPECT_GE(ctx->pitchLag[0], 60 * 48 / 8);
  EXPECT_GT(ctx->resEnergy[0], 0.0f);
  EXPECT_LT(std::fabs(ctx->predCoef[0][0]), 1.0f);
}

TEST(PacketlossPitch, WithoutADecimationModeTheRunIsSilence) {
  PrintCapture print;
  Context ctx;
  ctx->decimator[0]->mode = 9;
  // As long as a real window, 179 + 1440 samples, so only the mode can make the call fail.
  std::vector<float> x(1619, 0.1f), acf(960);
  pitch_predict(ctx.st, x.data(), acf.data(), 179, 48, 0);
  EXPECT_EQ(1, ctx->transient[0]);
  EXPECT_EQ("packetloss_decimator_process unknown decim factor 9\n", print.text);
  ctx->decimator[0]->mode = 0;
  // The 3 marks the output: a refused call must return false without writing to it.
  float y[240] = {3.0f};
  EXPECT_FALSE(packetloss_decimator_process(ctx->decimator[0], x.data(), y));
  EXPECT_EQ(3.0f, y[0]);
  ctx->decimator[0]->mode = 5;
}

namespace {

// A context at 8 kHz without look-ahead and a numbered history 0, 1, 2, ...
struct Numbered {
  Context ctx{11, 8, 1};
  std::vector<float> h = std::vector<float>(240);
  Numbered() {
    for (int i = 0; i < 240; ++i) h[size_t(i)] = float(i);
    // At 8 kHz a slot holds 80 samples, so three frames fill the ring exactly and its contents
    // equal h.
    for (int f = 0; f < 3; ++f) packetloss_updatestate(ctx.st, &h[size_t(80 * f)], 8, 10, 0);
  }
};

}  // namespace

TEST(PacketlossPitch, PredictRepeatsTheLastPeriodWithASeam) {
  Numbered n;
  for (uint8_t fromRing : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(fromRing));
    std::vector<float> out(25, -1.0f);
    // A null history pointer in the ring case proves that the samples come from the context. Both
    // sources must give the same output.
    predict(n.ctx.st, fromRing ? nullptr : n.h.data(), out.data(), 8, 10, 25, fromRing, 0, 0);
    // The last period is 230 to 239, but its final two samples fade over to those one period
    // earlier: index 8 is the mean of 228 and 238, which is 233, and index 9 is 229. The next
    // repetition starts at 230, so the joint has no jump.
    const std::vector<float> templ = {230, 231, 232, 233, 234, 235, 236, 237, 0.5f * 228 + 0.5f * 238, 229};
    for (int i = 0; i < 25; ++i) EXPECT_FLOAT_EQ(templ[size_t(i % 10)], out[size_t(i)]) << i;
  }
  std::vector<float> shortOut(12, -1.0f);
  // Only 4 samples are requested, yet all 10 of the period are written. The output buffer must
  // therefore hold the larger of the period and the requested length.
  predict(n.ctx.st, n.h.data(), shortOut.data(), 8, 10, 4, 0, 0, 0);
  EXPECT_EQ(229.0f, shortOut[9]) << "one whole template";
  EXPECT_EQ(-1.0f, shortOut[10]);
}

TEST(PacketlossPitch, PredictOfAPeriodThatDoesNotFitIsSilence) {
  PrintCapture print;
  Numbered n;
  std::vector<float> out(20, -1.0f);
  predict(n.ctx.st, n.h.data(), out.data(), 8, 0, 20, 0, 1, 0);
  for (float v : out) EXPECT_EQ(0.0f, v);
  // The seam also needs samples from before the period. For period 10 it reached two samples back;
  // the same reach at 239 would take 241 of the 240 available.
  predict(n.ctx.st, n.h.data(), out.data(), 8, 239, 20, 0, 1, 0);
  EXPECT_NE(std::string::npos, print.text.find("predict: period 239"));
}

TEST(PacketlossPitch, LowPassWritesFiveSamplesEarlyAndLeavesTheLastFive) {
  Context ctx(3, 48, 1);
  std::vector<float> h(1440);
  for (size_t i = 0; i < h.size(); ++i) h[i] = float(std::sin(0.05 * double(i)));
  std::vector<float> plain(200), shaped(200);  // a whole period is always written
  predict(ctx.st, h.data(), plain.data(), 48, 200, 40, 0, 0, 0);
  predict(ctx.st, h.data(), shaped.data(), 48, 200, 40, 0, 1, 0);
  // The filter starts at sample 5, with both its input and output memory seeded from the
  // unfiltered samples 4 and 3. Its first result lands at index 0, which is why samples 35 to 39
  // have no filtered value to receive.
  double x1 = plain[4], x2 = plain[3], y1 = plain[4], y2 = plain[3];
  const double y5 = 0.0107 * plain[5] + 0.0102 * x1 + 0.0107 * x2 + 1.7667 * y1 - 0.8002 * y2;
  EXPECT_NEAR(y5, shaped[0], 1e-5);
  for (int i = 35; i < 40; ++i) EXPECT_EQ(plain[size_t(i)], shaped[size_t(i)]);
}

TEST(PacketlossPitch, NoiseColouringCapsTheMixByRate) {
  const float coef[2] = {0.0f, 0.0f};
  const float noise[4] = {1, 1, 1, 1};
  for (int fs : {8, 48}) {
    std::vector<float> y = {0, 0, 0, 0};
    lpc_filter(coef, y.data(), noise, 4.0f, 1.0f, 4, fs);  // g = 1, excitation = noise
    // The signal starts at zero, so the output is the mix times the excitation: the full 1.0 at 8
    // kHz, but limited to 0.6 at 48 kHz.
    EXPECT_FLOAT_EQ(fs == 8 ? 1.0f : 0.6f, y[0]) << fs;
  }
  // The predictor shapes the excitation: e_i = x_i - a1 e_{i-1}.
  const float ar[2] = {-0.5f, 0.0f};
  std::vector<float> y = {0, 0, 0};
  lpc_filter(ar, y.data(), noise, 4.0f, 1.0f, 3, 8);
  // The excitation runs 1, then 1 + 0.5 * 1 = 1.5, then 1 + 0.5 * 1.5 = 1.75.
  EXPECT_FLOAT_EQ(1.75f, y[2]);
}
