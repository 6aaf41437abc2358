/*
 * Stores incoming blocks in a ring and positions reads relative to a base. SetPointer's last value
 * takes effect on the base at the next Add, so a reader must finish by pointing at the end of its
 * block.
 */
#include "plugins/audio/platform/audio/code/fractionalresampler/SampleDelayline.h"

#include <algorithm>
#include <cstring>

void SampleDelayline::Reset(int length) {
  mWritePos = wrap(length);
  mFirst = true;
  mLastPointer = 0;
  mReadBase = 0;
  mReadPos = 0;
  std::memset(mBuffer, 0, sizeof mBuffer);
}

bool SampleDelayline::Add(const float* in, int n) {
  if (n < 0 || (n > 0 && !in)) return false;
  mReadBase = wrap(mReadBase + mLastPointer);
  mLastPointer = 0;
  // Equal positions count as full, except before the first Add, when the ring is empty.
  int free = mFirst ? kSize : mReadBase - mWritePos + (mWritePos > mReadBase ? kSize : 0);
  mFirst = false;
  if (free < n - 1 || n > kSize) return false;
  // Splits a wrapping block: 480 samples at position 4000 store 96 at the end and 384 at the
  // start.
  const int first = std::min(kSize - mWritePos, n);
  std::memcpy(mBuffer + mWritePos, in, sizeof(float) * first);
  std::memcpy(mBuffer, in + first, sizeof(float) * (n - first));
  mWritePos = wrap(mWritePos + n);
  return true;
}

int SampleDelayline::SetPointer(int pointer) {
  mReadPos = wrap(mReadBase + pointer + 1);
  mLastPointer = pointer;
  return mReadPos;
}

float SampleDelayline::GetNext() {
  mReadPos = wrap(mReadPos + 1);
  return mBuffer[mReadPos];
}
