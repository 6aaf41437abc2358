/*
 * Measures filters and signals for the rate converter tests and captures what the converter
 * prints. Filter responses come either from a zero-padded FFT, for a whole grid of frequencies, or
 * from a direct sum at one frequency. Signals are judged by a least-squares sine fit or by a
 * windowed single-frequency DFT, and the levels all pass through the same decibel conversion.
 * Print capture works through one global hook, so captures must not overlap.
 */
#include "plugins/audio/external/audio-kz30/tests/rateconv/rateconv_test_support.h"

#include <cmath>
#include <complex>

#include "plugins/audio/external/audio-kz30/src/rateconv/rateconv_print.h"

namespace rateconvtest {

PrintCapture::PrintCapture() {
  // The hook keeps this address, so text is collected only in this very object, not in a copy of
  // it.
  rateconv_set_print_hook([](rateconv_stream, const char* t, void* user) { static_cast<PrintCapture*>(user)->text += t; },
                          this);
}

PrintCapture::~PrintCapture() { rateconv_set_print_hook(nullptr, nullptr); }

namespace {

// In-place radix-2 transform; the length must be a power of two.
void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // j counts in bit-reversed order by carrying from the top bit down: for n = 8 it runs 4, 2, 6, 1
  // while i runs 1 to 4. Testing i < j swaps each pair once; swapping twice would undo the
  // reordering.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2 * kPi / double(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1.0;
      for (size_t k = 0; k < len / 2; ++k) {
        const auto u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        wk *= w;
      }
    }
  }
}

}  // namespace

// The floor turns a ratio of zero into -600 dB instead of minus infinity.
double toDb(double ratio) { return 20.0 * std::log10(std::max(ratio, 1e-30)); }

std::vector<double> responseDb(const std::vector<double>& taps, int size, double gain) {
  // size must be at least taps.size(), since the copy below is not bounded by it.
  std::vector<std::complex<double>> a(size_t(size), 0.0);
  for (size_t i = 0; i < taps.size(); ++i) a[i] = taps[i];
  fft(a);
  std::vector<double> db(static_cast<size_t>(size / 2 + 1));
  for (size_t b = 0; b < db.size(); ++b) db[b] = toDb(std::abs(a[b]) / gain);
  return db;
}

double responseAtDb(const std::vector<double>& taps, double omega, double gain) {
  std::complex<double> sum = 0.0;
  for (size_t i = 0; i < taps.size(); ++i) sum += taps[i] * std::polar(1.0, -omega * double(i));
  return toDb(std::abs(sum) / gain);
}

std::vector<float> sine(double cycles, double amplitude, double phase, int n) {
  std::vector<float> x(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) x[size_t(i)] = float(amplitude * std::sin(2 * kPi * cycles * i + phase));
  return x;
}

double toneLevelDb(const std::vector<float>& x, int from, int n, double cycles) {
  std::complex<double> sum = 0.0;
  for (int i = 0; i < n; ++i) {
    // The Hann taper keeps a strong tone from leaking into the distant frequencies where weak
    // images are measured.
    const double w = 0.5 - 0.5 * std::cos(2 * kPi * i / n);
    sum += w * double(x[size_t(from + i)]) * std::polar(1.0, -2 * kPi * cycles * i);
  }
  // The window weights sum to n / 2 and a real sine puts half its amplitude at this frequency, so
  // amplitude A sums to about A * n / 4.
  return toDb(std::abs(sum) / (n / 4.0));
}

SineFit fitSine(const std::vector<float>& x, double cycles, int from, int to) {
  // Normal equations of x ~ a sin + b cos + c.
  double m[3][4] = {};
  // i is the absolute index, so the fitted phase refers to sample 0 even when from is larger.
  for (int i = from; i < to; ++i) {
    const double s = std::sin(2 * kPi * cycles * i), c = std::cos(2 * kPi * cycles * i);
    const double v[3] = {s, c, 1.0};
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 3; ++k) m[r][k] += v[r] * v[k];
      m[r][3] += v[r] * x[size_t(i)];
    }
  }
  // Gauss-Jordan elimination without row swaps. It divides by the diagonal, so cycles must not be
  // 0 or 0.5, where the sine column vanishes.
  for (int p = 0; p < 3; ++p)
    for (int r = 0; r < 3; ++r) {
      if (r == p) continue;
      const double f = m[r][p] / m[p][p];
      for (int k = 0; k < 4; ++k) m[r][k] -= f * m[p][k];
    }
  const double a = m[0][3] / m[0][0], b = m[1][3] / m[1][1], c = m[2][3] / m[2][2];
  double err = 0.0;
  for (int i = from; i < to; ++i) {
    const double fit = a * std::sin(2 * kPi * cycles * i) + b * std::cos(2 * kPi * cycles * i) + c;
    err += (x[size_t(i)] - fit) * (x[size_t(i)] - fit);
  }
  // a sin + b cos equals hypot(a, b) * sin(angle + atan2(b, a)).
  return {std::hypot(a, b), std::atan2(b, a), std::sqrt(err / (to - from))};
}

}  // namespace rateconvtest
