/*
 * Each InstantHeadroom call advances a clock counted in blocks, folds the new fill into a running
 * minimum and derives a candidate target from it. The extreme check runs first, then the slow
 * decrease, then the increase, and the first that applies ends the call with true. Init must come
 * first, since it sets the limits and the block length.
 */
#include "plugins/audio/platform/audio/code/audioio/HeadroomAdjuster.h"

#include <algorithm>

void HeadroomAdjuster::Init(int block_ms, float initial_headroom, float minimum_headroom) {
  mDeviceHeadroom = initial_headroom;
  mMinimumHeadroom = minimum_headroom;
  mMinInstantHeadroom = 70.0f;
  mInternalTime = 0;
  mLastIncreaseWindow = 0;
  mLastDecreaseWindow = 0;
  mBlockMs = block_ms;
}

bool HeadroomAdjuster::IncreaseInterval() {
  // The comparison is strict, so with 10 ms blocks the first window ends on the 16th call, at 160
  // ms.
  if (mInternalTime - mLastIncreaseWindow > 150000000ull) {
    mLastIncreaseWindow = mInternalTime;
    return true;
  }
  return false;
}

bool HeadroomAdjuster::DecreaseInterval() {
  if (mInternalTime - mLastDecreaseWindow > 10000000000ull) {
    mLastDecreaseWindow = mInternalTime;
    return true;
  }
  return false;
}

bool HeadroomAdjuster::SignificantDecrease(float candidate) const {
  return candidate < mDeviceHeadroom - 10 + 1 ||
         (candidate < mDeviceHeadroom && mDeviceHeadroom <= mMinimumHeadroom + 10);
}

bool HeadroomAdjuster::SignificantIncrease(float candidate) const { return candidate >= mDeviceHeadroom + 9; }

bool HeadroomAdjuster::ImmediateReactionOnExtremities(float measured, float candidate) const {
  return (mDeviceHeadroom > 60 && measured < mMinimumHeadroom) || (mDeviceHeadroom >= candidate && measured > 80);
}

bool HeadroomAdjuster::InstantHeadroom(float x) {
  float m = std::max(0.0f, std::min(mMinInstantHeadroom, x));
  AdvanceInternalTime(uint64_t(mBlockMs) * 1000000ull);
  // With a target of 30, a minimum of 10 and a lowest fill of 0, the candidate is 40, which passes
  // the increase test of 39.
  const float c = std::max(mMinimumHeadroom, std::min(70.0f, mDeviceHeadroom - m + mMinimumHeadroom));
  if (ImmediateReactionOnExtremities(x, c)) {
    mMinInstantHeadroom = m;
    return true;
  }
  if (IncreaseInterval()) mIncreased = false;
  if (DecreaseInterval()) {
    // Restarts the running minimum for the next window even if the target stays; c already holds
    // the old one.
    m = 70.0f;
    if (SignificantDecrease(c)) {
      mMinInstantHeadroom = 70.0f;
      mDeviceHeadroom = c;
      return true;
    }
  }
  if (SignificantIncrease(c) && !mIncreased) {
    mIncreased = true;
    mDeviceHeadroom += 10.0f;
    mMinInstantHeadroom = 70.0f;
    return true;
  }
  mMinInstantHeadroom = m;
  return false;
}
