/*
 * Computes windowed-sinc coefficients, either as the phase table used for resampling or as a
 * single fractional-delay filter. The constructor fills the table once, and lookups then pick the
 * row nearest below the wanted fraction.
 */
#include "plugins/audio/platform/audio/code/fractionalresampler/ResamplerFilters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
double hann(double x, double halfWidth) {
  return 0.5 * (1.0 + std::cos(M_PI * std::clamp(x / halfWidth, -1.0, 1.0)));
}
}  // namespace

ResamplerFilters::ResamplerFilters() { GenerateFilters(kPhases, 0, kLength); }

double ResamplerFilters::Sinc(double x) {
  // Within a millionth of zero the limit 1 is returned, avoiding 0 / 0.
  if (std::trunc(x * 1e6) == 0) return 1.0;
  return std::sin(M_PI * x) / (M_PI * x);
}

float ResamplerFilters::GetFilter(int tap, double fraction) const {
  // Fraction -0.5 maps to row 0 and 0 to row 64; 0.5 would give 128 and is clamped to 127.
  const int row = std::clamp(int(std::trunc(fraction * 128 + 64)), 0, kPhases - 1);
  if (tap < 0 || tap >= kRowLength) return 0;
  return mTable[row][tap];
}

void ResamplerFilters::GenerateFilters(int phases, int extra, int length) {
  std::memset(mTable, 0, sizeof mTable);
  // Unsuitable sizes leave the table zeroed.
  if (length % 2 == 0 || length > kRowLength || phases + 2 * extra > kPhases || length < 1) return;
  int row = 0;
  for (int i = -extra; i < phases + extra; ++i, ++row) {
    const double h = (i - phases / 2.0) / phases;
    for (int j = 0; j < length; ++j) {
      // For 31 taps the centre is tap 15, and the window reaches zero 15 samples away from it.
      const double x = (j - (length - 1) / 2.0) - h;
      mTable[row][j] = float(hann(2.0 * x / (length - 1), 1.0) * Sinc(x));
    }
  }
}

void ResamplerFilters::FracDelayFilter(int order, double fraction, float* out) {
  if (order < 0 || order % 2 != 0 || !out) return;
  for (int i = 0; i <= order; ++i) {
    const double f = (i - order / 2.0) - fraction;
    // Order 0 has a single tap and would divide by zero in the window.
    const double w = order == 0 ? 1.0 : hann(2.0 * f / order, 1.0);
    out[i] = float(w * Sinc(f));
  }
}
