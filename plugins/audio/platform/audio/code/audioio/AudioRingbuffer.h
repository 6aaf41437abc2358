// The byte ring between a sound device's own thread and the audio engine's thread.
//
// One per direction: capture (type 1) is written by the device and read by the engine,
// playout (type 0) the other way round. Besides carrying bytes it keeps the headroom (the
// distance between writer and reader) where SetHeadroom puts it, never refuses a write and
// never fails a read for lack of data (zeros stand in, counted as lost), lets a priority-1
// reader wait up to 1 s for the device, and feeds the device side's sample positions and
// clock times to its ClockrateManager. It can carry a small position tag inside the stream.
//
// A ring buffer without storage (never configured, or its allocation failed) refuses every
// read, write, reset and headroom change. No single read or write may move more than the ring
// holds; such calls are refused.
//
// Lock order: data lock, then the clock-rate manager's lock.
#pragma once

#include <gst/gst.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

#include "plugins/audio/platform/audio/code/audioio/ClockrateManager.h"

enum RingbufferType { RINGBUFFER_PLAYOUT = 0, RINGBUFFER_CAPTURE = 1 };
enum RingbufferPriority { RINGBUFFER_PRIORITY_NONE = 0, RINGBUFFER_PRIORITY_WAIT = 1 };

class AudioRingbuffer {
 public:
  // `name` (may be null) names the trace file: name + ".txt".
  AudioRingbuffer(GstClock* clock, const char* name);
  ~AudioRingbuffer();
  AudioRingbuffer(const AudioRingbuffer&) = delete;
  AudioRingbuffer& operator=(const AudioRingbuffer&) = delete;

  // False only when the buffer cannot be allocated (the ring then has no storage).
  bool Configure(unsigned rate, unsigned length_ms, unsigned headroom_ms, unsigned sample_size,
                 RingbufferType type, RingbufferPriority priority);
  bool Write(const unsigned char* data, int bytes);
  bool Write(const unsigned char* data, int bytes, int frame_bytes);
  bool Read(unsigned char* data, int bytes);
  bool Read(unsigned char* data, int bytes, int frame_bytes);
  bool Reset();
  void SetHeadroom(float ms);
  float GetHeadroom();
  int GetHeadroomBytes();
  int GetAvailableData();
  int GetTotalSamplesLost();
  void StartWrite();
  void StartRead();
  void StopWrite();
  void StopRead();
  // Under the data lock: the device threads read the flag in every read and write.
  void SetRateEstimationActive(bool active);
  bool GetRateCoeffs(double* period, double* offset);
  unsigned GetChannels() const { return mChannels; }
  void SetChannels(unsigned n);
  void EnableMetaTag(int tag_samples, int data_samples);
  void DisableMetaTag();
  // A fresh copy (free with g_free) of the last tag split out by a read.
  bool GetLastTag(unsigned char** out, int* bytes);
  bool isReadWaitingForData();
  GstClock* GetClock();  // one more reference for the caller, or null
  uint64_t GetTime();
  void AddReadMeasurement(int samples);
  void AddWriteMeasurement(int samples);
  void AddMeasurement(ClockrateManager* m, uint64_t bytes, uint64_t time);
  void DebugFileWrite(const char* tag, int samples, uint64_t time);

  uint32_t BufferSize() const { return mBufferSize; }

 private:
  const char* Tag() const { return mType == RINGBUFFER_PLAYOUT ? "PLAYOUT" : "CAPTURE"; }
  uint64_t NowLocked();
  void SetHeadroomLocked(float ms);
  bool WriteImpl(const unsigned char* data, int bytes, int frame_bytes);
  bool ReadImpl(unsigned char* data, int bytes, int frame_bytes);
  void CopyIn(const unsigned char* data, uint32_t bytes, int frame_bytes);
  void CopyOut(unsigned char* data, uint32_t bytes);

  ClockrateManager mRateManager;
  GstClock* mClock = nullptr;
  FILE* mTrace = nullptr;
  std::mutex mDataLock;
  std::condition_variable mDataWritten;
  std::mutex mHandoverLock;
  std::condition_variable mAcknowledged;
  bool mAcknowledgement = false;
  bool mReaderWaiting = false;
  uint64_t mStartTime = 0;
  std::vector<unsigned char> mBuffer;
  uint32_t mBufferSize = 0;
  uint32_t mRate = 0;
  uint32_t mLength = 0;
  uint32_t mHeadroom = 0;
  uint32_t mSampleSize = 0;
  RingbufferPriority mPriority = RINGBUFFER_PRIORITY_NONE;
  RingbufferType mType = RINGBUFFER_PLAYOUT;
  uint32_t mChannels = 0;
  int mTagDataSamples = 0;
  int mTagSamples = 0;
  bool mTagging = false;
  std::vector<unsigned char> mLastTag;
  int mTagsRead = 0;
  uint64_t mReadPos = 0;
  uint64_t mWritePos = 0;
  int32_t mCaptureFill = 0;
  int32_t mPlayoutFill = 0;
  uint32_t mLostBytes = 0;
  uint64_t mReadCount = 0;
  uint64_t mWriteCount = 0;
  bool mReading = false;
  bool mWriting = false;
  bool mRateEstimationActive = true;
  bool mConfigured = false;
};
