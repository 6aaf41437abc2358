/*
 * Feeds a block to the delay line, then filters it at the position and fraction of each time
 * vector entry.
 */
#include "plugins/audio/platform/audio/code/fractionalresampler/TimeConverter.h"

#include <algorithm>
#include <cmath>

float TimeConverter::PerformFiltering(double fraction, int index) {
  // After Reset, index 0 covers slots 1 to 31 with its centre at 16; the first input sits at 31,
  // hence the 15-sample delay.
  const int pos = mDelayline.SetPointer(index);
  const int row = std::clamp(int(std::trunc(fraction * 128 + 64)), 0, ResamplerFilters::kPhases - 1);
  const float* h = mFilters.Row(row);
  const float* ring = mDelayline.Buffer();
  float sum = 0;
  // Near the end of the ring the reads must wrap; tap 31 is zero, so 31 taps suffice there.
  if (pos <= SampleDelayline::kSize - ResamplerFilters::kRowLength) {
    for (int j = 0; j < ResamplerFilters::kRowLength; ++j) sum += ring[pos + j] * h[j];
  } else {
    for (int j = 0; j < ResamplerFilters::kLength; ++j) sum += ring[(pos + j) % SampleDelayline::kSize] * h[j];
  }
  return sum;
}

bool TimeConverter::Process(const float* in, int inCount, const TimeVectorData (&v)[kMaxTimeVector], int count,
                            float* out) {
  if (count < 0 || count > kMaxTimeVector || !mDelayline.Add(in, inCount)) return false;
  for (int i = 0; i < count; ++i) out[i] = PerformFiltering(v[i].fraction, v[i].index);
  // Makes the next Add advance the read base by this whole block.
  mDelayline.SetPointer(inCount);
  return true;
}
