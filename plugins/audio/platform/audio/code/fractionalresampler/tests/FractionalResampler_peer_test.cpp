// The drift resampler beside libsamplerate's best sinc converter and speexdsp's resampler at
// quality 10, at +-0.1 % drift: SNR of a 1 kHz sine against the exact sine, fitted in phase
// and amplitude so that each converter's own delay does not count.
#include <gtest/gtest.h>
#include <samplerate.h>
#include <speex/speex_resampler.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "plugins/audio/platform/audio/code/fractionalresampler/FractionalResampler.h"

namespace {

constexpr double kFs = 48000;
constexpr double kFreq = 1000;
constexpr int kBlocks = 300;

std::vector<float> input() {
  std::vector<float> x(size_t(kBlocks) * 480);
  for (size_t i = 0; i < x.size(); ++i) x[i] = float(0.5 * std::sin(2 * M_PI * kFreq * double(i) / kFs));
  return x;
}

// SNR in dB of y against the best-fitting sine of `omega` radians per sample, skipping the
// first and last `skip` samples.
double snr(const std::vector<float>& y, double omega, size_t skip) {
  double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
  for (size_t k = skip; k + skip < y.size(); ++k) {
    const double s = std::sin(omega * k), c = std::cos(omega * k);
    ss += s * s, cc += c * c, sc += s * c, ys += y[k] * s, yc += y[k] * c;
  }
  const double det = ss * cc - sc * sc;
  const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
  double sig = 0, err = 0;
  for (size_t k = skip; k + skip < y.size(); ++k) {
    const double fit = a * std::sin(omega * k) + b * std::cos(omega * k);
    sig += fit * fit;
    err += (y[k] - fit) * (y[k] - fit);
  }
  return 10 * std::log10(sig / err);
}

struct Drift {
  const char* name;
  double ratio;  // output samples per input sample
};

class DriftResampler : public ::testing::TestWithParam<Drift> {};

TEST_P(DriftResampler, SnrBesideReferenceConverters) {
  const double ratio = GetParam().ratio;
  const std::vector<float> x = input();
  const double omega = 2 * M_PI * kFreq / (kFs * ratio);

  auto ours = std::make_unique<FractionalResampler>(FRAC_RESAMPLER_FORWARD);
  ours->Configure(int(kFs), 10);
  std::vector<float> y;
  for (int b = 0; b < kBlocks; ++b) {
    int in = 0, out = 0;
    ASSERT_TRUE(ours->CalcResample(1.0 / kFs / ratio, 0.0, in, out));
    std::vector<float> block(static_cast<size_t>(out));
    ASSERT_TRUE(ours->Resample(x.data() + b * 480, in, block.data(), out));
    y.insert(y.end(), block.begin(), block.end());
  }
  const double oursSnr = snr(y, omega, 2000);

  std::vector<float> src(size_t(double(x.size()) * ratio) + 100);
  SRC_DATA data{};
  data.data_in = x.data();
  data.input_frames = long(x.size());
  data.data_out = src.data();
  data.output_frames = long(src.size());
  data.src_ratio = ratio;
  ASSERT_EQ(src_simple(&data, SRC_SINC_BEST_QUALITY, 1), 0);
  src.resize(size_t(data.output_frames_gen));
  const double srcSnr = snr(src, omega, 2000);

  int err = 0;
  const spx_uint32_t outRate = spx_uint32_t(std::lround(kFs * ratio));
  SpeexResamplerState* speex = speex_resampler_init(1, spx_uint32_t(kFs), outRate, 10, &err);
  ASSERT_NE(speex, nullptr);
  std::vector<float> sp(src.size() + 1000);
  spx_uint32_t inLen = spx_uint32_t(x.size()), outLen = spx_uint32_t(sp.size());
  speex_resampler_process_float(speex, 0, x.data(), &inLen, sp.data(), &outLen);
  speex_resampler_destroy(speex);
  sp.resize(outLen);
  const double speexSnr = snr(sp, 2 * M_PI * kFreq / double(outRate), 2000);

  std::printf("drift %s: SNR ours %.1f dB, libsamplerate best sinc %.1f dB, speexdsp q10 %.1f dB\n", GetParam().name,
              oursSnr, srcSnr, speexSnr);
  // 31 taps and 128 phases without interpolation between phases: about 65 dB on a 1 kHz sine.
  EXPECT_GT(oursSnr, 55.0);
  EXPECT_GT(srcSnr, oursSnr);
}

INSTANTIATE_TEST_SUITE_P(PlusMinusOneTenthPercent, DriftResampler,
                         ::testing::Values(Drift{"fast", 1.001}, Drift{"slow", 0.999}),
                         [](const ::testing::TestParamInfo<Drift>& p) { return std::string(p.param.name); });

}  // namespace
