/*
 * Process turns each block into a mean level, stores it in a short history and smooths the
 * history's peak to decide whether to lower the device volume. Init must run first, because it
 * sizes the history and reads the volume that Close writes back. The adjusted and failed flags
 * both end further attempts until the next Init.
 */
#include "plugins/audio/platform/audio/code/audioio/LevelControl.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "plugins/audio/platform/audio/code/audioio/DeviceInterface.h"
#include "plugins/audio/platform/audio/code/audioio/audiolog.h"

void LevelControl::Init(DeviceInterface* di) {
  assert(di != nullptr);
  mHistoryLength = 50;
  mHistory.assign(size_t(mHistoryLength), 0.0f);
  mObservations = 0;
  mSmoothedPeak = 0;
  mAdjusted = mFailed = false;
  // Close writes this value back if the device volume cannot be read here.
  mInitialVolume = 0.5f;
  mDevice = di;
  float v = 0;
  if (di && di->GetCaptureDeviceVolume(&v))
    mInitialVolume = v;
  else
    AUDIO_LOG(AUDIO_LOG_PROGRESS, "Could not read device volume on LevelControl init.");
  mInitialized = true;
}

float LevelControl::AbsAvg(const float* block, int n) {
  if (n <= 0) return 0;
  float sum = 0;
  for (int i = 0; i < n; ++i) sum += std::fabs(block[i]);
  return sum / float(n);
}

void LevelControl::AddNewObservation(float level, float* history, int length) {
  if (length <= 0) return;
  // Runs from the oldest slot down so that no level is overwritten before it has moved; the newest
  // ends up at index 0.
  for (int i = length - 1; i > 0; --i) history[i] = history[i - 1];
  history[0] = level;
}

void LevelControl::AnalyseLevels(float* peak, float* mean) const {
  // Until 50 blocks have arrived, only the filled slots count, so the initial zeros do not pull
  // the mean down.
  const int m = std::min(mObservations, mHistoryLength);
  float p = 0, s = 0;
  for (int i = 0; i < m; ++i) {
    p = std::max(p, mHistory[size_t(i)]);
    s += mHistory[size_t(i)];
  }
  if (peak) *peak = p;
  if (mean) *mean = m > 0 ? s / float(m) : 0;
}

void LevelControl::Process(const float* block, int n) {
  assert(mInitialized);
  if (!mInitialized || n <= 0) return;
  const float level = AbsAvg(block, n);
  ++mObservations;
  mLastLevel = level;
  AddNewObservation(level, mHistory.data(), mHistoryLength);
  float peak = 0;
  AnalyseLevels(&peak, nullptr);
  // From zero, a steady peak of 0.3 gives 0.195 and then about 0.263, so the second block crosses
  // the threshold.
  mSmoothedPeak = 0.65f * peak + 0.35f * mSmoothedPeak;
  if (!(mSmoothedPeak > 0.25f) || mAdjusted || mFailed) return;
  float v = 0;
  if (mDevice && mDevice->GetCaptureDeviceVolume(&v)) {
    // The negated test also catches NaN, which fails both comparisons.
    if (!(v >= 0.0f && v <= 1.0f)) {
      mAdjusted = true;
      return;
    }
    if (mDevice->SetCaptureDeviceVolume(0.6f * v)) {
      mAdjusted = true;
      return;
    }
  }
  mFailed = true;
  AUDIO_LOG(AUDIO_LOG_PROGRESS, "level_control: Unable to adjust volume for device.");
}

void LevelControl::Close() {
  mHistory.clear();
  if (mAdjusted && mDevice && !mDevice->SetCaptureDeviceVolume(mInitialVolume))
    AUDIO_LOG(AUDIO_LOG_PROGRESS, "Could not set device volume back to initial setting.");
  mInitialized = false;
}
