// Filters the delay line at the positions a time vector names: one 32-float dot product per
// output sample. Delays by 15 input samples.
#pragma once

#include "plugins/audio/platform/audio/code/fractionalresampler/ResamplerFilters.h"
#include "plugins/audio/platform/audio/code/fractionalresampler/SampleDelayline.h"
#include "plugins/audio/platform/audio/code/fractionalresampler/TimeEstimation.h"

class TimeConverter {
 public:
  void Reset() { mDelayline.Reset(mFilters.GetFilterLength()); }
  // False (nothing written) when the delay line refuses the block.
  bool Process(const float* in, int inCount, const TimeVectorData (&v)[kMaxTimeVector], int count, float* out);
  int GetDelay() const { return (mFilters.GetFilterLength() - 1) / 2; }
  float PerformFiltering(double fraction, int index);

 private:
  ResamplerFilters mFilters;
  SampleDelayline mDelayline;
};
