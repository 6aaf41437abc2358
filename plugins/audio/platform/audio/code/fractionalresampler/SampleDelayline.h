// A 4096-sample ring of input history for the drift resampler's 31-tap filter.
#pragma once

class SampleDelayline {
 public:
  static constexpr int kSize = 4096;
  SampleDelayline() { Reset(0); }
  // `length` zeros precede the first sample.
  void Reset(int length);
  // False (nothing stored) when the block does not fit the free part of the ring.
  bool Add(const float* in, int n);
  int SetPointer(int pointer);
  float GetNext();
  const float* Buffer() const { return mBuffer; }

 private:
  static int wrap(int i) { return ((i % kSize) + kSize) % kSize; }
  int mReadBase = 0;
  int mWritePos = 0;
  alignas(64) float mBuffer[kSize + 32];  // 32 floats of slack for unwrapped 32-tap reads
  bool mFirst = true;
  int mReadPos = 0;
  int mLastPointer = 0;
};
