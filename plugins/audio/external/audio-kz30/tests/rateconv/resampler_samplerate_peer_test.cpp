// THD+N of 1 kHz and 15 kHz sines taken from 44.1 to 48 kHz by our resampler and by
// libsamplerate's best sinc converter, printed side by side.
#include <gtest/gtest.h>
#include <samplerate.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "plugins/audio/external/audio-kz30/src/rateconv/resampler.h"
#include "plugins/audio/external/audio-kz30/tests/rateconv/rateconv_test_support.h"

using namespace rateconvtest;

namespace {

constexpr int kBlocks = 100;  // one second

std::vector<float> ours(const std::vector<float>& in) {
  resampler_state* r = resampler_create(1, 44100, 48000);
  std::vector<float> out(static_cast<size_t>(480 * kBlocks));
  for (int b = 0; b < kBlocks; ++b) resampler_mono_44100_to_48000(r, &in[size_t(441 * b)], &out[size_t(480 * b)]);
  resampler_destroy(r);
  return out;
}

std::vector<float> libsamplerate(const std::vector<float>& in) {
  std::vector<float> out(static_cast<size_t>(480 * kBlocks));
  SRC_DATA data = {};
  data.data_in = in.data();
  data.input_frames = long(in.size());
  data.data_out = out.data();
  data.output_frames = long(out.size());
  data.src_ratio = 48000.0 / 44100.0;
  EXPECT_EQ(0, src_simple(&data, SRC_SINC_BEST_QUALITY, 1));
  out.resize(size_t(data.output_frames_gen));
  return out;
}

// Everything but the tone, relative to the tone, over the settled middle of the output.
double thdPlusNoiseDb(const std::vector<float>& out, double hz) {
  const int from = 4800, to = int(out.size()) - 4800;
  const SineFit fit = fitSine(out, hz / 48000.0, from, to);
  return toDb(fit.residual / (fit.amplitude / std::sqrt(2.0)));
}

}  // namespace

TEST(ResamplerPeer, ThdPlusNoiseBesideLibsamplerateBestSinc) {
  std::printf("%-10s %14s %22s\n", "tone", "ours (dB)", "libsamplerate (dB)");
  for (double hz : {1000.0, 15000.0}) {
    const std::vector<float> in = sine(hz / 44100.0, 0.5, 0.2, 441 * kBlocks);
    const double mine = thdPlusNoiseDb(ours(in), hz);
    const double theirs = thdPlusNoiseDb(libsamplerate(in), hz);
    std::printf("%-10.0f %14.1f %22.1f\n", hz, mine, theirs);
    RecordProperty(hz == 1000.0 ? "thdn_1k_ours_db" : "thdn_15k_ours_db", int(std::lround(mine)));
    // Images and the row-to-row error stay at least 80 dB down; floats end at about -130 dB.
    EXPECT_LT(mine, -80.0) << hz << " Hz";
  }
}
