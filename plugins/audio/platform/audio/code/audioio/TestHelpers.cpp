/*
 * Simulates one direction of a sound card: a worker thread waits on the pipeline clock and calls
 * Round once per period, which reads from or writes to the ring buffer. Every block moved this way
 * is also recorded under its own lock, and ComputeMetrics later scans such a recording for jumps
 * and flat stretches. Open chooses between file and tone, Start launches the worker, and Stop must
 * join it before Close releases the file. A shared echo path carries playout samples to the
 * capture helper's thread.
 */
#include "plugins/audio/platform/audio/code/audioio/TestHelpers.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "plugins/audio/platform/audio/code/audioio/audiolog.h"

namespace {

// The path of a capture file, when `name` lies inside the configured test folder.
std::string allowedCapturePath(const char* name) {
  const char* folder = std::getenv(TestHelpers::kFolderVariable);
  if (!folder || !*folder || !name || !*name) return std::string();
  char root[PATH_MAX], file[PATH_MAX];
  // Resolving links and dot segments in both paths lets the prefix test below compare real
  // locations.
  if (!realpath(folder, root)) return std::string();
  const std::string candidate = name[0] == '/' ? std::string(name) : std::string(root) + "/" + name;
  if (!realpath(candidate.c_str(), file)) return std::string();
  // The trailing slash keeps a sibling out: with root /data/test, the file /data/test2/a does not
  // match.
  const std::string prefix = std::string(root) + "/";
  if (std::strncmp(file, prefix.c_str(), prefix.size()) != 0) return std::string();
  return file;
}

}  // namespace

void TestEchoPath::Played(const float* samples, int n) {
  std::lock_guard<std::mutex> guard(mLock);
  // The queue is cut to its newest 9600 samples, which is 200 ms at 48 kHz.
  mPending.insert(mPending.end(), samples, samples + n);
  while (mPending.size() > 9600) mPending.pop_front();
}

void TestEchoPath::AddTo(float* samples, int n) {
  std::lock_guard<std::mutex> guard(mLock);
  // When the queue runs dry, the remaining samples stay as they were, without echo.
  for (int k = 0; k < n && !mPending.empty(); ++k) {
    samples[k] += mGain * mPending.front();
    mPending.pop_front();
  }
}

float TestEchoPath::GainFromEnvironment() {
  const char* text = std::getenv(kEchoVariable);
  if (!text || !*text) return 0.0f;
  char* end = nullptr;
  const double db = std::strtod(text, &end);
  // Text without a leading number and levels above 0 dB both give gain 0, which means no echo. A
  // level of -6 gives about 0.501.
  if (end == text || db > 0.0) return 0.0f;
  return float(std::pow(10.0, db / 20.0));
}

TestHelpers::TestHelpers(TestHelpersType type, AudioRingbuffer* ringbuffer) : mType(type), mRing(ringbuffer) {
  mClock = ringbuffer ? ringbuffer->GetClock() : nullptr;
}

TestHelpers::~TestHelpers() {
  // The worker uses the file, the ring and the clock, so it has to be joined before any of them is
  // released.
  Stop();
  Close();
  if (mClock) gst_object_unref(mClock);
}

bool TestHelpers::Open(const char* path) {
  {
    std::lock_guard<std::mutex> guard(mRecordLock);
    mReadBlocks.clear();
    mWrittenBlocks.clear();
  }
  mTonePosition = mSpikePosition = 0;
  mFileMode = mFileHasData = false;
  if (mFile) {
    std::fclose(mFile);
    mFile = nullptr;
  }
  if (mType == TEST_HELPER_CAPTURE) {
    const std::string file = allowedCapturePath(path);
    if (!file.empty()) mFile = std::fopen(file.c_str(), "rb");
    if (mFile) {
      mFileMode = mFileHasData = true;
      AUDIO_LOG(AUDIO_LOG_PROGRESS, "TestHelpers::Open: capture plays %s", file.c_str());
    }
  }
  return true;
}

void TestHelpers::Close() {
  // What the test loudspeaker heard, once per run: the quality report goes to the audio log.
  if (mType == TEST_HELPER_PLAYOUT && !mManual && GetLogLevel() >= AUDIO_LOG_PROGRESS && !ReadSamples().empty())
    PrintAudioMetrics();
  {
    std::lock_guard<std::mutex> guard(mRecordLock);
    mReadBlocks.clear();
    mWrittenBlocks.clear();
  }
  if (mFile) {
    std::fclose(mFile);
    mFile = nullptr;
  }
}

void TestHelpers::Start(bool manual) {
  // Joins an earlier worker first; assigning to a std::thread that is still joinable would
  // terminate the program.
  Stop();
  mManual = manual;
  // Start restores the default timing, so SetDriverBehavior has to be called after it to have an
  // effect.
  mPeriod = 10000000;
  mSamplesPerPeriod = 480;
  mRunning = true;
  if (!manual && mClock) mThread = std::thread(&TestHelpers::WorkerThread, this);
}

void TestHelpers::Stop() {
  // Cleared before the lock is taken: either the worker has already published its wait, which is
  // cancelled below, or it sees the flag afterwards and skips the wait.
  mRunning = false;
  if (mThread.joinable()) {
    {
      std::lock_guard<std::mutex> guard(mLock);
      if (mPending) gst_clock_id_unschedule(mPending);
    }
    mThread.join();
  }
}

void TestHelpers::Record(std::deque<std::vector<float>>& queue, std::vector<float>&& block) {
  std::lock_guard<std::mutex> guard(mRecordLock);
  queue.push_back(std::move(block));
  while (queue.size() > mRecordLimit) queue.pop_front();
}

int TestHelpers::Read(int n) {
  // Starts as silence, so samples the ring does not fill are recorded as zeros. Sizes passed to
  // the ring are in bytes, four per float.
  std::vector<float> block(size_t(std::max(n, 0)), 0.0f);
  const int ok = mRing->Read(reinterpret_cast<unsigned char*>(block.data()), n * 4);
  if (mEcho) mEcho->Played(block.data(), n);
  Record(mReadBlocks, std::move(block));
  return ok;
}

int TestHelpers::WriteSine(int rate, int n) {
  std::vector<float> block(size_t(std::max(n, 0)));
  for (int k = 0; k < n; ++k)
    block[k] = float(0.7 * std::sin(2.0 * M_PI * 800.0 * double(mTonePosition + k) / double(rate)));
  // Carrying the position over keeps the phase continuous between blocks; at 48 kHz one cycle of
  // the tone takes 60 samples.
  mTonePosition += n;
  if (mEcho) mEcho->AddTo(block.data(), n);
  const int ok = mRing->Write(reinterpret_cast<const unsigned char*>(block.data()), n * 4);
  Record(mWrittenBlocks, std::move(block));
  return ok;
}

int TestHelpers::WriteFileData(int n) {
  if (!mFile) return 0;
  std::vector<float> block(size_t(std::max(n, 0)), 0.0f);
  const size_t got = std::fread(block.data(), sizeof(float), block.size(), mFile);
  // A short read leaves the zeros at the end of the block, and later calls go on writing silence
  // at the same pace.
  if (got < block.size()) mFileHasData = false;
  if (mEcho) mEcho->AddTo(block.data(), n);
  const int ok = mRing->Write(reinterpret_cast<const unsigned char*>(block.data()), n * 4);
  Record(mWrittenBlocks, std::move(block));
  return ok;
}

int TestHelpers::WriteSpike(int period, int n) {
  std::vector<float> block(size_t(std::max(n, 0)), 0.0f);
  // The position runs across blocks, so spikes keep their spacing whatever the block size. A
  // period of 0 or less gives silence.
  for (int k = 0; k < n; ++k) block[k] = period > 0 && (mSpikePosition + k) % period == 0 ? 1.0f : 0.0f;
  mSpikePosition += n;
  const int ok = mRing->Write(reinterpret_cast<const unsigned char*>(block.data()), n * 4);
  Record(mWrittenBlocks, std::move(block));
  return ok;
}

int TestHelpers::Pull(unsigned char* data, int bytes, int extra) { return mRing->Read(data, bytes, extra); }
int TestHelpers::Push(unsigned char* data, int bytes, int extra) { return mRing->Write(data, bytes, extra); }

void TestHelpers::SetDriverBehavior(unsigned long long periodNs, int samplesPerPeriod) {
  mPeriod = periodNs;
  mSamplesPerPeriod = samplesPerPeriod;
}

void TestHelpers::Round() {
  const int n = mSamplesPerPeriod;
  if (mType == TEST_HELPER_PLAYOUT) {
    Read(n);
  } else if (mFileMode) {
    WriteFileData(n);
  } else {
    WriteSine(48000, n);
  }
  ++mBlocksDone;
}

void TestHelpers::WorkerThread() {
  // The offsets of 1 and 2 ns put playout ahead of capture when both read the same start time.
  GstClockTime t = gst_clock_get_time(mClock) + (mType == TEST_HELPER_PLAYOUT ? 1 : 2);
  while (mRunning) {
    GstClockID id;
    {
      std::lock_guard<std::mutex> guard(mLock);
      id = mPending = gst_clock_new_single_shot_id(mClock, t);
    }
    if (mRunning) gst_clock_id_wait(id, nullptr);
    {
      std::lock_guard<std::mutex> guard(mLock);
      // Released under the lock that Stop uses, so Stop cannot cancel an id that has already been
      // freed.
      gst_clock_id_unref(id);
      mPending = nullptr;
    }
    if (!mRunning) break;
    Round();
    // Counts from the previous due time, not from now, so delays do not add up; a late worker runs
    // its overdue rounds back to back.
    t += mPeriod;
  }
}

std::vector<float> TestHelpers::ReadSamples() const {
  std::lock_guard<std::mutex> guard(mRecordLock);
  std::vector<float> all;
  for (const auto& b : mReadBlocks) all.insert(all.end(), b.begin(), b.end());
  return all;
}

std::vector<float> TestHelpers::WrittenSamples() const {
  std::lock_guard<std::mutex> guard(mRecordLock);
  std::vector<float> all;
  for (const auto& b : mWrittenBlocks) all.insert(all.end(), b.begin(), b.end());
  return all;
}

AudioMetrics TestHelpers::ComputeMetrics(const std::vector<float>& x, uint64_t period_ns, int samples_per_period) {
  AudioMetrics m;
  m.samples_received = int(x.size());
  // Stays 0 when no sample exceeds 0.01 in size, so silence is scanned from the start.
  size_t first = 0;
  for (size_t i = 0; i < x.size(); ++i)
    if (x[i] > 0.01f || x[i] < -0.01f) {
      first = i;
      break;
    }
  // With 480 samples per 10 ms, a first index of 960 gives 20 ms.
  m.first_sample_ns = samples_per_period > 0 ? gst_util_uint64_scale(first, period_ns, uint64_t(samples_per_period)) : 0;
  m.received_ns = uint64_t(x.size()) * 1000000000ull / 48000;
  int run = 0;
  for (size_t k = first; k + 1 < x.size(); ++k) {
    const float s = std::fabs(x[k + 1] - x[k]);
    // The 800 Hz tone at 0.7 moves by at most about 0.073 per sample at 48 kHz, so an unbroken
    // tone stays below this limit.
    if (double(s) > 0.13902285203392709) ++m.discontinuities;
    if (s == 0.0f) {
      ++run;
    } else if (run >= 1) {
      ++m.gaps;
      // A run counts equal neighbouring pairs, so four equal samples make a run of 3 and add 4. A
      // run is counted only once a different sample follows it.
      m.total_gap_length += run + 1;
      run = 0;
    }
  }
  return m;
}

AudioMetrics TestHelpers::PrintAudioMetrics() {
  if (mType != TEST_HELPER_PLAYOUT || mManual) return AudioMetrics();
  AudioMetrics m = ComputeMetrics(ReadSamples(), mPeriod, mSamplesPerPeriod);
  m.samples_lost = mRing->GetTotalSamplesLost();
  // Splits nanoseconds into hours, minutes, seconds and the rest: 3725 s becomes 1, 2, 5 and 0.
  auto parts = [](uint64_t t, unsigned v[4]) {
    v[0] = unsigned(t / 3600000000000ull);
    v[1] = unsigned(t / 60000000000ull % 60);
    v[2] = unsigned(t / 1000000000ull % 60);
    v[3] = unsigned(t % 1000000000ull);
  };
  unsigned r[4], f[4];
  parts(m.received_ns, r);
  parts(m.first_sample_ns, f);
  AUDIO_LOG(AUDIO_LOG_PROGRESS,
            "\n**************************************************\n* Audio-Quality Metrics: \n*   Samples received: "
            "%u:%02u:%02u.%09u (%d)\n*   First sample received: %u:%02u:%02u.%09u\n*   Samples lost: %d\n*   "
            "Discontinuities: %d \n*   Gaps: %d \n*   Total gap length: %d \n"
            "**************************************************\n",
            r[0], r[1], r[2], r[3], m.samples_received, f[0], f[1], f[2], f[3], m.samples_lost, m.discontinuities,
            m.gaps, m.total_gap_length);
  return m;
}
