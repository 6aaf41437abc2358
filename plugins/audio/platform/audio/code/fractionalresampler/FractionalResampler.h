// The audio engine's clock-drift compensator: turns one 10 ms block at a device's nominal rate
// into the number of samples the device's measured clock needs for the same time (playout,
// direction 0), or the other way round (capture, direction 1).
//
// Per block: CalcResample with the measured period (s per device sample), then Resample with
// the counts it returned. The period is clamped to within 2 % of nominal (real clocks drift
// by well under 0.1 %), and a block that would exceed the 30,720-entry time vector or the
// 4,096-sample ring is refused: CalcResample answers false and Resample writes nothing.
// One thread at a time; nothing allocates after construction (about 400 KB per object).
#pragma once

#include "plugins/audio/platform/audio/code/fractionalresampler/TimeConverter.h"
#include "plugins/audio/platform/audio/code/fractionalresampler/TimeEstimation.h"

enum FracResamplerDirection { FRAC_RESAMPLER_FORWARD = 0, FRAC_RESAMPLER_REVERSE = 1 };

class FractionalResampler {
 public:
  explicit FractionalResampler(FracResamplerDirection direction) : mDirection(direction) {}
  void Configure(int sampleRate, int blockMs);
  bool CalcResample(double period, double offset, int& inSamples, int& outSamples);
  bool Resample(const float* in, int inCount, float* out, int outCount);
  int GetDelay() const { return mConverter.GetDelay(); }
  const TimeVectorData* TimeVector() const { return mTimeVector; }

 private:
  TimeVectorData mTimeVector[kMaxTimeVector];
  TimeEstimation mEstimation;
  TimeConverter mConverter;
  FracResamplerDirection mDirection;
  int mSampleRate = 0;
  int mLastCount = -1;  // the output count CalcResample prepared; Resample must match it
};
