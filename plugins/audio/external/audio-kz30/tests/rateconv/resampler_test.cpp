// The 44.1 <-> 48 kHz resampler: refusals, block sizes, DC, and a 1 kHz tone at its level and
// 38 input samples late.
#include "plugins/audio/external/audio-kz30/src/rateconv/resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plugins/audio/external/audio-kz30/src/rateconv/rateconv_print.h"
#include "plugins/audio/external/audio-kz30/tests/rateconv/rateconv_test_support.h"

using namespace rateconvtest;

TEST(Resampler, CreateRefusesWhatItCannotConvert) {
  struct Case {
    short channels;
    int in, out;
    const char* message;
  } cases[] = {{2, 44100, 48000, "Invalid number of channels 2\n"},
               {1, 44100, 32000, "Only supporting resampling to/from 44100/48000\n"},
               {1, 48000, 48000, "Only supporting resampling to/from 44100/48000\n"}};
  for (const Case& c : cases) {
    // A fresh capture for each case lets the text be compared with exactly one message.
    PrintCapture print;
    EXPECT_EQ(nullptr, resampler_create(c.channels, c.in, c.out));
    EXPECT_EQ(c.message, print.text);
  }
  PrintCapture print;
  rateconv_set_allocation_budget(1);  // the record, not its history
  EXPECT_EQ(nullptr, resampler_create(1, 44100, 48000));
  rateconv_set_allocation_budget(-1);
  EXPECT_EQ("Could not allocate resample struct\n", print.text);
}

TEST(Resampler, ProcessRefusesAnotherChannelCount) {
  PrintCapture print;
  resampler_state* r = resampler_create(1, 44100, 48000);
  std::vector<float> in(441, 0.0f), out(480, -1.0f);
  // Both entries are valid pointers, so the two-channel call can be refused only for its count.
  // The one-channel call then shows that the refusal left the state usable.
  float* ins[2] = {in.data(), in.data()};
  float* outs[2] = {out.data(), out.data()};
  EXPECT_EQ(0, resampler_process(r, ins, outs, 2));
  EXPECT_EQ(-1.0f, out[0]);
  EXPECT_EQ(1, resampler_process(r, ins, outs, 1));
  resampler_destroy(r);
}

namespace {

struct Direction {
  int rateIn, rateOut, blockIn, blockOut;
};
// Both block sizes last 10 ms: 441 samples at 44.1 kHz and 480 at 48 kHz.
const Direction kDirections[] = {{44100, 48000, 441, 480}, {48000, 44100, 480, 441}};

// Feeds whole blocks through r and ignores an incomplete last one. The result has one extra
// element holding -9, which shows an overrun; callers must check it or drop it before measuring.
// History stays in r, so a second run continues from the first unless resampler_init comes
// between.
std::vector<float> run(resampler_state* r, const std::vector<float>& in, const Direction& d) {
  const size_t blocks = in.size() / size_t(d.blockIn);
  std::vector<float> out(blocks * size_t(d.blockOut) + 1, -9.0f);
  for (size_t b = 0; b < blocks; ++b) {
    float* i = const_cast<float*>(&in[b * size_t(d.blockIn)]);
    float* o = &out[b * size_t(d.blockOut)];
    EXPECT_EQ(1, resampler_process(r, &i, &o, 1));
  }
  return out;
}

}  // namespace

TEST(Resampler, TenMillisecondBlocksGiveTenMillisecondBlocksAndDcPasses) {
  for (const Direction& d : kDirections) {
    SCOPED_TRACE(d.rateIn);
    resampler_state* r = resampler_create(1, d.rateIn, d.rateOut);
    const std::vector<float> out = run(r, std::vector<float>(size_t(d.blockIn * 3), 0.7f), d);
    EXPECT_EQ(-9.0f, out.back()) << "exactly three blocks written";
    // Skips the first block, which still mixes in the history from before the signal, and stops
    // short of the marker element.
    for (size_t i = size_t(d.blockOut); i + 1 < out.size(); ++i) ASSERT_NEAR(0.7f, out[i], 1e-6f) << i;
    // Clears the 0.7 samples left in the history; otherwise the silent block would not start at
    // exactly zero.
    resampler_init(r);
    const std::vector<float> silent = run(r, std::vector<float>(size_t(d.blockIn), 0.0f), d);
    for (size_t i = 0; i + 1 < silent.size(); ++i) ASSERT_EQ(0.0f, silent[i]);
    resampler_destroy(r);
  }
}

TEST(Resampler, OneKilohertzKeepsItsLevelAndComesOut38InputSamplesLate) {
  for (const Direction& d : kDirections) {
    for (double hz : {1000.0, 90.0}) {  // 90 Hz: one period is longer than any delay in question
      SCOPED_TRACE(testing::Message() << d.rateIn << " Hz, tone " << hz);
      resampler_state* r = resampler_create(1, d.rateIn, d.rateOut);
      const double cyclesIn = hz / d.rateIn;
      const std::vector<float> in = sine(cyclesIn, 0.5, 0.0, d.blockIn * 40);
      std::vector<float> out = run(r, in, d);
      // Removes the marker, which would otherwise be fitted as a signal sample.
      out.pop_back();
      // The fit begins two blocks in, once the start has settled, but its phase still refers to
      // output 0, as the delay formula needs.
      const SineFit fit = fitSine(out, hz / d.rateOut, d.blockOut * 2, int(out.size()));
      EXPECT_NEAR(0.0, toDb(fit.amplitude / 0.5), 0.1);
      // Output j is input time j * rateIn / rateOut - delay: its phase is -2 pi f delay,
      // known up to whole periods of the tone.
      const double period = 1.0 / cyclesIn;
      // fmod keeps the sign of its first argument, so a negative result is raised by one period.
      // At 44.1 kHz a 1 kHz period is 44.1 samples: a delay of 38 is fitted as a phase of about
      // +0.138 turns, giving -6.1, and adding 44.1 restores 38.
      double delay = std::fmod(-fit.phase / (2 * kPi * cyclesIn), period);
      if (delay < 0) delay += period;
      EXPECT_NEAR(38.0, delay, 0.05);
      resampler_destroy(r);
    }
  }
}
