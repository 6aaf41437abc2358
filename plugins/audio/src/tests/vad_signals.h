// Deterministic test signals for the voice-activity tests, 8 kHz or 48 kHz.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace vadsignals {

// White noise of RMS `rms` (full scale 1.0) from a fixed linear congruential sequence.
inline std::vector<float> noise(size_t n, double rms, uint32_t seed = 12345) {
  std::vector<float> v(n);
  uint32_t s = seed;
  for (size_t i = 0; i < n; ++i) {
    double sum = 0;
    for (int k = 0; k < 4; ++k) {  // sum of uniforms: close to Gaussian
      s = s * 1664525u + 1013904223u;
      sum += double(s >> 8) / double(1u << 24) - 0.5;
    }
    v[i] = float(sum * rms * std::sqrt(3.0));
  }
  return v;
}

// A voiced, speech-like signal: harmonics of a gliding 120-180 Hz pitch under a 4 Hz
// syllable envelope, peak about `amp`.
inline std::vector<float> voiced(size_t n, double rate, double amp, size_t offset = 0) {
  std::vector<float> v(n);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i + offset) / rate;
    const double f0 = 150 + 30 * std::sin(2 * M_PI * 1.3 * t);
    phase += 2 * M_PI * f0 / rate;
    double x = 0;
    for (int h = 1; h <= 12; ++h) x += std::sin(h * phase) / h * (h < 4 ? 1.0 : 0.6);
    const double env = 0.6 + 0.4 * std::sin(2 * M_PI * 4 * t);
    v[i] = float(amp * 0.4 * env * x);
  }
  return v;
}

}  // namespace vadsignals
