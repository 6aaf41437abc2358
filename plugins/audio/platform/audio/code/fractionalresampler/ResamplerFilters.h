// The drift resampler's coefficient table: 128 phases of a 31-tap Hann-windowed sinc, row r
// serving the sub-sample offset (r - 64) / 128. Tap 31 is 0 so that a row is 32 floats long.
#pragma once

class ResamplerFilters {
 public:
  static constexpr int kPhases = 128;
  static constexpr int kRowLength = 32;
  static constexpr int kLength = 31;

  ResamplerFilters();
  float GetFilter(int tap, double fraction) const;
  int GetFilterLength() const { return kLength; }
  const float* Row(int row) const { return mTable[row]; }
  static double Sinc(double x);
  // Rebuilds the table: phases P with E extra rows on each side, L taps (L odd, at most 32).
  void GenerateFilters(int phases, int extra, int length);
  // N + 1 coefficients of a fractional delay for even N >= 0; nothing for odd or negative N.
  static void FracDelayFilter(int order, double fraction, float* out);

 private:
  alignas(64) float mTable[kPhases][kRowLength];
};
