/*
 * Carries samples between a device thread and the engine through a circular byte buffer, and feeds
 * a rate estimator with the device side's progress. Configure allocates the ring, and StartWrite
 * and StartRead open its two ends; until then Write and Read return false. Read and write
 * positions are running byte counts that are reduced modulo the buffer size only when copying, so
 * their difference is the fill. mDataLock guards this state, and a reader with waiting priority
 * sleeps on it until a writer signals. A second lock carries the acknowledgement that the reader
 * has woken.
 */
#include "plugins/audio/platform/audio/code/audioio/AudioRingbuffer.h"

#include <glib.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstring>
#include <string>

#include "plugins/audio/platform/audio/code/audioio/audiolog.h"

namespace {

// h:mm:ss.nnnnnnnnn parts of a clock time, the all-ones time shown as 99:99:99.999999999.
struct TimeParts {
  unsigned h, m, s, ns;
};
// Splits nanoseconds into display units: 3661000000005 gives 1 h, 1 min, 1 s and 5 ns, shown as
// 1:01:01.000000005.
TimeParts timeParts(uint64_t t) {
  if (t == GST_CLOCK_TIME_NONE) return {99, 99, 99, 999999999};
  return {unsigned(t / 3600000000000ull), unsigned(t / 60000000000ull % 60), unsigned(t / 1000000000ull % 60),
          unsigned(t % 1000000000ull)};
}

}  // namespace

// The ring takes its own reference on the clock and releases it in the destructor. Without a
// clock, times read as 0 and no rate measurements are made; without a name, no trace file is
// written.
AudioRingbuffer::AudioRingbuffer(GstClock* clock, const char* name) {
  if (clock) mClock = GST_CLOCK(gst_object_ref(clock));
  if (name) {
    const std::string path = std::string(name) + ".txt";
    mTrace = std::fopen(path.c_str(), "w");
  }
}

AudioRingbuffer::~AudioRingbuffer() {
  {
    std::lock_guard<std::mutex> guard(mDataLock);
    // Both ends are closed and waiters notified before the clock and trace file are released.
    mWriting = false;
    mReading = false;
  }
  mDataWritten.notify_all();
  DisableMetaTag();
  if (mClock) gst_object_unref(mClock);
  if (mTrace) std::fclose(mTrace);
}

// Time since the last full Configure. The caller must already hold mDataLock.
uint64_t AudioRingbuffer::NowLocked() {
  if (!mClock) return 0;
  return gst_clock_get_time(mClock) - mStartTime;
}

uint64_t AudioRingbuffer::GetTime() {
  std::lock_guard<std::mutex> guard(mDataLock);
  return NowLocked();
}

// Returns a new reference that the caller has to release.
GstClock* AudioRingbuffer::GetClock() { return mClock ? GST_CLOCK(gst_object_ref(mClock)) : nullptr; }

void AudioRingbuffer::DebugFileWrite(const char* tag, int samples, uint64_t time) {
  if (!mTrace) return;
  // Positions are traced in samples, whereas the h field is the fill in bytes and goes negative
  // when the reader is ahead. The fallback to 1 avoids dividing by zero before the ring is
  // configured.
  const uint64_t ss = mSampleSize ? mSampleSize : 1;
  std::fprintf(mTrace, "%s,\ts: %d,\trp: %llu,\twp: %llu,\th: %d,\tt: %llu\n", tag, samples,
               (unsigned long long)(mReadPos / ss), (unsigned long long)(mWritePos / ss),
               int32_t(uint32_t(mWritePos - mReadPos)), (unsigned long long)time);
  std::fflush(mTrace);
}

bool AudioRingbuffer::Configure(unsigned rate, unsigned length_ms, unsigned headroom_ms, unsigned sample_size,
                                RingbufferType type, RingbufferPriority priority) {
  std::unique_lock<std::mutex> lock(mDataLock);
  // Identical settings keep the allocation and just reset the ring. The test for an empty buffer
  // matters because a failed allocation leaves the old settings in place, and they could match
  // without any storage behind them.
  if (mConfigured && !mBuffer.empty() && rate == mRate && length_ms == mLength && headroom_ms == mHeadroom &&
      sample_size == mSampleSize && type == mType && priority == mPriority) {
    AUDIO_LOG(AUDIO_LOG_PROGRESS, "Attempted to reconfigure ringbuffer with the same settings. Resetting the buffer..");
    // Reset takes mDataLock itself, and the mutex is not recursive, so it must be released first.
    lock.unlock();
    return Reset();
  }
  if (mTrace) {
    std::fprintf(mTrace, "Configure,\tsr: %u,\tl: %u,\thr: %u,\tss: %u,\tt: %d,\tp: %d\n", rate, length_ms, headroom_ms,
                 sample_size, int(type), int(priority));
    std::fflush(mTrace);
  }
  // Length in bytes: 48000 Hz, 1000 ms and 4-byte samples give 192000. The upper limit keeps the
  // size, and the fills computed from it, within a signed 32-bit integer.
  const uint64_t size = uint64_t(rate) * length_ms * sample_size / 1000;
  // The old storage is given up before the new is requested. If allocation fails the buffer stays
  // empty, which makes Read, Write and Reset return false.
  mBuffer.clear();
  mBuffer.shrink_to_fit();
  mBufferSize = 0;
  if (size == 0 || size > 0x7fffffffull || sample_size == 0) {
    AUDIO_LOG(AUDIO_LOG_OPEN, "Ringbuffer allocation failed!");
    return false;
  }
  try {
    mBuffer.assign(size_t(size), 0);
  } catch (const std::bad_alloc&) {
    AUDIO_LOG(AUDIO_LOG_OPEN, "Ringbuffer allocation failed!");
    return false;
  }
  mBufferSize = uint32_t(size);
  mRate = rate;
  mLength = length_ms;
  mHeadroom = headroom_ms;
  mSampleSize = sample_size;
  mType = type;
  mPriority = priority;
  mChannels = 1;
  mRateManager.Configure(rate);
  mStartTime = mClock ? gst_clock_get_time(mClock) : 0;
  lock.unlock();
  Reset();
  mConfigured = true;
  return true;
}

// Clears the audio, rewinds both positions and applies the configured headroom again. Whether the
// ends are started, the total of lost bytes and the rate manager are left as they are. Returns
// false when there is no buffer.
bool AudioRingbuffer::Reset() {
  AUDIO_LOG(AUDIO_LOG_PROGRESS, "[%s] AudioRingbuffer::Reset()\n", Tag());
  std::lock_guard<std::mutex> guard(mDataLock);
  if (mBuffer.empty()) return false;
  std::fill(mBuffer.begin(), mBuffer.end(), 0);
  mReadPos = mWritePos = 0;
  mReadCount = mWriteCount = 0;
  SetHeadroomLocked(float(mHeadroom));
  return true;
}

void AudioRingbuffer::SetHeadroom(float ms) {
  std::lock_guard<std::mutex> guard(mDataLock);
  SetHeadroomLocked(ms);
}

void AudioRingbuffer::SetHeadroomLocked(float ms) {
  assert(ms >= 0);
  // The negated comparison also rejects NaN, and it still holds in builds where assert is
  // disabled.
  if (mBuffer.empty() || !(ms >= 0)) return;
  const int64_t frames = int64_t(float(mRate) * ms / 1000.0);
  // Never more than the ring holds: a larger headroom would lap the reader.
  const uint32_t hb = uint32_t(std::min<int64_t>(frames * mSampleSize * mChannels, mBufferSize));
  const uint64_t div = uint64_t(mSampleSize ? mSampleSize : 1) * (mChannels ? mChannels : 1);
  // A capture ring places the reader hb bytes behind the writer. If fewer bytes than that have
  // been written, the subtraction would wrap around, so the writer is moved ahead of the reader
  // instead, as for playout. After a reset with 10 ms at 48 kHz and mono floats, hb is 480 * 4 =
  // 1920, so the writer starts at 1920 and the reader gets 10 ms of zeros first.
  if (mType == RINGBUFFER_CAPTURE && hb <= mWritePos) {
    const uint64_t old = mReadPos;
    mReadPos = mWritePos - hb;
    AUDIO_LOG(AUDIO_LOG_PROGRESS,
              "[%s] AudioRingbuffer::SetHeadroom - requested headroom = %.2fms, wptr = %llu, moved rptr %llu to %llu "
              "(wptr-%d), sample rate = %dHz, sample size = %d, channels = %d",
              Tag(), ms, (unsigned long long)(mWritePos / div), (unsigned long long)(old / div),
              (unsigned long long)(mReadPos / div), int(hb / div), int(mRate), int(mSampleSize), int(mChannels));
  } else {
    const uint64_t old = mWritePos;
    mWritePos = mReadPos + hb;
    AUDIO_LOG(AUDIO_LOG_PROGRESS,
              "[%s] AudioRingbuffer::SetHeadroom - requested headroom = %.2fms, rptr = %llu, moved wptr %llu to %llu "
              "(rptr+%d), sample rate = %dHz, sample size = %d, channels = %d",
              Tag(), ms, (unsigned long long)(mReadPos / div), (unsigned long long)(old / div),
              (unsigned long long)(mWritePos / div), int(hb / div), int(mRate), int(mSampleSize), int(mChannels));
  }
  // Both recorded fills are set so that headroom queries show the new value before the next read
  // or write.
  mCaptureFill = mPlayoutFill = int32_t(hb);
  DebugFileWrite("Head", 0, NowLocked());
}

int AudioRingbuffer::GetHeadroomBytes() {
  std::lock_guard<std::mutex> guard(mDataLock);
  return mType == RINGBUFFER_CAPTURE ? mCaptureFill : mPlayoutFill;
}

float AudioRingbuffer::GetHeadroom() {
  std::lock_guard<std::mutex> guard(mDataLock);
  // Each direction reports its low point: for capture the fill just after a read, for playout the
  // fill just before a write. At 48 kHz with mono floats a millisecond is 48 * 4 = 192 bytes, so a
  // fill of 1920 gives 10 ms. An unconfigured ring yields 0.
  const int32_t fill = mType == RINGBUFFER_CAPTURE ? mCaptureFill : mPlayoutFill;
  const uint32_t perMs = (mRate / 1000) * mSampleSize * mChannels;
  return perMs ? float(fill) / float(perMs) : 0.0f;
}

// The result is in bytes and is negative when the reader has passed the writer.
int AudioRingbuffer::GetAvailableData() { return int(uint32_t(mWritePos - mReadPos)); }

// Shortfalls are collected in bytes by ReadImpl and turned into whole frames here.
int AudioRingbuffer::GetTotalSamplesLost() {
  const uint32_t div = mSampleSize * mChannels;
  return div ? int(mLostBytes / div) : 0;
}

void AudioRingbuffer::StartWrite() {
  std::lock_guard<std::mutex> guard(mDataLock);
  mWriting = true;
}

void AudioRingbuffer::StartRead() {
  std::lock_guard<std::mutex> guard(mDataLock);
  mReading = true;
}

void AudioRingbuffer::StopWrite() {
  {
    std::lock_guard<std::mutex> guard(mDataLock);
    mWriting = false;
  }
  // A reader blocked in ReadImpl also tests mWriting, so this wakes it to finish with whatever
  // data is there instead of waiting out its timeout.
  mDataWritten.notify_all();
}

void AudioRingbuffer::StopRead() {
  {
    std::lock_guard<std::mutex> guard(mDataLock);
    mReading = false;
  }
  // Only a ring with waiting priority can have a reader asleep on this condition.
  if (mPriority == RINGBUFFER_PRIORITY_WAIT) mDataWritten.notify_all();
}

void AudioRingbuffer::SetRateEstimationActive(bool active) {
  std::lock_guard<std::mutex> guard(mDataLock);
  mRateEstimationActive = active;
}

bool AudioRingbuffer::GetRateCoeffs(double* period, double* offset) {
  {
    std::lock_guard<std::mutex> guard(mDataLock);
    if (!mConfigured || !mRateEstimationActive) return false;
  }
  // The lock covers the flag test only; the calculation runs after it has been released. The
  // outputs are left untouched when estimation is off or the ring is unconfigured.
  return mRateManager.CalculateRateCoeffs(period, offset);
}

// Headroom and tag sizes depend on the channel count, so a change resets the ring. The allocation
// keeps its size, which means more channels hold less time. Zero and the current count are
// ignored.
void AudioRingbuffer::SetChannels(unsigned n) {
  if (n == 0 || n == mChannels) return;
  {
    std::lock_guard<std::mutex> guard(mDataLock);
    mChannels = n;
  }
  Reset();
}

void AudioRingbuffer::EnableMetaTag(int tag_samples, int data_samples) {
  // A new tag layout invalidates the positions of tags already in the ring, so the contents are
  // dropped. DisableMetaTag zeroes both sizes and must therefore run before the new ones are
  // stored.
  if (tag_samples != mTagSamples || data_samples != mTagDataSamples) {
    DisableMetaTag();
    mTagSamples = tag_samples;
    mTagDataSamples = data_samples;
    Reset();
  }
  mTagging = true;
}

void AudioRingbuffer::DisableMetaTag() {
  mTagging = false;
  mTagSamples = mTagDataSamples = 0;
  mLastTag.clear();
  mTagsRead = 0;
}

// Hands out a copy made with GLib that the caller frees with g_free. The stored tag is not
// consumed, so repeated calls return it again until a read finds another.
bool AudioRingbuffer::GetLastTag(unsigned char** out, int* bytes) {
  if (mLastTag.empty() || !out || !bytes) return false;
  *out = static_cast<unsigned char*>(g_memdup2(mLastTag.data(), mLastTag.size()));
  *bytes = int(mLastTag.size());
  return true;
}

bool AudioRingbuffer::isReadWaitingForData() {
  std::lock_guard<std::mutex> guard(mDataLock);
  return mReaderWaiting;
}

// Converts a byte position to a sample count for the estimator; without a clock there is no time
// to pair it with.
void AudioRingbuffer::AddMeasurement(ClockrateManager* m, uint64_t bytes, uint64_t time) {
  if (mClock && m && mSampleSize) m->AddMeasurement(int(bytes / mSampleSize), time);
}

void AudioRingbuffer::AddReadMeasurement(int samples) {
  std::lock_guard<std::mutex> guard(mDataLock);
  if (!mConfigured) return;
  const uint64_t t = NowLocked();
  // Only the device side is measured, since its pace shows the hardware clock: reads for playout,
  // writes for capture. Tag bytes passed so far are subtracted because they are not audio. A mono
  // float position of 1920 bytes without tags counts as 480 samples.
  if (mType == RINGBUFFER_PLAYOUT && mRateEstimationActive && mClock) {
    const uint64_t tagBytes = mTagging ? uint64_t(mTagsRead) * mTagSamples * mSampleSize : 0;
    AddMeasurement(&mRateManager, mReadPos / mChannels - tagBytes, t);
  }
  DebugFileWrite("R", samples, t);
}

void AudioRingbuffer::AddWriteMeasurement(int samples) {
  std::lock_guard<std::mutex> guard(mDataLock);
  if (!mConfigured) return;
  const uint64_t t = NowLocked();
  if (mType == RINGBUFFER_CAPTURE && mRateEstimationActive && mClock) {
    const uint64_t tagBytes = mTagging ? mWriteCount * mTagSamples * mSampleSize : 0;
    AddMeasurement(&mRateManager, mWritePos / mChannels - tagBytes, t);
  }
  DebugFileWrite("W", samples, t);
}

bool AudioRingbuffer::Write(const unsigned char* data, int bytes) { return WriteImpl(data, bytes, 0); }
bool AudioRingbuffer::Write(const unsigned char* data, int bytes, int frame_bytes) {
  return WriteImpl(data, bytes, frame_bytes);
}
bool AudioRingbuffer::Read(unsigned char* data, int bytes) { return ReadImpl(data, bytes, 0); }
bool AudioRingbuffer::Read(unsigned char* data, int bytes, int frame_bytes) { return ReadImpl(data, bytes, frame_bytes); }

void AudioRingbuffer::CopyIn(const unsigned char* data, uint32_t n, int frame_bytes) {
  // Expects at most one buffer length of data, as checked by WriteImpl, so a packed copy wraps at
  // most once. With a 1000-byte ring, offset 900 and 200 bytes, 100 go to the end and 100 to the
  // start.
  uint32_t off = uint32_t(mWritePos % mBufferSize);
  if (frame_bytes <= 0) {
    const uint32_t bytes = n * mSampleSize;
    const uint32_t first = std::min(bytes, mBufferSize - off);
    std::memcpy(&mBuffer[off], data, first);
    std::memcpy(&mBuffer[0], data + first, bytes - first);
    return;
  }
  // With a frame size given, the source is interleaved and only the first sample of each frame is
  // stored.
  for (uint32_t i = 0; i < n; ++i) {
    std::memcpy(&mBuffer[off], data + size_t(i) * frame_bytes, mSampleSize);
    off += mSampleSize;
    if (off >= mBufferSize) off = 0;
  }
}

void AudioRingbuffer::CopyOut(unsigned char* data, uint32_t bytes) {
  const uint32_t off = uint32_t(mReadPos % mBufferSize);
  const uint32_t first = std::min(bytes, mBufferSize - off);
  std::memcpy(data, &mBuffer[off], first);
  // Bytes are zeroed once read, so a reader that runs past the writer gets silence there and not
  // the previous lap's audio.
  std::memset(&mBuffer[off], 0, first);
  std::memcpy(data + first, &mBuffer[0], bytes - first);
  std::memset(&mBuffer[0], 0, bytes - first);
}

bool AudioRingbuffer::WriteImpl(const unsigned char* data, int bytes, int frame_bytes) {
  std::unique_lock<std::mutex> lock(mDataLock);
  if (!mWriting || mBuffer.empty() || !data || bytes < 0) return false;
  if (frame_bytes > 0 && uint32_t(frame_bytes) < mSampleSize) return false;
  // A count of bytes is turned into whole samples, or whole frames when a frame size is given, and
  // any remainder is ignored. For 8-byte frames and 4-byte samples, 1920 bytes in are 240 frames,
  // of which 960 bytes reach the ring.
  const uint32_t n = uint32_t(bytes) / (frame_bytes > 0 ? uint32_t(frame_bytes) : mSampleSize);
  const uint32_t moved = n * mSampleSize;
  if (moved > mBufferSize) return false;
  const uint64_t t = NowLocked();
  if (mType == RINGBUFFER_CAPTURE && mRateEstimationActive && mClock) {
    // The measurement uses the position before this block is added, paired with the time of
    // arrival.
    const uint64_t tagBytes = mTagging ? mWriteCount * mTagSamples * mSampleSize : 0;
    AddMeasurement(&mRateManager, mWritePos / mChannels - tagBytes, t);
  }
  DebugFileWrite("W", int(n), t);
  CopyIn(data, n, frame_bytes);
  // Recorded before the position advances, so it is the lowest fill the reader left since the last
  // write.
  mPlayoutFill = int32_t(mWritePos - mReadPos);
  mWritePos += moved;
  ++mWriteCount;
  if (mReaderWaiting) {
    {
      std::lock_guard<std::mutex> handover(mHandoverLock);
      // The flag must be cleared before the reader is notified, or an acknowledgement from an
      // earlier round would end the wait below at once. The reader cannot set it too early,
      // because it needs mDataLock to wake and this thread still holds it.
      mAcknowledgement = false;
    }
    mDataWritten.notify_all();
    // The reader can only return from its wait by taking mDataLock again, so holding it here would
    // stall both sides until the timeout.
    lock.unlock();
    {
      std::unique_lock<std::mutex> handover(mHandoverLock);
      // Bounded: a reader that left meanwhile must not hold up the device thread.
      mAcknowledged.wait_for(handover, std::chrono::seconds(1), [this] { return mAcknowledgement; });
    }
  }
  return true;
}

bool AudioRingbuffer::ReadImpl(unsigned char* data, int bytes, int frame_bytes) {
  std::unique_lock<std::mutex> lock(mDataLock);
  if (!mReading || mBuffer.empty() || !data || bytes < 0) return false;
  if (frame_bytes > 0 && uint32_t(frame_bytes) < mSampleSize) return false;
  const uint32_t n = uint32_t(bytes) / (frame_bytes > 0 ? uint32_t(frame_bytes) : mSampleSize);
  const uint32_t want = n * mSampleSize;
  const uint32_t tagBytesPerPeriod = mTagging ? uint32_t(mTagSamples) * mSampleSize * mChannels : 0;
  // A tag may have to be read along with the samples, so both together must fit in one lap of the
  // ring.
  if (want + tagBytesPerPeriod > mBufferSize) return false;
  const uint64_t t = NowLocked();
  if (mType == RINGBUFFER_PLAYOUT && mRateEstimationActive && mClock) {
    const uint64_t tagBytes = mTagging ? uint64_t(mTagsRead) * mTagSamples * mSampleSize : 0;
    AddMeasurement(&mRateManager, mReadPos / mChannels - tagBytes, t);
  }
  DebugFileWrite("R", int(n), t);

  if (mPriority == RINGBUFFER_PRIORITY_WAIT) {
    // The signed comparison treats a reader that is ahead of the writer as short of data. Each
    // write wakes the loop, which goes back to sleep if the fill is still too small; a stopped
    // writer ends it, and the read continues with what there is.
    while (int32_t(uint32_t(mWritePos - mReadPos)) < int32_t(want) && mWriting) {
      mReaderWaiting = true;
      const uint64_t began = mClock ? gst_clock_get_time(mClock) : 0;
      const bool signalled = mDataWritten.wait_for(lock, std::chrono::seconds(1)) == std::cv_status::no_timeout;
      {
        // The acknowledgement is given after every wake-up, even when more data is needed, so the
        // writer is released after each block.
        std::lock_guard<std::mutex> handover(mHandoverLock);
        mAcknowledgement = true;
      }
      mAcknowledged.notify_all();
      const uint64_t waited = mClock ? gst_clock_get_time(mClock) - began : 0;
      if (waited > 10000000ull) {
        const TimeParts p = timeParts(waited);
        AUDIO_LOG(AUDIO_LOG_PROGRESS,
                  "[%s] AudioRingbuffer::Read() - waited %u:%02u:%02u.%09u for data to be written before proceeding "
                  "(rp = %llu).",
                  Tag(), p.h, p.m, p.s, p.ns, (unsigned long long)(mReadPos / mSampleSize));
      }
      if (!signalled) {
        // On a timeout the read gives up without copying, moving the position or counting lost
        // bytes.
        mReaderWaiting = false;
        lock.unlock();
        AUDIO_LOG(AUDIO_LOG_OPEN, "[%s] AudioRingbuffer::Read - returning due to timeout.", Tag());
        return false;
      }
      if (!mReading) break;
    }
    mReaderWaiting = false;
  }

  const int64_t available = int64_t(mWritePos) - int64_t(mReadPos);
  // With 1920 bytes wanted and 1200 available, 720 count as lost. A negative fill is treated as 0,
  // so one read adds no more than its own size.
  const int64_t missing = int64_t(want) - std::max<int64_t>(available, 0);
  if (missing > 0) mLostBytes += uint32_t(missing);

  // A position tag inside this read is split out of the samples.
  int64_t tagAt = -1;
  if (mTagging && tagBytesPerPeriod > 0) {
    // Tags sit at period starts, located by counting whole periods back from the write position.
    // With 480 data and 16 tag samples of mono float, a period is 1920 + 64 = 1984 bytes; 5000
    // available bytes hold two periods, so the next tag starts 5000 - 3968 = 1032 bytes into the
    // read. Limiting k to the number of writes keeps headroom zeros from being taken for tagged
    // periods.
    const int64_t period = int64_t(mTagDataSamples) * mSampleSize * mChannels + tagBytesPerPeriod;
    const int64_t k = available / period;
    if (k > 0 && uint64_t(k) <= mWriteCount) {
      const int64_t h = available - k * period;
      if (h < int64_t(want)) tagAt = h;
    }
  }

  std::vector<unsigned char> scratch;
  unsigned char* dest = data;
  const bool expand = frame_bytes > 0 && uint32_t(frame_bytes) != mSampleSize;
  uint32_t take = want;
  // The tag's bytes are read in addition, so the caller still receives the full amount of audio.
  // That no longer fits the caller's buffer, hence the scratch copy.
  if (tagAt >= 0) take += tagBytesPerPeriod;
  if (tagAt >= 0 || expand) {
    scratch.resize(take);
    dest = scratch.data();
  }
  CopyOut(dest, take);
  // The position moves by the full amount even when data was missing, so the fill can become
  // negative.
  mReadPos += take;
  ++mReadCount;
  // Taken after the position has moved, which gives the low point that capture headroom reports.
  mCaptureFill = int32_t(mWritePos - mReadPos);

  if (tagAt >= 0) {
    // The tag is saved before it is cut out, which closes the gap between the samples on either
    // side. Counting it lets the playout measurements leave its bytes out.
    mLastTag.assign(scratch.begin() + tagAt, scratch.begin() + tagAt + tagBytesPerPeriod);
    scratch.erase(scratch.begin() + tagAt, scratch.begin() + tagAt + tagBytesPerPeriod);
    ++mTagsRead;
    if (!expand) std::memcpy(data, scratch.data(), want);
  }
  if (expand) {
    // Each stored sample is repeated across its output frame: with 8-byte frames and 4-byte
    // samples there are two slots, so mono becomes two equal channels.
    const uint32_t slots = uint32_t(frame_bytes) / mSampleSize;
    for (uint32_t i = 0; i < n; ++i)
      for (uint32_t s = 0; s < slots; ++s)
        std::memcpy(data + size_t(i) * frame_bytes + size_t(s) * mSampleSize, &scratch[size_t(i) * mSampleSize],
                    mSampleSize);
  }
  return true;
}
