// The simulcast encoder's frame-rate estimate.
#include "plugins/simulcast/src/simulcast/framerateestimate.h"

#include <limits>

namespace vek_simulcast {

bool FramerateEstimate::update(uint64_t ts, float* instantaneous) {
  bool replaced = false;
  if (ts != kNone && prev_ != kNone) {
    // Whole milliseconds, truncated; equal timestamps give an infinite rate and a
    // timestamp that goes backwards a negative one, both clamped below.
    const int64_t interval = int64_t(ts - prev_) / 1000000;
    const float rate = interval == 0 ? std::numeric_limits<float>::infinity() : 1000.0f / float(interval);
    if (instantaneous) *instantaneous = rate;
    if (rate < 0.7f * estimate_ || rate > 1.1f * estimate_) {
      estimate_ = rate > 60.0f ? 60.0f : rate < 1.0f ? 1.0f : rate;
      replaced = true;
    }
  }
  prev_ = ts;
  return replaced;
}

}  // namespace vek_simulcast
