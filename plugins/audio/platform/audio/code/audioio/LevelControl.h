// Protects capture against a microphone set too loud: the first time the smoothed peak of
// the block levels (mean absolute value) exceeds 0.25 it lowers the device's input volume to
// 60 %, once per Init; Close puts the volume back. Engine thread only.
#pragma once

#include <vector>

class DeviceInterface;

class LevelControl {
 public:
  void Init(DeviceInterface* di);
  bool IsInitialized() const { return mInitialized; }
  void Process(const float* block, int n);
  void Close();
  static float AbsAvg(const float* block, int n);
  static void AddNewObservation(float level, float* history, int length);
  void AnalyseLevels(float* peak, float* mean) const;
  bool Adjusted() const { return mAdjusted; }
  float SmoothedPeak() const { return mSmoothedPeak; }

 private:
  DeviceInterface* mDevice = nullptr;
  std::vector<float> mHistory;
  bool mInitialized = false;
  bool mAdjusted = false;
  bool mFailed = false;
  float mLastLevel = 0;
  int mObservations = 0;
  int mHistoryLength = 50;
  float mSmoothedPeak = 0;
  float mInitialVolume = 0.5f;
};
