#pragma once
// Signal checks for the tone and ring tests: the power of one frequency in a block of 8 kHz
// samples (Goertzel), and a block's run-length outline as sounding and silent stretches.

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace tonecheck {

constexpr double kRate = 8000.0;

/// Power of frequency hz in the samples (arbitrary but consistent units).
inline double goertzel(const std::vector<int16_t>& samples, double hz) {
  const double coefficient = 2.0 * std::cos(2.0 * M_PI * hz / kRate);
  double s1 = 0, s2 = 0;
  for (int16_t x : samples) {
    const double s = x + coefficient * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

inline double decibels(double powerRatio) { return 10.0 * std::log10(powerRatio); }

/// The samples as (sounding, length) stretches at a granularity of one millisecond: a block of
/// 8 samples sounds when any sample is non-zero. Tone lengths are whole milliseconds, and a
/// tone cannot be silent for 8 samples in a row.
inline std::vector<std::pair<bool, int> > outline(const std::vector<int16_t>& samples) {
  std::vector<std::pair<bool, int> > runs;
  for (size_t block = 0; block < samples.size(); block += 8) {
    bool sounding = false;
    for (size_t i = block; i < block + 8 && i < samples.size(); ++i) sounding |= samples[i] != 0;
    const int length = static_cast<int>(std::min<size_t>(8, samples.size() - block));
    if (!runs.empty() && runs.back().first == sounding) {
      runs.back().second += length;
    } else {
      runs.emplace_back(sounding, length);
    }
  }
  return runs;
}

}  // namespace tonecheck
