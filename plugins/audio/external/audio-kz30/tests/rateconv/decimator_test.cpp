// The decimator: its limits, modes and output counts, and tones through every mode.
#include "plugins/audio/external/audio-kz30/src/rateconv/decimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "plugins/audio/external/audio-kz30/src/rateconv/rateconv_print.h"
#include "plugins/audio/external/audio-kz30/tests/rateconv/rateconv_test_support.h"

using namespace rateconvtest;

namespace {

// Checks the decimator from creation to the quality of its output: the state and limits of each
// mode, what a refused call leaves behind, how many samples get written, and how tones pass or
// fold back. The small owner struct creates a state and destroys it at the end of its scope, so
// each case in a loop starts from a fresh one. A state must be initialised with a mode and a frame
// length before it processes anything, and it carries input history from one frame to the next.
// Buffers prefilled with a marker value reveal writes past the expected count.
struct Decimator {
  decimator_state* d = decimator_create();
  ~Decimator() { decimator_destroy(d); }
};

}  // namespace

TEST(Decimator, CreateGivesAZeroedAlignedStateInModeZero) {
  Decimator dec;
  ASSERT_NE(nullptr, dec.d);
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(dec.d) % 64);
  EXPECT_EQ(0, dec.d->mode);
  EXPECT_EQ(0, dec.d->frame_length);
  for (float v : dec.d->buf) EXPECT_EQ(0.0f, v);
  // Destroying a null state is allowed and counts as success.
  EXPECT_EQ(1, decimator_destroy(nullptr));
}

TEST(Decimator, CreateReportsAnAllocationFailure) {
  PrintCapture print;
  rateconv_set_allocation_budget(0);
  decimator_state* d = decimator_create();
  // The budget is global, so it is put back right after the one call that should fail and before
  // any check can leave the test.
  rateconv_set_allocation_budget(-1);
  EXPECT_EQ(nullptr, d);
  EXPECT_NE(std::string::npos, print.text.find("Could not allocate"));
}

TEST(Decimator, TapsAndHistoryFollowTheMode) {
  // The history is one less than the taps except in mode 1, which keeps 43 samples for its 90
  // taps. The output count is 480 over the rate ratio: 480 / 1.5 = 320 for mode 1 and 480 / 6 = 80
  // for mode 5.
  struct Case {
    int mode, taps, history, outputsOf480;
  } cases[] = {{0, 180, 179, 480}, {1, 90, 43, 320}, {2, 60, 59, 240}, {3, 90, 89, 160}, {4, 180, 179, 120}, {5, 180, 179, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Decimator dec;
    ASSERT_TRUE(decimator_init(dec.d, c.mode, 480));
    EXPECT_EQ(180, dec.d->max_taps);
    EXPECT_EQ(c.taps, dec.d->taps);
    EXPECT_EQ(c.history, decimator_history_length(dec.d));
    // changemode computes (max_taps - 1) / factor + 1: the same values.
    ASSERT_EQ(1, decimator_changemode(dec.d, c.mode));
    EXPECT_EQ(c.taps, dec.d->taps);
    // Exactly the output count is written: the sample after it stays.
    std::vector<float> in(480, 0.5f), out(481, -7.0f);
    ASSERT_EQ(1, decimator_process(dec.d, in.data(), out.data()));
    EXPECT_EQ(-7.0f, out[size_t(c.outputsOf480)]);
    if (c.mode) {
      EXPECT_NE(-7.0f, out[size_t(c.outputsOf480 - 1)]);
    }
  }
}

TEST(Decimator, FrameLimitIsTapsPlusFrameAtMost4021) {
  struct Case {
    // Each accepted frame reaches the limit exactly: 180 + 3841, 60 + 3961 and 90 + 3931 are all
    // 4021. The refused ones are one sample longer.
    int mode, frame;
    bool accepted;
  } cases[] = {{5, 3841, true}, {5, 3842, false}, {2, 3961, true}, {2, 3962, false}, {1, 3931, true}, {1, 3932, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " frame " << c.frame);
    PrintCapture print;
    Decimator dec;
    // This marker in the history shows whether init got as far as clearing it; a refusal has to
    // come before that.
    dec.d->buf[0] = 3.0f;
    EXPECT_EQ(c.accepted, decimator_init(dec.d, c.mode, c.frame));
    if (c.accepted) {
      EXPECT_EQ(0.0f, dec.d->buf[0]) << "history cleared";
      EXPECT_TRUE(print.text.empty());
    } else {
      EXPECT_EQ(3.0f, dec.d->buf[0]) << "history untouched";
      EXPECT_EQ("decimator_init: frame_length out of range " + std::to_string(c.frame) + "\n", print.text);
    }
  }
}

TEST(Decimator, RefusedFrameLengthIsNeverProcessed) {
  PrintCapture print;
  Decimator dec;
  // Although init refuses, it has already stored the mode and the length of 3842. Processing must
  // therefore check the stored length itself, return 0 and write nothing.
  ASSERT_FALSE(decimator_init(dec.d, 5, 3842));  // fields set, as refused
  std::vector<float> in(3842, 1.0f), out(700, -1.0f);
  EXPECT_EQ(0, decimator_process(dec.d, in.data(), out.data()));
  EXPECT_EQ(-1.0f, out[0]);
  EXPECT_NE(std::string::npos, print.text.find("decimator_process: frame_length out of range 3842"));
}

TEST(Decimator, ChangeBufLenKeepsTheLimit) {
  PrintCapture print;
  Decimator dec;
  ASSERT_TRUE(decimator_init(dec.d, 5, 1440));
  EXPECT_TRUE(decimator_changebuflen(dec.d, 3841));
  EXPECT_EQ(3841, dec.d->frame_length);
  EXPECT_FALSE(decimator_changebuflen(dec.d, 3842));
  // Unlike a refused init, a refused length change leaves the last good value in place.
  EXPECT_EQ(3841, dec.d->frame_length);
  EXPECT_EQ("decimator_changebuflen: len out of range 3842\n", print.text);
}

TEST(Decimator, UnknownModesAreRefused) {
  PrintCapture print;
  Decimator dec;
  ASSERT_TRUE(decimator_init(dec.d, 2, 160));
  EXPECT_FALSE(decimator_init(dec.d, 6, 160));
  EXPECT_EQ(0, decimator_changemode(dec.d, -1));
  // An unknown mode is turned away before any field changes, so the state stays usable in mode 2
  // with its 60 taps.
  EXPECT_EQ(2, dec.d->mode);
  EXPECT_EQ(60, dec.d->taps);
}

TEST(Decimator, FindModeMatchesTheRatio) {
  // Equal rates and an unmatched ratio both end in mode 0, so only the return value tells them
  // apart. The ratio alone counts, as 44100 to 22050 shows: it gets mode 2 just like 48000 to
  // 24000.
  struct Case {
    float in, out;
    bool found;
    int mode;
  } cases[] = {{48000, 32000, true, 1}, {48000, 47000, false, 0}, {8000, 16000, false, 0}, {48000, 48000, true, 0},
               {48000, 24000, true, 2}, {48000, 16000, true, 3},  {32000, 8000, true, 4},  {48000, 8000, true, 5},
               {44100, 22050, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out);
    Decimator dec;
    ASSERT_TRUE(decimator_init(dec.d, 0, 480));
    EXPECT_EQ(c.found, decimator_findmode(dec.d, c.in, c.out));
    EXPECT_EQ(c.mode, dec.d->mode);
  }
}

TEST(Decimator, ModeZeroCopies) {
  Decimator dec;
  ASSERT_TRUE(decimator_init(dec.d, 0, 4));
  const float in[4] = {1, 2, 3, 4};
  float out[4] = {};
  decimator_process(dec.d, in, out);
  EXPECT_EQ(std::vector<float>(in, in + 4), std::vector<float>(out, out + 4));
}

TEST(Decimator, DcPassesAndZerosAfterFlushGiveZeros) {
  for (int mode = 1; mode <= 5; ++mode) {
    SCOPED_TRACE(mode);
    Decimator dec;
    ASSERT_TRUE(decimator_init(dec.d, mode, 480));
    std::vector<float> in(480, 0.25f), out(480);
    // The history is at most 179 samples, so after the first frame of 480 it holds nothing but the
    // constant, and the first output of the third frame shows the plain DC gain.
    for (int i = 0; i < 3; ++i) decimator_process(dec.d, in.data(), out.data());
    EXPECT_NEAR(0.25f, out[0], 1e-6f);
    // Without the flush, the old 0.25 samples in the history would still reach the first outputs.
    // With it, they must be exactly zero.
    decimator_flush(dec.d);
    std::fill(in.begin(), in.end(), 0.0f);
    decimator_process(dec.d, in.data(), out.data());
    // 80 is the output count of mode 5, the smallest of all modes, so these samples are written in
    // every mode.
    for (int j = 0; j < 80; ++j) EXPECT_EQ(0.0f, out[size_t(j)]);
  }
}

TEST(Decimator, ThreeKernelWritesNoMoreThanAThirdOfItsInput) {
  // 483 new samples give 161 outputs, not the 162 that pairs of outputs per six inputs make.
  std::vector<float> in(89 + 483, 1.0f), out(170, -5.0f);
  decimator_filt3(in.data(), out.data(), 483);
  EXPECT_NE(-5.0f, out[160]);
  EXPECT_EQ(-5.0f, out[161]);
  // And the 2 and 4 kernels stop at their counts, not at whole groups of eight outputs.
  std::vector<float> in2(59 + 882, 1.0f), out2(460, -5.0f);
  // 882 / 2 gives 441 outputs and 100 / 4 below gives 25. Both are one more than a multiple of
  // eight, so a kernel that rounded up to whole groups would overwrite the marker.
  decimator_filt2(in2.data(), out2.data(), 882);
  EXPECT_EQ(-5.0f, out2[441]);
  std::vector<float> in4(179 + 100, 1.0f), out4(40, -5.0f);
  decimator_filt4(in4.data(), out4.data(), 100);
  EXPECT_EQ(-5.0f, out4[25]);
}

TEST(Decimator, DumpStatePrintsFrameTapsAndBuffer) {
  PrintCapture print;
  Decimator dec;
  ASSERT_TRUE(decimator_init(dec.d, 5, 1440));
  decimator_dumpstate(dec.d);
  // The text is compared only up to 0x, because the buffer address changes from run to run.
  EXPECT_EQ(0u, print.text.find("Decimator state ****\nframe_length: 1440\ntaps: 180\nbuf 0x"));
  EXPECT_NE(std::string::npos, print.text.find("\n***********************\n"));
}

// A tone at 0.8 of the output's Nyquist frequency keeps its level within 0.05 dB; one from
// 1.1 of it up to the input's Nyquist frequency folds back at least 49 dB down.
TEST(Decimator, TonesThroughEveryMode) {
  struct Case {
    int mode;
    double factor;
  } cases[] = {{1, 1.5}, {2, 2}, {3, 3}, {4, 4}, {5, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // For mode 5 this is 0.5 / 6 = 0.083, so the tone at 1.1 has 0.092 cycles per input sample.
    const double outNyquist = 0.5 / c.factor;  // cycles per input sample
    for (double at : {0.1, 0.5, 0.8, 1.1, 1.3, 1.6}) {
      // Such a tone cannot exist at the input rate. In mode 1 the output Nyquist is 1/3, so 1.6
      // would be 0.53 and is skipped, while 1.3 gives 0.43 and stays.
      if (at * outNyquist >= 0.5) continue;
      SCOPED_TRACE(at);
      Decimator dec;
      ASSERT_TRUE(decimator_init(dec.d, c.mode, 480));
      const int frames = 30, outPerFrame = int(480 / c.factor);
      const std::vector<float> in = sine(at * outNyquist, 0.5, 0.3, 480 * frames);
      std::vector<float> out(static_cast<size_t>(outPerFrame * frames));
      for (int f = 0; f < frames; ++f) decimator_process(dec.d, &in[size_t(480 * f)], &out[size_t(outPerFrame * f)]);
      // The first four frames are left out, so that the start from an empty history does not
      // count.
      const int from = outPerFrame * 4;
      if (at <= 0.8) {
        // Multiplying by the factor turns cycles per input sample into cycles per output sample:
        // 0.8 becomes 0.4 in every mode.
        const SineFit fit = fitSine(out, at * outNyquist * c.factor, from, int(out.size()));
        EXPECT_NEAR(0.0, toDb(fit.amplitude / 0.5), 0.05);
        // Only the 3/2 mode makes an image (of its up-sampling by 2), at least 49 dB down.
        EXPECT_LT(toDb(fit.residual / (0.5 / std::sqrt(2.0))), c.mode == 1 ? -49.0 : -90.0);
      } else {
        // A folded tone appears at another frequency, 1.1 coming back at 0.9 of the output
        // Nyquist, so the whole output power is measured instead of fitting a sine. It is compared
        // with 0.5 / sqrt(2), the RMS of the input tone.
        double power = 0.0;
        for (size_t i = size_t(from); i < out.size(); ++i) power += out[i] * out[i];
        const double rms = std::sqrt(power / double(out.size() - size_t(from)));
        EXPECT_LT(toDb(rms / (0.5 / std::sqrt(2.0))), -49.0);
      }
    }
  }
}
