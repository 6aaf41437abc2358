#include "plugins/audio/platform/audio/code/audioio/audioio.h"

#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "plugins/audio/platform/audio/code/alsa/AlsaInterface.h"
#include "plugins/audio/platform/audio/code/audioio/TestInterface.h"
#include "plugins/audio/platform/audio/code/audioio/audiolog.h"

namespace {

constexpr int kAecBlock = 480;

DeviceInterface* alsaFactory(int rate, int blockMs, GstClock* clock) { return new AlsaInterface(rate, blockMs, clock); }
std::atomic<AudioDeviceFactory> g_factory{alsaFactory};

FILE* openDump(const std::string& folder, const char* name) {
  return std::fopen((folder + name).c_str(), "wb");
}

void closeFile(FILE*& f) {
  if (f) std::fclose(f);
  f = nullptr;
}

}  // namespace

audioio::audioio() = default;

audioio::~audioio() { Close(); }

void audioio::SetDeviceFactory(AudioDeviceFactory factory) { g_factory = factory ? factory : alsaFactory; }

uint64_t audioio::Now() {
  if (mClock) return gst_clock_get_time(mClock);
  GstClock* system = gst_system_clock_obtain();
  const uint64_t t = gst_clock_get_time(system);
  gst_object_unref(system);
  return t;
}

void audioio::InitDefaultSettings(AudioIO_Settings* s) {
  if (!s) return;
  s->speaker_gain = 1.0f;
  s->mic_gain = 1.0f;
  s->speaker_delay = 20.0f;
  s->mic_delay = 20.0f;
  s->use_aec = s->use_agc = s->use_acc = s->use_noisered = 1;
  s->input_device_initialized = s->output_device_initialized = 0;
  s->use_test_device = 0;
  std::memset(s->input_device, 0, sizeof s->input_device);
  std::memset(s->output_device, 0, sizeof s->output_device);
  AUDIO_LOG(AUDIO_LOG_CONFIG,
            "audioio:: Initial settings:\n\t speaker gain = %2.1f\n\t mic gain = %2.1f\n\t use_aec=%d\n\t use_agc=%d\t "
            "use_acc=%d\n\t use_noisered=%d\n",
            s->speaker_gain, s->mic_gain, s->use_aec, s->use_agc, s->use_acc, s->use_noisered);
}

void audioio::InitializeAudioLogging() {
  const std::string folder = GetDumpDirPath();
  const std::string stats = folder + "/audiostatistics.dat";
  mStatistics = std::fopen(stats.c_str(), "wb");
  if (mStatistics) {
    AUDIO_LOG(AUDIO_LOG_DUMP, "audioio::Opened %s for periodically dumping audioio statistics.", stats.c_str());
    const float header = 40.0f;
    std::fwrite(&header, sizeof header, 1, mStatistics);
  } else {
    AUDIO_LOG(AUDIO_LOG_DUMP, "audioio::Opened could NOT open %s for periodically dumping audioio statistics.",
              stats.c_str());
  }
  mInFromNetwork = openDump(folder, "/mInFromNetwork.raw");
  mOutToSpeaker = openDump(folder, "/mOutToSpeaker.raw");
  mInFromMic = openDump(folder, "/mInFromMic.raw");
  mOutToNetwork = openDump(folder, "/mOutToNetwork.raw");
}

bool audioio::InitDefaultDeviceNames() {
  std::memset(mDefaultCaptureId, 0, sizeof mDefaultCaptureId);
  std::memset(mDefaultPlayoutId, 0, sizeof mDefaultPlayoutId);
  const bool a = mDevice->GetDefaultCaptureDeviceId(mDefaultCaptureId, sizeof mDefaultCaptureId);
  const bool b = mDevice->GetDefaultPlayoutDeviceId(mDefaultPlayoutId, sizeof mDefaultPlayoutId);
  mDefaultCaptureId[255] = mDefaultPlayoutId[255] = 0;
  return a && b;
}

void audioio::Open(GstClock* clock, int block_ms, int use_test_device) {
  mStatisticsCounter = 0;
  if (GetLogLevel() == AUDIO_LOG_DUMP) InitializeAudioLogging();
  if (clock) {
    if (mClock) gst_object_unref(mClock);
    mClock = GST_CLOCK(gst_object_ref(clock));
  }
  if (use_test_device) {
    mDevice.reset(new TestInterface(48000, block_ms, mClock));
  } else {
    AUDIO_LOG(AUDIO_LOG_PROGRESS, "Using ALSA.");
    mDevice.reset(g_factory.load()(48000, block_ms, mClock));
  }
  InitDefaultSettings(&mInternalSettings);
  InitDefaultDeviceNames();
  mPlayoutAdjuster.Init(block_ms, 20.0f, 10.0f);
  mCaptureAdjuster.Init(block_ms, mDevice->InitialCaptureHeadroom(), 20.0f);
  mPlayoutDelay = mInternalSettings.speaker_delay = mPlayoutAdjuster.DeviceHeadroom();
  mCaptureDelay = mInternalSettings.mic_delay = mCaptureAdjuster.DeviceHeadroom();
  mAec.SetDelay(mCaptureDelay + mPlayoutDelay);
  CheckForDenormalProtection();
}

void audioio::Close() {
  if (mDevice) {
    CloseOutputDevice();
    CloseInputDevice();
    mDevice.reset();
  }
  closeFile(mStatistics);
  closeFile(mInFromNetwork);
  closeFile(mOutToSpeaker);
  closeFile(mInFromMic);
  closeFile(mOutToNetwork);
  if (mClock) gst_object_unref(mClock);
  mClock = nullptr;
}

bool audioio::OpenOutputDevice(const char* name) {
  if (!mDevice || mInternalSettings.output_device_initialized) return false;
  if (!mDevice->OpenPlayout(name)) {
    AUDIO_LOG(AUDIO_LOG_OPEN, "Failed to open Outputdevice %s", name);
    return false;
  }
  mDevice->StartPlayout();
  mDevice->ResetPlayoutHeadroomMs(mPlayoutAdjuster.DeviceHeadroom());
  mInternalSettings.output_device_initialized = 1;
  std::strncpy(mInternalSettings.output_device, name, sizeof mInternalSettings.output_device - 1);
  ++mOutputOpenCount;
  AUDIO_LOG(AUDIO_LOG_PROGRESS, "Opened Ouputdevice %s", name);
  return true;
}

bool audioio::OpenInputDevice(const char* name) {
  if (!mDevice || mInternalSettings.input_device_initialized) return false;
  if (!mDevice->OpenCapture(name)) {
    AUDIO_LOG(AUDIO_LOG_OPEN, "Failed to open Inputdevice %s", name);
    return false;
  }
  mDevice->StartCapture();
  mDevice->ResetCaptureHeadroomMs(mCaptureAdjuster.DeviceHeadroom());
  mInternalSettings.input_device_initialized = 1;
  std::strncpy(mInternalSettings.input_device, name, sizeof mInternalSettings.input_device - 1);
  ++mInputOpenCount;
  AUDIO_LOG(AUDIO_LOG_PROGRESS, "Opened Inputdevice %s", name);
  return true;
}

void audioio::CloseOutputDevice() {
  if (!mDevice || !mInternalSettings.output_device_initialized) return;
  mDevice->StopPlayout();
  mDevice->ClosePlayout();
  mInternalSettings.output_device_initialized = 0;
  std::memset(mInternalSettings.output_device, 0, sizeof mInternalSettings.output_device);
  AUDIO_LOG(AUDIO_LOG_PROGRESS, "Closed Outputdevice");
}

void audioio::CloseInputDevice() {
  if (!mDevice || !mInternalSettings.input_device_initialized) return;
  mLevelControl.Close();
  mDevice->StopCapture();
  mDevice->CloseCapture();
  mInternalSettings.input_device_initialized = 0;
  std::memset(mInternalSettings.input_device, 0, sizeof mInternalSettings.input_device);
  AUDIO_LOG(AUDIO_LOG_PROGRESS, "Closed Inputdevice");
}

void audioio::InitDevices(AudioIO_Settings* settings) {
  if (!mDevice || !settings) return;
  // Names from outside are copied terminated, whatever the caller left in the record.
  char newOut[256], newIn[256];
  std::memcpy(newOut, settings->output_device, 255);
  std::memcpy(newIn, settings->input_device, 255);
  newOut[255] = newIn[255] = 0;
  const char* oldOut = mInternalSettings.output_device;
  const char* oldIn = mInternalSettings.input_device;
  const bool outChanged = std::strcmp(newOut, oldOut) != 0 && (oldOut[0] || std::strcmp(newOut, mDefaultPlayoutId) != 0);
  const bool inChanged = std::strcmp(newIn, oldIn) != 0 && (oldIn[0] || std::strcmp(newIn, mDefaultCaptureId) != 0);
  const bool reopenOut = outChanged || !mInternalSettings.output_device_initialized;
  const bool reopenIn = inChanged || !mInternalSettings.input_device_initialized;
  if (reopenOut || reopenIn)
    AUDIO_LOG(AUDIO_LOG_PROGRESS,
              "InitDevices new output %s old output %s (default %s) and new input %s old input %s (default %s).", newOut,
              oldOut, mDefaultPlayoutId, newIn, oldIn, mDefaultCaptureId);
  if (outChanged && mInternalSettings.output_device_initialized) CloseOutputDevice();
  if (reopenOut) OpenOutputDevice(newOut);
  if (inChanged && mInternalSettings.input_device_initialized) CloseInputDevice();
  if (reopenIn) OpenInputDevice(newIn);
  mDevice->SetRateControlActive(settings->use_acc != 0);
  // The caller learns whether the devices are really there: without them the capture is
  // silence and the playout goes nowhere.
  settings->input_device_initialized = mInternalSettings.input_device_initialized;
  settings->output_device_initialized = mInternalSettings.output_device_initialized;
}

void audioio::Capture(float* out, int n) {
  if (mInternalSettings.input_device_initialized) {
    mDevice->GetfromCapture(out, n);
    if (!mLevelControl.IsInitialized()) mLevelControl.Init(mDevice.get());
  } else {
    std::fill(out, out + n, 0.0f);
  }
}

void audioio::Playout(const float* in, int n) {
  if (mInternalSettings.output_device_initialized) mDevice->AddtoPlayout(in, n);
}

void audioio::Playout3D(const float* in, int samples, int channels) {
  if (mInternalSettings.output_device_initialized) mDevice->AddtoPlayout3D(in, samples, channels);
}

void audioio::AEC(float* far, float* mic, float* speaker_out, float* net_out, int n, float delay_ms) {
  if (mInternalSettings.input_device_initialized && mInternalSettings.output_device_initialized &&
      mInternalSettings.use_aec) {
    // What the canceller does not write must not leave stale samples on the loudspeaker.
    std::fill(speaker_out, speaker_out + n, 0.0f);
    mAec.SetDelay(delay_ms);
    if (mAec.Process(far, mic, speaker_out, net_out, n)) return;
    std::copy(far, far + n, speaker_out);
    std::copy(mic, mic + n, net_out);
    return;
  }
  std::copy(far, far + n, speaker_out);
  std::copy(mic, mic + n, net_out);
}

void audioio::AGC(float* buf, int n) {
  if (mInternalSettings.input_device_initialized && mInternalSettings.use_agc) mAgc.Process(buf, n);
}

int audioio::Clip(float* buf, int n) {
  int count = 0;
  for (int i = 0; i < n; ++i) {
    if (buf[i] > 1.0f) {
      buf[i] = 1.0f;
      ++count;
    } else if (buf[i] < -1.0f) {
      buf[i] = -1.0f;
      ++count;
    }
  }
  if (count > 0) AUDIO_LOG(AUDIO_LOG_PROGRESS, "Clipped %d samples. \n", count);
  return count;
}

float audioio::MeasureCaptureDelay() {
  if (mInternalSettings.input_device_initialized)
    average(mCaptureDelay, mDevice->MeasureCaptureDelayMs());
  else
    mCaptureDelay = mCaptureAdjuster.DeviceHeadroom();
  return mCaptureDelay;
}

float audioio::MeasurePlayoutDelay() {
  if (mInternalSettings.output_device_initialized)
    average(mPlayoutDelay, mDevice->MeasurePlayoutDelayMs());
  else
    mPlayoutDelay = mPlayoutAdjuster.DeviceHeadroom();
  return mPlayoutDelay;
}

void audioio::MeasureCaptureHeadroom() {
  if (!mInternalSettings.input_device_initialized) return;
  const float h = mDevice->MeasureCaptureHeadroomMs();
  mLastCaptureHeadroom = h;
  if (mCaptureAdjuster.InstantHeadroom(h)) mDevice->ResetCaptureHeadroomMs(mCaptureAdjuster.DeviceHeadroom());
}

void audioio::MeasurePlayoutHeadroom() {
  if (!mInternalSettings.output_device_initialized) return;
  const float h = mDevice->MeasurePlayoutHeadroomMs();
  mLastPlayoutHeadroom = h;
  if (mPlayoutAdjuster.InstantHeadroom(h)) mDevice->ResetPlayoutHeadroomMs(mPlayoutAdjuster.DeviceHeadroom());
}

void audioio::StatisticsDump() {
  const int c = mStatisticsCounter;
  mStatisticsCounter = c + 1;
  if (float(20 * (c + 1)) >= 40.0f && GetLogLevel() == AUDIO_LOG_DUMP) {
    mStatisticsCounter = 0;
    if (mStatistics) {
      const float record[2] = {mPlayoutAdjuster.DeviceHeadroom() + mLastPlayoutHeadroom,
                               mCaptureAdjuster.DeviceHeadroom() + mLastCaptureHeadroom};
      std::fwrite(record, sizeof record, 1, mStatistics);
      std::fflush(mStatistics);
    }
  }
}

void audioio::Stop() {
  if (mInternalSettings.input_device_initialized) mDevice->StopCapture();
  if (mInternalSettings.output_device_initialized) mDevice->StopPlayout();
}

void audioio::CheckForDenormalProtection() {
  const unsigned csr = _mm_getcsr();
  if (!(csr & 0x8000))
    AUDIO_LOG(AUDIO_LOG_PLATFORM, "FLUSH_ZERO_MODE NOT ENABLED! Required for audioio.");
  else if (!(csr & 0x40))
    AUDIO_LOG(AUDIO_LOG_PLATFORM, "DENORMALS_ZERO_MODE NOT ENABLED! Required for audioio.");
}

void audioio::EnableDenormalProtection() { _mm_setcsr(_mm_getcsr() | 0x8040); }

void audioio::Process(const float* in, float* out, int n, int channels, int header_rows, AudioIO_Settings* settings) {
  if (!out || !settings) return;
  if (!in || n <= 0 || n % kAecBlock != 0 || channels < 0 || header_rows < 0 || !mDevice) {
    if (n > 0) std::fill(out, out + n, 0.0f);
    return;
  }
  const uint64_t t0 = Now();
  InitDevices(settings);
  if (mBlockCapacity < n) {
    mMic.reset(new float[size_t(n)]);
    mSpeaker.reset(new float[size_t(n)]);
    mFar.reset(new float[size_t(n)]);
    mBlockCapacity = n;
  }
  float* mic = mMic.get();
  float* speaker = mSpeaker.get();
  float* far = mFar.get();
  const uint64_t t1 = Now();
  settings->aio_init = int64_t(t1 - t0);

  Capture(mic, n);
  const uint64_t t2 = Now();
  settings->aio_capture = int64_t(t2 - t1);

  mInternalSettings.use_agc = settings->use_agc;
  mInternalSettings.use_aec = settings->use_aec;
  mInternalSettings.use_acc = settings->use_acc;
  mInternalSettings.use_noisered = settings->use_noisered;
  if (mLastCaptureHeadroom >= 0) settings->mic_delay = MeasureCaptureDelay();
  if (mLastPlayoutHeadroom >= 0) settings->speaker_delay = MeasurePlayoutDelay();
  const float delay = settings->speaker_delay + settings->mic_delay;

  std::fill(far, far + n, 0.0f);
  if (channels > 0) {
    for (int i = 0; i < n; ++i) {
      const float* row = in + size_t(header_rows + i) * channels;
      float sum = 0;
      for (int c = 0; c < channels; ++c) sum += row[c];
      far[i] = sum;
    }
  }
  AEC(far, mic, speaker, out, n, delay);
  const int clipped = Clip(out, n);
  if (clipped > 0.9 * n) {
    AUDIO_LOG(AUDIO_LOG_OPEN, "Encountered severe clipping, resetting AEC.");
    mAec.Reset();
  }
  AGC(out, n);
  const uint64_t t3 = Now();
  settings->aio_process = int64_t(t3 - t2);

  Playout(speaker, n);
  const uint64_t t4 = Now();
  settings->aio_playout = int64_t(t4 - t3);

  MeasureCaptureHeadroom();
  MeasurePlayoutHeadroom();
  if (GetLogLevel() == AUDIO_LOG_DUMP) {
    StatisticsDump();
    if (mInFromNetwork) std::fwrite(far, sizeof(float), size_t(n), mInFromNetwork);
    if (mOutToSpeaker) std::fwrite(speaker, sizeof(float), size_t(n), mOutToSpeaker);
    if (mInFromMic) std::fwrite(mic, sizeof(float), size_t(n), mInFromMic);
    if (mOutToNetwork) std::fwrite(out, sizeof(float), size_t(n), mOutToNetwork);
  }
  const uint64_t t5 = Now();
  settings->aio_cleanup = int64_t(t5 - t4);
}

namespace {
struct EnumerateRecord {
  DeviceListCallback cb;
  void* user;
};
}  // namespace

void audioio::EnumurateInputdevice(DeviceListCallback cb, void* user) {
  AUDIO_LOG(AUDIO_LOG_PROGRESS, "Using ALSA.");
  std::unique_ptr<DeviceInterface> device(g_factory.load()(48000, 20, nullptr));
  device->ListCaptureDevices(cb, user);
}

void audioio::EnumurateOutputdevice(DeviceListCallback cb, void* user) {
  AUDIO_LOG(AUDIO_LOG_PROGRESS, "Using ALSA.");
  std::unique_ptr<DeviceInterface> device(g_factory.load()(48000, 20, nullptr));
  device->ListPlayoutDevices(cb, user);
}
