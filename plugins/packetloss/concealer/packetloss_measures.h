// Signal measures and classifiers of the concealer's analysis: sums, maxima, peak pickers,
// second-order prediction errors, and the noise-like and transient decisions.
//
// s is the 30 ms analysis window at F = fsKHz samples per ms: s[10F .. 20F) is the middle
// 10 ms and s[20F .. 30F) the last. Index pickers compare strictly, so the lowest index wins
// a tie. Nothing allocates.
#pragma once

#include "plugins/packetloss/concealer/packetloss.h"

float calcEnergy(const float* x, int n);     // sum of squares; 0 when n < 1
float calcAbsSum(const float* x, int n);     // sum of magnitudes; 0 when n < 1
float getAbsMaxVal(const float* x, int n);   // largest magnitude over 4 * ceil(n / 4) samples
void scale(float* x, float g, int n);        // x *= g over 4 * ceil(n / 4) samples

// First index in [start, end) of the largest value above 0; start when none or start >= end.
int findmax(const float* x, int start, int end);
// The largest value that rises above its predecessor (and above 0), from start + 1 on; start
// when none or end <= start + 1.
int findpeakIdx(const float* x, int start, int end);
// findpeakIdx on the values weighted by 1 + i / 220 (longer lags favoured).
int findPitchPeriod(const float* x, int start, int end);
// Interior points where a strict rise ends; a rise at the last sample is not counted.
int findNumPeaks(const float* x, int n);
// Sum of |x[i] - 2 x[i-1] + x[i-2]| (and of its square) over 2 <= i < n; 0 when n < 3.
float findPredErr(const float* x, int n);
float findPredErrSq(const float* x, int n);

// noiseLike[ch] = many autocorrelation peaks from lag `first`, a large second-difference
// error relative to the energy, and no pitch-like peak; noiseMix[ch] = min(1, error / absSum).
void noiseDetect(packetloss_state* ctx, const float* s, const float* acf, int first, int N, int fsKHz, float absSum,
                 int ch);
// A high crest factor over the last 20 ms, or (above 16 kHz) a jump of the second-difference
// energy: written to transient[ch] and returned.
int transientDetect(packetloss_state* ctx, const float* s, int fsKHz, int ch);
// The same test without storing the result.
int transientTest(const packetloss_state* ctx, const float* s, int fsKHz);
