// One direction of the software test device: a timer thread on the pipeline clock that, like
// a sound card, delivers (capture: an 800 Hz tone at 0.7, or a raw float file) or consumes
// (playout) 480 samples every 10 ms through the direction's ring buffer. What it produced and
// consumed is kept - at most a bounded number of the newest blocks - so that a harness can
// measure the quality of the whole chain.
//
// A capture name is opened as a raw float file only when it lies inside the folder named by
// VEKAUDIO_TEST_DEVICE_DIR; any other name plays the tone.
//
// An echo path (TestEchoPath) feeds what the playout consumes back into what the capture
// delivers, at a fixed gain: the acoustic echo of a loudspeaker into a microphone, for tests of
// the echo canceller.
#pragma once

#include <gst/gst.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plugins/audio/platform/audio/code/audioio/AudioRingbuffer.h"

enum TestHelpersType { TEST_HELPER_CAPTURE = 0, TEST_HELPER_PLAYOUT = 1 };

// The loudspeaker-to-microphone path of the test device: playout samples in, the same samples
// times `gain` out to the capture, at most 200 ms behind (older ones are dropped).
class TestEchoPath {
 public:
  explicit TestEchoPath(float gain) : mGain(gain) {}
  void Played(const float* samples, int n);
  // Adds the echo due now to `samples`.
  void AddTo(float* samples, int n);
  // The gain of VEKAUDIO_TEST_DEVICE_ECHO_DB (a level in dB, at most 0), or 0 when unset.
  static float GainFromEnvironment();
  static constexpr const char* kEchoVariable = "VEKAUDIO_TEST_DEVICE_ECHO_DB";

 private:
  std::mutex mLock;
  std::deque<float> mPending;
  float mGain;
};

// The quality figures of the playout helper's recording.
struct AudioMetrics {
  int samples_received = 0;
  uint64_t received_ns = 0;
  uint64_t first_sample_ns = 0;
  int samples_lost = 0;
  int discontinuities = 0;
  int gaps = 0;
  int total_gap_length = 0;
};

class TestHelpers {
 public:
  static constexpr const char* kFolderVariable = "VEKAUDIO_TEST_DEVICE_DIR";
  // 60 s of 10 ms blocks per direction; older blocks are dropped.
  static constexpr size_t kDefaultRecordLimit = 6000;

  TestHelpers(TestHelpersType type, AudioRingbuffer* ringbuffer);
  ~TestHelpers();
  TestHelpers(const TestHelpers&) = delete;
  TestHelpers& operator=(const TestHelpers&) = delete;

  bool Open(const char* path);
  void Close();
  void Start(bool manual);
  void Stop();
  int Read(int n);
  int WriteSine(int rate, int n);
  int WriteFileData(int n);
  int WriteSpike(int period, int n);
  int Pull(unsigned char* data, int bytes, int extra);
  int Push(unsigned char* data, int bytes, int extra);
  void SetDriverBehavior(unsigned long long periodNs, int samplesPerPeriod);
  // The quality report of a running playout helper (all zero otherwise); also logged at 500.
  AudioMetrics PrintAudioMetrics();
  // Computes the report over any recording; `period_ns` per `samples_per_period` samples.
  static AudioMetrics ComputeMetrics(const std::vector<float>& samples, uint64_t period_ns, int samples_per_period);

  void SetRecordLimit(size_t blocks) { mRecordLimit = blocks; }
  void SetEchoPath(std::shared_ptr<TestEchoPath> path) { mEcho = std::move(path); }
  std::vector<float> ReadSamples() const;     // every kept block read, in order
  std::vector<float> WrittenSamples() const;  // every kept block written, in order
  bool FileMode() const { return mFileMode; }
  bool FileHasData() const { return mFileHasData; }
  uint64_t BlocksDone() const { return mBlocksDone; }

 private:
  void Record(std::deque<std::vector<float>>& queue, std::vector<float>&& block);
  void WorkerThread();
  void Round();

  std::atomic<uint64_t> mPeriod{10000000};
  std::atomic<int> mSamplesPerPeriod{480};
  TestHelpersType mType;
  AudioRingbuffer* mRing;
  int mTonePosition = 0;
  int mSpikePosition = 0;
  mutable std::mutex mRecordLock;
  std::deque<std::vector<float>> mReadBlocks;
  std::deque<std::vector<float>> mWrittenBlocks;
  size_t mRecordLimit = kDefaultRecordLimit;
  std::atomic<bool> mRunning{false};
  bool mManual = true;
  std::thread mThread;
  GstClock* mClock = nullptr;
  GstClockID mPending = nullptr;
  std::mutex mLock;
  FILE* mFile = nullptr;
  bool mFileMode = false;
  bool mFileHasData = false;
  std::atomic<uint64_t> mBlocksDone{0};
  std::shared_ptr<TestEchoPath> mEcho;
};
