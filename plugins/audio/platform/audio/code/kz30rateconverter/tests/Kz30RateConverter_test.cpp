// Kz30RateConverter: the stages picked for each pair of rates, the block sizes, refusals, and
// tones through the converter.
#include "plugins/audio/platform/audio/code/kz30rateconverter/Kz30RateConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plugins/audio/external/audio-kz30/src/rateconv/rateconv_print.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Collects what the rate converter prints while it is in scope. The hook holds a pointer to this
// object, so the destructor must take it out again. Setting it names no converter, so use one
// capture at a time.
struct PrintCapture {
  std::string text;
  PrintCapture() {
    rateconv_set_print_hook([](rateconv_stream, const char* t, void* u) { static_cast<PrintCapture*>(u)->text += t; },
                            this);
  }
  ~PrintCapture() { rateconv_set_print_hook(nullptr, nullptr); }
};

// Starts at phase zero, which the timing test relies on when it computes the expected output.
std::vector<float> tone(double hz, int rate, int n, double amplitude = 0.5) {
  std::vector<float> x(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) x[size_t(i)] = float(amplitude * std::sin(2 * kPi * hz * i / rate));
  return x;
}

// Amplitude of a sine at hz fitted to x[from..): least squares over sin and cos.
double amplitudeOf(const std::vector<float>& x, double hz, int rate, size_t from) {
  // Sums for the two normal equations of the fit a * sin + b * cos.
  double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
  for (size_t i = from; i < x.size(); ++i) {
    const double s = std::sin(2 * kPi * hz * double(i) / rate), c = std::cos(2 * kPi * hz * double(i) / rate);
    ss += s * s; cc += c * c; sc += s * c; xs += x[i] * s; xc += x[i] * c;
  }
  const double det = ss * cc - sc * sc;
  // The length of (a, b) does not depend on phase, so a converter's delay does not change the
  // result.
  return std::hypot((xs * cc - xc * sc) / det, (xc * ss - xs * sc) / det);
}

}  // namespace

// Covers every accepted rate against 48000 in both directions. A single stage must report the
// output rate as its intermediate rate; only the 88200 pairs go through 44100.
TEST(Kz30RateConverter, StagesFollowTheRatePair) {
  struct Case {
    int in, out;
    RateConverterType stage1;
    int mid;
    RateConverterType stage2;
  } cases[] = {
      {48000, 48000, RATECONV_STAGE_NONE, 48000, RATECONV_STAGE_NONE},
      {48000, 44100, RATECONV_RESAMPLER_48000_TO_44100, 44100, RATECONV_STAGE_NONE},
      {48000, 88200, RATECONV_RESAMPLER_48000_TO_44100, 44100, RATECONV_INTERPOLATOR},
      {48000, 192000, RATECONV_INTERPOLATOR, 192000, RATECONV_STAGE_NONE},
      {48000, 96000, RATECONV_INTERPOLATOR, 96000, RATECONV_STAGE_NONE},
      {48000, 32000, RATECONV_DECIMATOR, 32000, RATECONV_STAGE_NONE},
      {48000, 24000, RATECONV_DECIMATOR, 24000, RATECONV_STAGE_NONE},
      {48000, 16000, RATECONV_DECIMATOR, 16000, RATECONV_STAGE_NONE},
      {48000, 8000, RATECONV_DECIMATOR, 8000, RATECONV_STAGE_NONE},
      {44100, 48000, RATECONV_RESAMPLER_44100_TO_48000, 48000, RATECONV_STAGE_NONE},
      {88200, 48000, RATECONV_DECIMATOR, 44100, RATECONV_RESAMPLER_44100_TO_48000},
      {192000, 48000, RATECONV_DECIMATOR, 48000, RATECONV_STAGE_NONE},
      {96000, 48000, RATECONV_DECIMATOR, 48000, RATECONV_STAGE_NONE},
      {32000, 48000, RATECONV_INTERPOLATOR, 48000, RATECONV_STAGE_NONE},
      {24000, 48000, RATECONV_INTERPOLATOR, 48000, RATECONV_STAGE_NONE},
      {16000, 48000, RATECONV_INTERPOLATOR, 48000, RATECONV_STAGE_NONE},
      {8000, 48000, RATECONV_INTERPOLATOR, 48000, RATECONV_STAGE_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out);
    // A new converter for each pair, so no history or stage is left from the one before.
    Kz30RateConverter conv;
    ASSERT_TRUE(conv.Configure(c.in, c.out));
    EXPECT_EQ(c.stage1, conv.Stage1());
    EXPECT_EQ(c.mid, conv.MidRate());
    EXPECT_EQ(c.stage2, conv.Stage2());
    // One 10 ms block in gives one 10 ms block out, and nothing after it is written.
    const int in = c.in / 100, out = c.out / 100;
    EXPECT_EQ(out, conv.GetInSamples(in));
    EXPECT_EQ(in, conv.GetOutSamples(out));
    // Two frames of input, and one extra output sample as a guard. -4 is far from anything an
    // input of 0.25 should produce, so it marks samples that were not written.
    std::vector<float> x(static_cast<size_t>(2 * in), 0.25f), y(static_cast<size_t>(2 * out + 1), -4.0f);
    // Equal rates only copy, which Process reports as false.
    EXPECT_EQ(c.in != c.out, conv.Process(x.data(), y.data(), 2 * in));
    EXPECT_EQ(-4.0f, y.back());
    // The last sample of the second frame was written, so both frames were run.
    EXPECT_NE(-4.0f, y[size_t(2 * out - 1)]);
  }
}

// Configured, yet without stages: the result is false and the samples must match exactly, since
// nothing filters them.
TEST(Kz30RateConverter, FortyEightToFortyEightCopiesAndSaysSo) {
  Kz30RateConverter conv;
  ASSERT_TRUE(conv.Configure(48000, 48000));
  EXPECT_EQ(480, conv.GetInSamples(480));
  const std::vector<float> x = tone(1000, 48000, 480);
  std::vector<float> y(480);
  EXPECT_FALSE(conv.Process(x.data(), y.data(), 480));
  EXPECT_EQ(x, y);
}

TEST(Kz30RateConverter, UnconfiguredConverterCopies) {
  Kz30RateConverter conv;
  EXPECT_FALSE(conv.Configured());
  EXPECT_EQ(441, conv.GetInSamples(441));
  const std::vector<float> x = tone(500, 44100, 441);
  std::vector<float> y(441);
  EXPECT_FALSE(conv.Process(x.data(), y.data(), 441));
  EXPECT_EQ(x, y);
}

TEST(Kz30RateConverter, RefusesRatesItCannotConvertExactly) {
  struct Case {
    int in, out;
  } cases[] = {{22050, 48000}, {48000, 22050}, {11025, 48000}, {48000, 11025}, {12345, 48000}, {96000, 44100},
               {8000, 16000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out);
    // Declared before the converter, so the hook outlives it.
    PrintCapture print;
    Kz30RateConverter conv;
    EXPECT_FALSE(conv.Configure(c.in, c.out));
    EXPECT_FALSE(conv.Configured());
    EXPECT_NE(std::string::npos, print.text.find("refused")) << print.text;
  }
  for (int rate : {192000, 96000, 88200, 48000, 44100, 32000, 24000, 16000, 8000})
    EXPECT_TRUE(Kz30RateConverter::CheckRate(rate)) << rate;
  // 47999 shows that only exact rates match, not near ones.
  for (int rate : {22050, 11025, 0, -48000, 47999}) EXPECT_FALSE(Kz30RateConverter::CheckRate(rate)) << rate;
}

// The first Configure succeeds so that there is something to lose. Were it still in force, 160
// samples would give 480; after the refusal the count comes back unchanged.
TEST(Kz30RateConverter, RefusedReconfigurationLeavesItUnconfigured) {
  PrintCapture print;
  Kz30RateConverter conv;
  ASSERT_TRUE(conv.Configure(16000, 48000));
  EXPECT_FALSE(conv.Configure(22050, 48000));
  EXPECT_EQ(160, conv.GetInSamples(160));
  EXPECT_EQ(RATECONV_STAGE_NONE, conv.Stage1());
}

// 10 stands for equal rates and 25 for a 5/2 ratio; neither has a mode.
TEST(Kz30RateConverter, StartModesOfTheRatios) {
  const int ratios[] = {15, 20, 30, 40, 60, 10, 25, 0};
  const int modes[] = {1, 2, 3, 4, 5, -1, -1, -1};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(modes[i], GetStartMode(ratios[i])) << ratios[i];
}

TEST(Kz30RateConverter, FortyFourToFortyEightKeepsAOneKilohertzToneAndItsTiming) {
  Kz30RateConverter conv;
  ASSERT_TRUE(conv.Configure(44100, 48000));
  const std::vector<float> x = tone(1000, 44100, 441 * 30);
  std::vector<float> y(480 * 30);
  ASSERT_TRUE(conv.Process(x.data(), y.data(), int(x.size())));
  // The fit skips two output frames of start-up. The tolerance is 0.1 dB, about 0.0058 at
  // amplitude 0.5.
  EXPECT_NEAR(0.5, amplitudeOf(y, 1000, 48000, 960), 0.5 * (std::pow(10.0, 0.1 / 20) - 1));
  // 38 input samples late: output j carries input time j * 441 / 480 - 38.
  double err = 0.0;
  // Output 960 lies at input time 960 * 441 / 480 = 882, less 38 gives 844. The check is sensitive
  // to delay: one input sample of error would shift the sine by up to 0.07, well over the limit of
  // 0.005.
  for (size_t j = 960; j < y.size(); ++j)
    err = std::max(err, std::fabs(y[j] - 0.5 * std::sin(2 * kPi * 1000 * (double(j) * 441.0 / 480.0 - 38.0) / 44100)));
  EXPECT_LT(err, 0.005);
}

// These are the two pairs that pass through the intermediate buffer. With 20 frames in one call, a
// wrong frame offset in either stage would break up the tone.
TEST(Kz30RateConverter, TwoStageConversionsKeepATone) {
  struct Case {
    int in, out;
  } cases[] = {{88200, 48000}, {48000, 88200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out);
    Kz30RateConverter conv;
    ASSERT_TRUE(conv.Configure(c.in, c.out));
    const int frames = 20;
    const std::vector<float> x = tone(3000, c.in, c.in / 100 * frames);
    std::vector<float> y(static_cast<size_t>(c.out / 100 * frames));
    ASSERT_TRUE(conv.Process(x.data(), y.data(), int(x.size())));
    // Skips three output frames, so that the start-up of both stages stays out of the fit.
    EXPECT_NEAR(0.5, amplitudeOf(y, 3000, c.out, size_t(c.out / 100 * 3)), 0.01);
  }
}

// Two frames in give 960 samples out. Only the second frame is checked, as the first still
// contains the rise from the filter's empty history.
TEST(Kz30RateConverter, SixteenToFortyEightTurnsDcIntoTheSameDc) {
  Kz30RateConverter conv;
  ASSERT_TRUE(conv.Configure(16000, 48000));
  std::vector<float> x(320, 0.4f), y(960);
  ASSERT_TRUE(conv.Process(x.data(), y.data(), 320));
  for (size_t i = 480; i < 960; ++i) EXPECT_NEAR(0.4f, y[i], 1e-6f);
}

TEST(Kz30RateConverter, ConfiguringTheSameRatesAgainClearsTheHistory) {
  Kz30RateConverter conv;
  ASSERT_TRUE(conv.Configure(48000, 16000));
  std::vector<float> x(480, 1.0f), y(160);
  // Fills the decimator's history with ones, which would leak into the next block if it were kept.
  conv.Process(x.data(), y.data(), 480);
  // With the same rates the modules are not created again, so clearing depends on the stage's init
  // alone. Silence must then give exact zeros, with no tail of the ones.
  ASSERT_TRUE(conv.Configure(48000, 16000));
  std::fill(x.begin(), x.end(), 0.0f);
  conv.Process(x.data(), y.data(), 480);
  for (float v : y) EXPECT_EQ(0.0f, v);
}
