// Every filter table meets its stated response, measured by FFT of the filter the processing
// reads: decimators and interpolators flat within 0.05 dB to 0.8 of the narrow Nyquist
// frequency, -0.17 dB at 0.85, -3 dB at 0.9, about -37 dB at 1.0, at least 49 dB down from
// 1.1, unity DC gain on every branch; the resampler flat to 19 kHz (18 kHz), -3 dB near
// 20 kHz and at least 80 dB down from 22.05 kHz.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "plugins/audio/external/audio-kz30/src/rateconv/rateconv_tables.h"
#include "plugins/audio/external/audio-kz30/tests/rateconv/rateconv_test_support.h"

using namespace rateconvtest;

namespace {

struct Prototype {
  std::string name;
  std::vector<double> taps;
  int branches;     // polyphase branches that must each sum to 1
  double gain;      // DC gain of the whole filter
  int narrowDiv;    // the narrow Nyquist frequency is pi / narrowDiv at the filter's rate
};

std::vector<double> symmetricFromHalf(const float* half, int length) {
  std::vector<double> taps(static_cast<size_t>(length));
  for (int t = 0; t < length; ++t) taps[size_t(t)] = half[std::min(t, length - 1 - t)];
  return taps;
}

// An interpolator prototype rebuilt from the branches as the processing reads them: output
// L*m + p is sum_k W[m + k] g_p[k], so tap L*k + L - 1 - p of the prototype is g_p[k].
std::vector<double> fromBranches(int factor, const std::function<double(int p, int k)>& g) {
  std::vector<double> taps(static_cast<size_t>(30 * factor));
  for (int p = 0; p < factor; ++p)
    for (int k = 0; k < 30; ++k) taps[size_t(factor * k + factor - 1 - p)] = g(p, k);
  return taps;
}

std::vector<Prototype> prototypes() {
  std::vector<Prototype> all;
  all.push_back({"decimate by 2", symmetricFromHalf(h2, 60), 1, 1.0, 2});
  all.push_back({"decimate by 3", symmetricFromHalf(h3, 90), 1, 1.0, 3});
  all.push_back({"decimate by 4", symmetricFromHalf(h4, 120), 1, 1.0, 4});
  all.push_back({"decimate by 6", symmetricFromHalf(h6, 180), 1, 1.0, 6});
  {
    std::vector<double> p(90);
    for (int i = 0; i < 45; ++i) {
      p[size_t(2 * i)] = decim_h_3_by_2[i];
      p[size_t(2 * i + 1)] = decim_h_3_by_2[44 - i];
    }
    all.push_back({"decimate by 3/2", p, 2, 2.0, 3});
  }
  all.push_back({"interpolate by 2", fromBranches(2, [](int p, int k) { return p == 0 ? h_2_0[k] : h_2_0[29 - k]; }), 2,
                 2.0, 2});
  all.push_back({"interpolate by 3", fromBranches(3, [](int p, int k) {
                   const int t = 3 * k + 2 - p;
                   return double(h_3_012[t < 45 ? t : 89 - t]);
                 }),
                 3, 3.0, 3});
  all.push_back({"interpolate by 4", fromBranches(4, [](int p, int k) {
                   const int index[4] = {2 * k, 2 * k + 1, 59 - 2 * k, 58 - 2 * k};
                   return double(h_4_01[index[p]]);
                 }),
                 4, 4.0, 4});
  all.push_back({"interpolate by 6", fromBranches(6, [](int p, int k) {
                   const int index[6] = {3 * k, 3 * k + 1, 3 * k + 2, 89 - 3 * k, 88 - 3 * k, 87 - 3 * k};
                   return double(h_6_012[index[p]]);
                 }),
                 6, 6.0, 6});
  all.push_back({"interpolate by 3/2", std::vector<double>(inter_h_3_by_2, inter_h_3_by_2 + 90), 3, 3.0, 3});
  return all;
}

}  // namespace

TEST(RateconvResponse, EveryDecimationAndInterpolationFilterMeetsItsResponse) {
  constexpr int kFft = 1 << 16;
  for (const Prototype& f : prototypes()) {
    SCOPED_TRACE(f.name);
    for (int q = 0; q < f.branches; ++q) {
      double sum = 0.0;
      for (size_t t = size_t(q); t < f.taps.size(); t += size_t(f.branches)) sum += f.taps[t];
      EXPECT_NEAR(f.gain / f.branches, sum, 2e-6) << "branch " << q;
    }
    const double nyquist = kPi / f.narrowDiv;
    const std::vector<double> db = responseDb(f.taps, kFft, f.gain);
    double worstPass = 0.0, worstStop = -400.0;
    for (size_t b = 0; b < db.size(); ++b) {
      const double omega = 2 * kPi * double(b) / kFft;
      if (omega <= 0.8 * nyquist) worstPass = std::max(worstPass, std::fabs(db[b]));
      if (omega >= 1.1 * nyquist) worstStop = std::max(worstStop, db[b]);
    }
    EXPECT_LE(worstPass, 0.05);
    EXPECT_LE(worstStop, -49.0);
    EXPECT_NEAR(-0.17, responseAtDb(f.taps, 0.85 * nyquist, f.gain), 0.05);
    EXPECT_NEAR(-3.0, responseAtDb(f.taps, 0.9 * nyquist, f.gain), 0.1);
    EXPECT_NEAR(-37.0, responseAtDb(f.taps, nyquist, f.gain), 1.0);
  }
}

namespace {

struct Resampler {
  const char* name;
  const float (*rows)[64];
  const int* start;
  int phases;       // outputs per sub-block
  int step;         // inputs per sub-block
  double rateIn;
  double flatTo;    // Hz
};

// The rows interleaved into the one filter they sample, at `phases` times the input rate:
// row k sits frac(step * k / phases) of an input sample later than row 0.
std::vector<double> interleave(const Resampler& r) {
  std::vector<double> taps(static_cast<size_t>(64 * r.phases));
  for (int k = 0; k < r.phases; ++k) {
    const int shift = (r.step * k) % r.phases;
    for (int t = 0; t < 64; ++t) taps[size_t(r.phases * t + r.phases - 1 - shift)] = r.rows[k][t];
  }
  return taps;
}

const Resampler kResamplers[] = {
    {"44.1 -> 48 kHz", resampler_44100_to_48000_rows, resampler_44100_to_48000_start, 160, 147, 44100.0, 19000.0},
    {"48 -> 44.1 kHz", resampler_48000_to_44100_rows, resampler_48000_to_44100_start, 147, 160, 48000.0, 18000.0},
};

}  // namespace

TEST(RateconvResponse, ResamplerRowsSumToOneAndStartWhereTheyAreCentred) {
  for (const Resampler& r : kResamplers) {
    SCOPED_TRACE(r.name);
    for (int k = 0; k < r.phases; ++k) {
      double sum = 0.0;
      for (int t = 0; t < 64; ++t) sum += r.rows[k][t];
      EXPECT_NEAR(1.0, sum, 1e-6) << "row " << k;
      EXPECT_EQ(r.step * k / r.phases + 1, r.start[k]) << "row " << k;
    }
  }
}

TEST(RateconvResponse, ResamplerIsFlatToNineteenKilohertzAndEightyDecibelsDownFromTheFoldingFrequency) {
  constexpr int kFft = 1 << 20;
  for (const Resampler& r : kResamplers) {
    SCOPED_TRACE(r.name);
    const std::vector<double> taps = interleave(r);
    const std::vector<double> db = responseDb(taps, kFft, double(r.phases));
    const double binHz = r.rateIn * r.phases / kFft;
    double worstPass = 0.0, worstStop = -400.0, minus3 = 0.0;
    for (size_t b = 0; b < db.size(); ++b) {
      const double hz = double(b) * binHz;
      if (hz <= r.flatTo) worstPass = std::max(worstPass, std::fabs(db[b]));
      if (hz >= 22050.0) worstStop = std::max(worstStop, db[b]);
      if (minus3 == 0.0 && db[b] <= -3.0) minus3 = hz;
    }
    EXPECT_LE(worstPass, 0.1);
    EXPECT_LE(worstStop, -80.0);
    EXPECT_NEAR(20000.0, minus3, 400.0);
  }
  // The 48 -> 44.1 kHz filter is about -4.4 dB at 20 kHz.
  const std::vector<double> down = interleave(kResamplers[1]);
  EXPECT_NEAR(-4.4, responseAtDb(down, 2 * kPi * 20000.0 / (48000.0 * 147), 147.0), 0.5);
}
