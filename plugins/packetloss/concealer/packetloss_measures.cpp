/*
 * Reduces stretches of samples or autocorrelation values to single numbers, and from them decides
 * for a channel whether its recent audio is noise-like or holds a transient. noiseDetect compares
 * second differences with energy and counts autocorrelation peaks; transientTest weighs the peak
 * against the energy. Both raise the energy to a small floor before dividing by it, so silence
 * gives finite ratios. Only noiseDetect and transientDetect write to the context.
 */
#include "plugins/packetloss/concealer/packetloss_measures.h"

#include <cmath>

namespace {

constexpr double kEnergyFloor = 1e-6;
constexpr int kMinNoisePeaks = 9;
constexpr float kNoiseErrLow = 48.0f;
constexpr float kNoiseErrHigh = 240.0f;
constexpr int kPitchLikeLag = 20;
constexpr float kCrestLimit = 10.0f;
constexpr float kJumpRatio = 25.0f;

// Rounds up to a multiple of four: 5 becomes 8. getAbsMaxVal and scale loop to this bound, so
// their buffers need up to three valid elements past n.
int roundUp4(int n) { return (n + 3) & ~3; }

}  // namespace

float calcEnergy(const float* x, int n) {
  float a0 = 0.0f, a1 = 0.0f;
  int i = 0;
  for (; i + 1 < n; i += 2) {
    a0 += x[i] * x[i];
    a1 += x[i + 1] * x[i + 1];
  }
  if (i < n) a0 += x[i] * x[i];
  return a0 + a1;
}

float calcAbsSum(const float* x, int n) {
  float a0 = 0.0f, a1 = 0.0f;
  int i = 0;
  for (; i + 1 < n; i += 2) {
    a0 += std::fabs(x[i]);
    a1 += std::fabs(x[i + 1]);
  }
  if (i < n) a0 += std::fabs(x[i]);
  return a0 + a1;
}

float getAbsMaxVal(const float* x, int n) {
  if (n < 1) return 0.0f;
  float m = 0.0f;
  for (int i = 0; i < roundUp4(n); ++i) m = std::fmax(m, std::fabs(x[i]));
  return m;
}

void scale(float* x, float g, int n) {
  for (int i = 0; i < roundUp4(n); ++i) x[i] *= g;
}

int findmax(const float* x, int start, int end) {
  int best = start;
  float maximum = 0.0f;
  for (int i = start; i < end; ++i)
    if (x[i] > maximum) {
      maximum = x[i];
      best = i;
    }
  return best;
}

// previous moves on even when nothing is taken, so the fall from a large first value is skipped:
// 9, 5, 3, 4, 2 from start 0 gives index 3, not 0.
int findpeakIdx(const float* x, int start, int end) {
  if (end <= start + 1) return start;
  int best = start;
  float maximum = 0.0f, previous = x[start];
  for (int i = start + 1; i < end; ++i) {
    if (x[i] > previous && x[i] > maximum) {
      maximum = x[i];
      best = i;
    }
    previous = x[i];
  }
  return best;
}

int findPitchPeriod(const float* x, int start, int end) {
  if (end <= start + 1) return start;
  // The weight is 1.5 at lag 110 and 2 at lag 220. Values of 1.0 at lag 40 and 0.95 at lag 80
  // compare as about 1.18 and 1.30, so lag 80 wins.
  auto weighted = [x](int i) { return (1.0f + float(i) * 0.0045454544f) * x[i]; };
  int best = start;
  float maximum = 0.0f, previous = weighted(start);
  for (int i = start + 1; i < end; ++i) {
    const float v = weighted(i);
    if (v > previous && v > maximum) {
      maximum = v;
      best = i;
    }
    previous = v;
  }
  return best;
}

int findNumPeaks(const float* x, int n) {
  if (n < 2) return 0;
  int count = 0;
  bool previousRising = false;  // sample 0 is not rising
  for (int i = 1; i < n; ++i) {
    const bool rising = x[i] > x[i - 1];
    if (!rising && previousRising) ++count;
    previousRising = rising;
  }
  return count;
}

float findPredErr(const float* x, int n) {
  float sum = 0.0f;
  for (int i = 2; i < n; ++i) sum += std::fabs(x[i] - 2.0f * x[i - 1] + x[i - 2]);
  return sum;
}

float findPredErrSq(const float* x, int n) {
  float sum = 0.0f;
  for (int i = 2; i < n; ++i) {
    const float e = x[i] - 2.0f * x[i - 1] + x[i - 2];
    sum += e * e;
  }
  return sum;
}

void noiseDetect(packetloss_state* ctx, const float* s, const float* acf, int first, int N, int fsKHz, float absSum,
                 int ch) {
  const int F = fsKHz;
  const int npk = findNumPeaks(acf + first, N - first);
  const float pe = findPredErr(s + 20 * F, 10 * F);
  float e = calcEnergy(s + 20 * F, 10 * F);
  if (double(e) < kEnergyFloor) e = float(kEnergyFloor);
  const int pk = findpeakIdx(acf, 0, N);
  const float q = float(F) * (pe / e);
  // findpeakIdx returns 0 when nothing rises, so a missing peak counts as a short lag here.
  const bool candidate = q > kNoiseErrHigh || pk < kPitchLikeLag;
  ctx->noiseLike[ch] = (npk >= kMinNoisePeaks && q >= kNoiseErrLow && candidate) ? 1 : 0;
  // absSum must be above zero; pitch_predict raises it to a floor before the call.
  ctx->noiseMix[ch] = std::fmin(1.0f, pe / absSum);
}

int transientTest(const packetloss_state* ctx, const float* s, int fsKHz) {
  const int F = fsKHz, D = ctx->delayMS;
  const int count = (D + 10) * F;
  const float peak = count > 0 ? getAbsMaxVal(s + (20 - D) * F, count) : 0.0f;
  float e2 = calcEnergy(s + 10 * F, 20 * F);
  if (double(e2) < kEnergyFloor) e2 = float(kEnergyFloor);
  // A constant level gives 1, a lone impulse 20 F. The peak is sought over the last D + 10 ms, the
  // energy over the last 20 ms.
  const float crest = float(20 * F) * peak * peak / e2;
  bool jump = false;
  if (F > 16) {
    const float mid = findPredErrSq(s + 10 * F, 10 * F);
    const float last = findPredErrSq(s + 20 * F, 10 * F);
    jump = last > kJumpRatio * mid && crest < kCrestLimit;
  }
  return (crest > kCrestLimit || jump) ? 1 : 0;
}

int transientDetect(packetloss_state* ctx, const float* s, int fsKHz, int ch) {
  const int t = transientTest(ctx, s, fsKHz);
  ctx->transient[ch] = uint8_t(t);
  return t;
}
