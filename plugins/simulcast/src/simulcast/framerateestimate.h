#pragma once
// The simulcast encoder's running frame-rate estimate, handed to every pad's rate control.
//
// Each picture's interval to the previous one gives an instantaneous rate; the estimate
// follows it only when it leaves a band of 70 % to 110 % of the estimate, so that the
// ordinary jitter of capture timestamps does not disturb the encoders. Re-estimates are
// clamped to 1-60 pictures per second.
#include <cstdint>

namespace vek_simulcast {

class FramerateEstimate {
 public:
  static constexpr uint64_t kNone = ~uint64_t(0);  // GStreamer's "no time"

  /// A new input format: the estimate restarts from its nominal rate (negative: unknown).
  void reset(float nominal) { estimate_ = nominal; }

  /// One picture with timestamp `ts` (nanoseconds, kNone when absent). Returns true when
  /// the estimate was replaced; `instantaneous` receives the measured rate when one was
  /// measured.
  bool update(uint64_t ts, float* instantaneous = nullptr);

  float estimate() const { return estimate_; }
  /// The estimate as the encoders and the "framerate" property see it: rounded, never
  /// below zero.
  uint32_t rounded() const { return estimate_ < 0.0f ? 0u : uint32_t(estimate_ + 0.5f); }

 private:
  float estimate_ = -1.0f;
  uint64_t prev_ = kNone;
};

}  // namespace vek_simulcast
