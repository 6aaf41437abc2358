/*
 * Plans and then converts one block: CalcResample has the estimator fill mTimeVector with read
 * positions, and Resample hands that vector to the converter. mLastCount links the two steps and
 * permits one Resample per successful plan.
 */
#include "plugins/audio/platform/audio/code/fractionalresampler/FractionalResampler.h"

#include <algorithm>

void FractionalResampler::Configure(int sampleRate, int blockMs) {
  mConverter.Reset();
  mEstimation.Configure(sampleRate, blockMs);
  mSampleRate = sampleRate;
  mLastCount = -1;
}

bool FractionalResampler::CalcResample(double period, double offset, int& inSamples, int& outSamples) {
  inSamples = outSamples = 0;
  mLastCount = -1;
  if (!mEstimation.IsConfigured()) return false;
  const double nominal = 1.0 / mSampleRate;
  // At 48 kHz this keeps the period between about 20.42 and 21.25 microseconds.
  period = std::clamp(period, nominal * 0.98, nominal * 1.02);
  const bool ok = mDirection == FRAC_RESAMPLER_FORWARD
                      ? mEstimation.CalculateTimevector(period, offset, mTimeVector, inSamples, outSamples)
                      : mEstimation.CalculateReverseTimevector(period, offset, mTimeVector, inSamples, outSamples);
  if (!ok) return false;
  // A block the ring cannot take is refused before it changes anything downstream.
  const int ringIn = mDirection == FRAC_RESAMPLER_FORWARD ? inSamples : outSamples;
  if (ringIn > SampleDelayline::kSize - 31) {
    inSamples = outSamples = 0;
    return false;
  }
  mLastCount = mDirection == FRAC_RESAMPLER_FORWARD ? outSamples : inSamples;
  return true;
}

bool FractionalResampler::Resample(const float* in, int inCount, float* out, int outCount) {
  if (outCount != mLastCount || outCount <= 0) return false;
  // Spends the plan, so a repeated call is refused instead of filtering with old positions.
  mLastCount = -1;
  return mConverter.Process(in, inCount, mTimeVector, outCount, out);
}
