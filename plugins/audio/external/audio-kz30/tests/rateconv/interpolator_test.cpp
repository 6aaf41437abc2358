// The interpolator: initialisation, limits, output counts, and tones through every mode
// (the branches must come out in time order, or images appear).
#include "plugins/audio/external/audio-kz30/src/rateconv/interpolator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plugins/audio/external/audio-kz30/src/rateconv/rateconv_print.h"
#include "plugins/audio/external/audio-kz30/tests/rateconv/rateconv_test_support.h"

using namespace rateconvtest;

namespace {

// Ties one state to a scope, so it is destroyed even when a failed ASSERT leaves the test early.
struct Interpolator {
  interpolator_state* s = interpolator_create();
  ~Interpolator() { interpolator_destroy(s); }
};

// The mode number is not the factor: mode 1 gives 1.5 output samples per input sample and mode 5
// gives 6.
struct Mode {
  int mode;
  double factor;
};
const Mode kModes[] = {{1, 1.5}, {2, 2}, {3, 3}, {4, 4}, {5, 6}};

}  // namespace

TEST(Interpolator, ProcessingAStateThatWasNeverInitialisedIsRefused) {
  PrintCapture print;
  Interpolator in;
  ASSERT_NE(nullptr, in.s);
  // The -2 filling is a marker: finding it in y[0] after the refused call shows that nothing was
  // written there.
  std::vector<float> x(160, 1.0f), y(480, -2.0f);
  EXPECT_EQ(0, interpolator_process(in.s, x.data(), y.data()));
  EXPECT_EQ(-2.0f, y[0]);
  EXPECT_NE(std::string::npos, print.text.find("inter->init==INTERP_INIT"));
  EXPECT_EQ(0, interpolator_flush(in.s));
}

TEST(Interpolator, CreateReportsAnAllocationFailure) {
  PrintCapture print;
  rateconv_set_allocation_budget(0);
  interpolator_state* s = interpolator_create();
  // Put back before the checks, so that this test's limit does not fail allocations in later ones.
  rateconv_set_allocation_budget(-1);
  EXPECT_EQ(nullptr, s);
  EXPECT_EQ("interpolator_init: Could not allocate memory\n", print.text);
}

TEST(Interpolator, InitAcceptsWhatFitsTheWorkArea) {
  // The frame limit depends on the mode: 3841 passes in mode 2 but fails in mode 1. Each limit is
  // tried on both sides.
  struct Case {
    int mode, frame;
    bool accepted;
  } cases[] = {{2, 3841, true}, {2, 3842, false}, {1, 3840, true}, {1, 3841, false}, {6, 160, false}, {3, -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " frame " << c.frame);
    PrintCapture print;
    Interpolator in;
    EXPECT_EQ(c.accepted, interpolator_init(in.s, c.mode, c.frame));
    // A refused init must leave the state marked as uninitialised, and it must also have printed
    // something.
    EXPECT_EQ(c.accepted ? INTERP_INIT : 0u, in.s->init);
    EXPECT_EQ(c.accepted, print.text.empty());
  }
}

TEST(Interpolator, ChangeBufLenRefusesWhatDoesNotFit) {
  PrintCapture print;
  Interpolator in;
  ASSERT_TRUE(interpolator_init(in.s, 2, 160));
  EXPECT_EQ(1, interpolator_changebuflen(in.s, 441));
  // 3842 is one more than mode 2 accepts at init. The refusal has to keep the 441 set just before.
  EXPECT_EQ(0, interpolator_changebuflen(in.s, 3842));
  EXPECT_EQ(441, in.s->frame_length);
}

TEST(Interpolator, OutputCountIsTheFactorTimesTheFrame) {
  for (const Mode& m : kModes) {
    SCOPED_TRACE(m.mode);
    Interpolator in;
    ASSERT_TRUE(interpolator_init(in.s, m.mode, 160));
    // For mode 1 this is 160 * 1.5 = 240. The buffer has one element more, so that y[239] must
    // lose its marker while y[240] keeps it.
    const size_t count = size_t(160 * m.factor);
    std::vector<float> x(160, 0.5f), y(count + 1, -3.0f);
    ASSERT_EQ(1, interpolator_process(in.s, x.data(), y.data()));
    EXPECT_NE(-3.0f, y[count - 1]);
    EXPECT_EQ(-3.0f, y[count]);
  }
}

TEST(Interpolator, SixteenToFortyEightKilohertzTurnsDcIntoTheSameDc) {
  Interpolator in;
  ASSERT_TRUE(interpolator_init(in.s, 3, 160));
  std::vector<float> x(160, 0.3f), y(480);
  interpolator_process(in.s, x.data(), y.data());
  // The first call still filters across the initial history, so its output is not steady. The
  // second overwrites y, and only that result is compared.
  interpolator_process(in.s, x.data(), y.data());  // history filled
  for (float v : y) EXPECT_NEAR(0.3f, v, 1e-6f);
}

TEST(Interpolator, ZerosAfterFlushGiveZeros) {
  for (const Mode& m : kModes) {
    SCOPED_TRACE(m.mode);
    Interpolator in;
    ASSERT_TRUE(interpolator_init(in.s, m.mode, 160));
    std::vector<float> x(160, 1.0f), y(960);
    interpolator_process(in.s, x.data(), y.data());
    // The ones just processed are still in the filter history. Without the flush they would leak
    // into the first outputs of the next frame, which must be exactly zero.
    EXPECT_EQ(1, interpolator_flush(in.s));
    std::fill(x.begin(), x.end(), 0.0f);
    interpolator_process(in.s, x.data(), y.data());
    for (size_t i = 0; i < size_t(160 * m.factor); ++i) ASSERT_EQ(0.0f, y[i]) << i;
  }
}

TEST(Interpolator, ModeZeroCopies) {
  Interpolator in;
  ASSERT_TRUE(interpolator_init(in.s, 0, 3));
  const float x[3] = {1, 2, 3};
  float y[3] = {};
  interpolator_process(in.s, x, y);
  EXPECT_EQ(2.0f, y[1]);
}

TEST(Interpolator, DumpStatePrintsFrameAndBuffer) {
  PrintCapture print;
  Interpolator in;
  ASSERT_TRUE(interpolator_init(in.s, 2, 160));
  interpolator_dumpstate(in.s);
  // Position 0 pins the text to the start of the output. The match stops at 0x because the address
  // differs from run to run.
  EXPECT_EQ(0u, print.text.find("Interpolator state ****\nframe_length: 160\nbuf: 0x"));
}

// Tones up to 0.8 of the input's Nyquist frequency come out at their level (within 0.05 dB)
// with every image at least 49 dB down.
TEST(Interpolator, TonesThroughEveryModeLeaveNoImages) {
  for (const Mode& m : kModes) {
    SCOPED_TRACE(m.mode);
    const int up = m.mode == 1 ? 3 : int(m.factor);  // 3/2 is up by 3, then down by 2
    for (double at : {0.05, 0.3, 0.6, 0.8}) {
      SCOPED_TRACE(at);
      Interpolator in;
      ASSERT_TRUE(interpolator_init(in.s, m.mode, 160));
      const int frames = 40, outPerFrame = int(160 * m.factor);
      // Nyquist is 0.5 cycles per sample, so 0.8 of it is 0.4 cycles per input sample.
      const double cycles = at * 0.5;  // per input sample
      const std::vector<float> x = sine(cycles, 0.5, 1.0, 160 * frames);
      std::vector<float> y(static_cast<size_t>(outPerFrame * frames));
      // The frames run through one state, so a fault in the history carried between frames would
      // show up as a disturbance in the tone.
      for (int f = 0; f < frames; ++f) interpolator_process(in.s, &x[size_t(160 * f)], &y[size_t(outPerFrame * f)]);
      // Skips the first two output frames, where the filter is still filling.
      const int from = outPerFrame * 2, n = int(y.size()) - from;
      const SineFit fit = fitSine(y, cycles / m.factor, from, int(y.size()));
      EXPECT_NEAR(0.0, toDb(fit.amplitude / 0.5), 0.05);
      for (int k = 1; k < up; ++k)
        for (double image : {k - cycles, k + cycles}) {
          double c = image / m.factor;  // per output sample, folded into [0, 0.5]
          // With mode 1, cycles 0.4 and k = 2, the upper image is 2.4 / 1.5 = 1.6. Dropping the
          // whole cycle leaves 0.6, which folds to 0.4.
          c -= std::floor(c);
          if (c > 0.5) c = 1.0 - c;
          // The tone has amplitude 0.5, so subtracting toDb(0.5) makes the image level relative to
          // the tone and not to full amplitude.
          EXPECT_LT(toneLevelDb(y, from, n, c) - toDb(0.5), -49.0) << "image at " << c;
        }
    }
  }
}
