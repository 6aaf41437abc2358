/*
 * Works out, block by block, where in the input each output sample lies when the device clock
 * differs from nominal. Both directions share one scheme: count the nominal samples, derive the
 * device samples, ramp period and offset from the previous block's values, and carry the rounding
 * remainder forward.
 */
#include "plugins/audio/platform/audio/code/fractionalresampler/TimeEstimation.h"

#include <cassert>
#include <cmath>
#include <cstdint>

void TimeEstimation::Configure(int sampleRate, int blockMs) {
  mSampleRate = sampleRate;
  mBlockSeconds = blockMs / 1000.0;
  mSamplesPerBlock = sampleRate * mBlockSeconds;
  mPosition = 0;
  mResidual = 0;
  mLastPeriod = sampleRate > 0 ? 1.0 / sampleRate : 0;
  mLastOffset = 0;
  mFirst = true;
  mConfigured = sampleRate > 0 && blockMs > 0;
}

bool TimeEstimation::CalculateTimevector(double c, double d, TimeVectorData (&v)[kMaxTimeVector], int& inSamples,
                                         int& outSamples) {
  assert(mConfigured);
  inSamples = outSamples = 0;
  // Written as a negation so that NaN is refused too.
  if (!mConfigured || !(c > 0)) return false;
  // The first block has no predecessor, so it starts from its own values and the ramp is flat.
  if (mFirst) {
    mLastPeriod = c;
    mLastOffset = d;
    mFirst = false;
  }
  const double fs = mSampleRate;
  const double p0 = mPosition, p1 = p0 + mSamplesPerBlock;
  // Differences of truncated running positions spread fractional blocks: 220.5 samples per block
  // yield 220, then 221.
  const int64_t n = int64_t(std::trunc(p1)) - int64_t(std::trunc(p0));
  // With n = 480 at 48 kHz, c = 1/48048 and d = 0, g is 480.48 and 480 samples are produced; the
  // carried 0.48 makes the next g 480.96, giving 481.
  const double g = (double(n) / fs - d + mResidual) / c;
  const int64_t o = int64_t(std::floor(g + 0.5));
  if (o <= 0 || o > kMaxTimeVector) return false;
  // Moved after the checks, so a refused block does not advance the position.
  mPosition = p1;
  const double vc = (c - mLastPeriod) / double(o), vd = (d - mLastOffset) / double(o);
  for (int64_t i = 0; i < o; ++i) {
    const double w = ((vc * i + mLastPeriod + vd) * i + (mLastOffset - mResidual)) * fs;
    // Rounding to nearest keeps the fraction between -0.5 and 0.5, the span of the filter table.
    const double idx = std::floor(w + 0.5);
    v[i].index = int(idx);
    v[i].fraction = w - idx;
  }
  // Including d cancels an unchanged offset in the next block.
  mResidual = (g - double(o)) * c + d;
  mLastPeriod = c;
  mLastOffset = d;
  inSamples = int(n);
  outSamples = int(o);
  return true;
}

bool TimeEstimation::CalculateReverseTimevector(double c, double d, TimeVectorData (&v)[kMaxTimeVector],
                                                int& inSamples, int& outSamples) {
  assert(mConfigured);
  inSamples = outSamples = 0;
  if (!mConfigured || !(c > 0)) return false;
  if (mFirst) {
    mLastPeriod = c;
    mLastOffset = d;
    mFirst = false;
  }
  const double fs = mSampleRate;
  const double p0 = mPosition, p1 = p0 + mSamplesPerBlock;
  const int64_t n = int64_t(std::trunc(p1)) - int64_t(std::trunc(p0));
  const double g = (double(n) / fs - d + mResidual) / c;
  const int64_t o = int64_t(std::floor(g + 0.5));
  // Here the vector holds one entry per nominal sample, so n is what must fit.
  if (n <= 0 || n > kMaxTimeVector || o <= 0) return false;
  mPosition = p1;
  const double vc = (c - mLastPeriod) / double(n), vd = (d - mLastOffset) / double(n);
  for (int64_t i = 0; i < n; ++i) {
    // Inverts the forward mapping: nominal time, corrected by offset and remainder, divided by the
    // ramped period gives a position in device samples.
    const double w = (double(i) / fs - (mLastOffset + vd * i) + mResidual) / (mLastPeriod + vc * i);
    const double idx = std::floor(w + 0.5);
    v[i].index = int(idx);
    v[i].fraction = w - idx;
  }
  mResidual = (g - double(o)) * c + d;
  mLastPeriod = c;
  mLastOffset = d;
  inSamples = int(n);
  outSamples = int(o);
  return true;
}
