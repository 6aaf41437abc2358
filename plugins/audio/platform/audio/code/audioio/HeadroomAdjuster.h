// Decides how many milliseconds a device ring buffer should hold between writer and reader.
//
// The engine feeds it the measured fill once per 10 ms cycle; when it answers true the caller
// re-centres the ring buffer on DeviceHeadroom(). The target rises by 10 ms (at most every
// 150 ms) when the fill dips below the minimum, falls at most every 10 s when the fill stayed
// high, and an extreme fill re-centres at once on the unchanged target. Engine thread only.
#pragma once

#include <cstdint>

class HeadroomAdjuster {
 public:
  void Init(int block_ms, float initial_headroom, float minimum_headroom);
  bool InstantHeadroom(float measured_ms);
  float DeviceHeadroom() const { return mDeviceHeadroom; }

  bool IncreaseInterval();
  bool DecreaseInterval();
  void AdvanceInternalTime(uint64_t ns) { mInternalTime += ns; }
  bool SignificantDecrease(float candidate) const;
  bool SignificantIncrease(float candidate) const;
  bool ImmediateReactionOnExtremities(float measured, float candidate) const;
  void ResetMinInstantHeadroom() { mMinInstantHeadroom = 70.0f; }

 private:
  uint64_t mInternalTime = 0;
  int mBlockMs = 10;
  float mMinInstantHeadroom = 70.0f;
  float mDeviceHeadroom = 0;
  bool mIncreased = false;
  float mMinimumHeadroom = 0;
  uint64_t mLastIncreaseWindow = 0;
  uint64_t mLastDecreaseWindow = 0;
};
