// Measurement helpers of the rate converter tests: FFT magnitude responses of filters and
// least-squares sine fits of processed signals.
#pragma once

#include <string>
#include <vector>

namespace rateconvtest {

// Collects everything the rate converter prints while it lives.
struct PrintCapture {
  PrintCapture();
  ~PrintCapture();
  std::string text;
};

constexpr double kPi = 3.14159265358979323846;

// Magnitude of the DFT of `taps` zero-padded to `size` (a power of two) for bins 0..size/2,
// divided by `gain` (the filter's DC gain), in dB.
std::vector<double> responseDb(const std::vector<double>& taps, int size, double gain);
// Magnitude at one frequency (radians per sample), divided by gain, in dB.
double responseAtDb(const std::vector<double>& taps, double omega, double gain);

// A sine of `amplitude` at `cycles` per sample, phase `phase`, `n` samples long.
std::vector<float> sine(double cycles, double amplitude, double phase, int n);

// Least-squares fit of a sine at `cycles` per sample (and a constant) to x[from..to).
struct SineFit {
  double amplitude;
  double phase;     // of sin(2 pi cycles i + phase) at i = 0
  double residual;  // RMS of what the fit leaves
};
SineFit fitSine(const std::vector<float>& x, double cycles, int from, int to);

// Level in dB of the component at `cycles` per sample in x[from..from+n), relative to an
// amplitude of 1: a Hann-windowed DFT at that one frequency.
double toneLevelDb(const std::vector<float>& x, int from, int n, double cycles);

double toDb(double ratio);

}  // namespace rateconvtest
