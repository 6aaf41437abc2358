/*
 * Carries audio blocks between the engine's float format and the ring buffers shared with the
 * device threads. Capture reads device samples from its ring, corrects clock drift and then
 * converts to the engine rate; playout runs the same stages in reverse. Without a usable drift
 * estimate both directions move the nominal number of samples. ConfigureCapture and
 * ConfigurePlayout set the sample type, ring, resampler and converter together, so they must run
 * before blocks are moved.
 */
#include "plugins/audio/platform/audio/code/audioio/DeviceInterface.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/audio/platform/audio/code/audioio/audiolog.h"

namespace {

// Yields a name only at the dump log level; otherwise the constructor passes the ring a null name.
// The level is looked at once, when the rings are built.
std::string ringName(const char* suffix) {
  if (GetLogLevel() != AUDIO_LOG_DUMP) return std::string();
  return GetDumpDirPath() + suffix;
}

// Per-call scratch of the engine thread: no allocation once the sizes have been seen.
thread_local std::vector<float> t_work;
thread_local std::vector<float> t_resampled;
// Kept apart from the two float buffers because ReadCapture and WritePlayout fill it while one of
// those still holds the block being moved.
thread_local std::vector<short> t_shorts;

}  // namespace

// The clock pointer is stored without this class taking a reference of its own. The two resamplers
// get opposite modes because capture turns a varying device count into a nominal one, and playout
// a nominal count into a varying one.
DeviceInterface::DeviceInterface(int engineRate, int blockMs, GstClock* clock)
    : mEngineRate(engineRate), mBlockMs(blockMs), mClock(clock) {
  const std::string capture = ringName("/ringbuffer_capture");
  const std::string playout = ringName("/ringbuffer_playout");
  mCaptureRing.reset(new AudioRingbuffer(clock, capture.empty() ? nullptr : capture.c_str()));
  mPlayoutRing.reset(new AudioRingbuffer(clock, playout.empty() ? nullptr : playout.c_str()));
  mCaptureResampler.reset(new FractionalResampler(FRAC_RESAMPLER_REVERSE));
  mPlayoutResampler.reset(new FractionalResampler(FRAC_RESAMPLER_FORWARD));
  mCaptureConverter.reset(new Kz30RateConverter());
  mPlayoutConverter.reset(new Kz30RateConverter());
  mCaptureRing->SetRateEstimationActive(true);
  mPlayoutRing->SetRateEstimationActive(true);
}

DeviceInterface::~DeviceInterface() = default;

bool DeviceInterface::ValidateCaptureDeviceSampleRate() {
  int rate = 0;
  return do_GetCaptureDeviceSampleRate(&rate) && Kz30RateConverter::CheckRate(rate);
}

bool DeviceInterface::ValidatePlayoutDeviceSampleRate() {
  int rate = 0;
  return do_GetPlayoutDeviceSampleRate(&rate) && Kz30RateConverter::CheckRate(rate);
}

// The rate is checked only once the device is open, and a rejected rate closes it again, so a
// false return leaves no device open. When do_OpenCapture itself fails, do_CloseCapture is not
// called, so an override must clean up after its own failure.
bool DeviceInterface::OpenCapture(const char* name) {
  if (!do_OpenCapture(name ? name : "")) return false;
  if (!ValidateCaptureDeviceSampleRate()) {
    do_CloseCapture();
    return false;
  }
  return true;
}

bool DeviceInterface::OpenPlayout(const char* name) {
  if (!do_OpenPlayout(name ? name : "")) return false;
  if (!ValidatePlayoutDeviceSampleRate()) {
    do_ClosePlayout();
    return false;
  }
  return true;
}

// Both ends of the ring are started before the device, so its thread does not meet a ring that has
// yet to be started.
void DeviceInterface::StartCapture() {
  mCaptureRing->StartRead();
  mCaptureRing->StartWrite();
  do_StartCapture();
}

void DeviceInterface::StartPlayout() {
  mPlayoutRing->StartRead();
  mPlayoutRing->StartWrite();
  do_StartPlayout();
}

// The ring stops first, so a device thread may still call into it until do_StopCapture has
// finished.
void DeviceInterface::StopCapture() {
  mCaptureRing->StopRead();
  mCaptureRing->StopWrite();
  do_StopCapture();
}

void DeviceInterface::StopPlayout() {
  mPlayoutRing->StopRead();
  mPlayoutRing->StopWrite();
  do_StopPlayout();
}

void DeviceInterface::SetRateControlActive(bool active) {
  mCaptureRing->SetRateEstimationActive(active);
  mPlayoutRing->SetRateEstimationActive(active);
}

float DeviceInterface::MeasureCaptureDelayMs() { return std::max(0.0f, do_MeasureCaptureDelayMs()); }
float DeviceInterface::MeasurePlayoutDelayMs() { return std::max(0.0f, do_MeasurePlayoutDelayMs()); }

// The result is the ring's success flag as 1 or 0, not a byte count.
int DeviceInterface::do_AddtoPlayout(const unsigned char* data, int bytes) { return mPlayoutRing->Write(data, bytes); }
int DeviceInterface::do_GetfromCapture(unsigned char* data, int bytes) { return mCaptureRing->Read(data, bytes); }

void DeviceInterface::do_ResetCaptureHeadroomMs(float ms) { AUDIO_LOG(AUDIO_LOG_PROGRESS, "Should reset headroom to %f. \n", ms); }
void DeviceInterface::do_ResetPlayoutHeadroomMs(float ms) { AUDIO_LOG(AUDIO_LOG_PROGRESS, "Should reset headroom to %f. \n", ms); }

bool DeviceInterface::do_GetCaptureDeviceVolume(float* volume) {
  if (volume) *volume = mCaptureVolume;
  return true;
}

// The base class just remembers the value for the getter and does not scale the samples.
bool DeviceInterface::do_SetCaptureDeviceVolume(float volume) {
  mCaptureVolume = volume;
  return true;
}

bool DeviceInterface::do_GetCaptureDeviceSampleRate(int* rate) {
  *rate = 48000;
  return true;
}

bool DeviceInterface::do_GetPlayoutDeviceSampleRate(int* rate) {
  *rate = 48000;
  return true;
}

bool DeviceInterface::ConfigureCapture(int rate, int headroomMs, DeviceDataType type, RingbufferPriority priority) {
  // An unknown type is refused before anything is changed, so an earlier configuration stays in
  // force when asserts are compiled out.
  if (type != DEVICE_DATA_FLOAT && type != DEVICE_DATA_INT16) {
    AUDIO_LOG(AUDIO_LOG_PROGRAMMING, "DeviceInterface::ConfigureCapture: Unknown data_type (%d)", int(type));
    assert(!"unknown data type");
    return false;
  }
  mCaptureType = type;
  const int bytes = type == DEVICE_DATA_INT16 ? 2 : 4;
  // The ring is sized for 2000 ms: at 48 kHz with 16-bit samples that is 192000 bytes. A failure
  // here does not skip the steps below, but the method returns true only if both ring and
  // converter accept.
  const bool ok = mCaptureRing->Configure(unsigned(rate), 2000, unsigned(headroomMs), unsigned(bytes),
                                          RINGBUFFER_CAPTURE, priority);
  mCaptureResampler->Configure(rate, mBlockMs);
  const bool converter = mCaptureConverter->Configure(rate, mEngineRate);
  AUDIO_LOG(AUDIO_LOG_CONFIG,
            "DeviceInterface::ConfigureCapture:\n\t samplerate = %d\n\t headroom = %d\n\t data_type = %d\n\t priority = "
            "%d\n\t bytes_per_sample = %d",
            rate, headroomMs, int(type), int(priority), bytes);
  return ok && converter;
}

bool DeviceInterface::ConfigurePlayout(int rate, int headroomMs, DeviceDataType type, RingbufferPriority priority) {
  if (type != DEVICE_DATA_FLOAT && type != DEVICE_DATA_INT16) {
    AUDIO_LOG(AUDIO_LOG_PROGRAMMING, "DeviceInterface::ConfigurePlayout: Unknown data_type (%d)", int(type));
    assert(!"unknown data type");
    return false;
  }
  mPlayoutType = type;
  const int bytes = type == DEVICE_DATA_INT16 ? 2 : 4;
  mPlayoutResampler->Configure(rate, mBlockMs);
  // Playout converts from the engine rate to the device rate, the reverse of capture.
  const bool converter = mPlayoutConverter->Configure(mEngineRate, rate);
  const bool ok = mPlayoutRing->Configure(unsigned(rate), 2000, unsigned(headroomMs), unsigned(bytes),
                                          RINGBUFFER_PLAYOUT, priority);
  AUDIO_LOG(AUDIO_LOG_CONFIG,
            "DeviceInterface::ConfigurePlayout:\n\t samplerate = %d\n\t headroom = %d\n\t data_type = %d\n\t priority = "
            "%d\n\t bytes_per_sample = %d",
            rate, headroomMs, int(type), int(priority), bytes);
  return ok && converter;
}

// Counts samples at the device rate and turns them into bytes by the configured type: 480 samples
// are 960 bytes as 16-bit or 1920 as float. Float data goes straight into the caller's buffer.
int DeviceInterface::ReadCapture(float* out, int samples) {
  if (mCaptureType == DEVICE_DATA_INT16) {
    t_shorts.resize(size_t(samples));
    const int ok = do_GetfromCapture(reinterpret_cast<unsigned char*>(t_shorts.data()), samples * 2);
    SampleTypeConverter::short2float(t_shorts.data(), out, samples);
    return ok;
  }
  return do_GetfromCapture(reinterpret_cast<unsigned char*>(out), samples * 4);
}

int DeviceInterface::WritePlayout(const float* in, int samples) {
  if (mPlayoutType == DEVICE_DATA_INT16) {
    t_shorts.resize(size_t(samples));
    SampleTypeConverter::float2short(in, t_shorts.data(), samples);
    return do_AddtoPlayout(reinterpret_cast<const unsigned char*>(t_shorts.data()), samples * 2);
  }
  return do_AddtoPlayout(reinterpret_cast<const unsigned char*>(in), samples * 4);
}

// Works back from the demand: n engine samples need d device samples nominally, and drift turns
// that into k. With both sides at 48 kHz, n and d are 480, and k might be 481, which the resampler
// squeezes back into 480.
void DeviceInterface::GetfromCapture(float* out, int n) {
  const int d = mCaptureConverter->GetOutSamples(n);
  t_work.assign(size_t(std::max(d, n)) + 16, 0.0f);
  double a = 0, b = 0;
  int nominal = 0, k = 0;
  // The resampler is set up for blocks of mBlockMs, so a request of another size fails the nominal
  // == d test and is read without drift correction, as is one made before the ring has rate
  // coefficients.
  if (do_GetCaptureRateCoeff(a, b) && mCaptureResampler->CalcResample(a, 0.0, nominal, k) && nominal == d) {
    t_resampled.assign(size_t(k) + 16, 0.0f);
    ReadCapture(t_resampled.data(), k);
    mCaptureResampler->Resample(t_resampled.data(), k, t_work.data(), d);
    mLastCaptureSamples = k;
  } else {
    ReadCapture(t_work.data(), d);
    mLastCaptureSamples = d;
  }
  mCaptureConverter->Process(t_work.data(), out, d);
}

// Rate conversion comes first here, so the drift step works on device-rate samples and its output
// count k is exactly what enters the ring.
void DeviceInterface::AddtoPlayout(const float* in, int n) {
  const int d = mPlayoutConverter->GetInSamples(n);
  t_work.assign(size_t(std::max(d, n)) + 16, 0.0f);
  mPlayoutConverter->Process(in, t_work.data(), n);
  double a = 0, b = 0;
  int nominal = 0, k = 0;
  if (do_GetPlayoutRateCoeff(a, b) && mPlayoutResampler->CalcResample(a, 0.0, nominal, k) && nominal == d) {
    t_resampled.assign(size_t(k) + 16, 0.0f);
    mPlayoutResampler->Resample(t_work.data(), d, t_resampled.data(), k);
    WritePlayout(t_resampled.data(), k);
    mLastPlayoutSamples = k;
  } else {
    WritePlayout(t_work.data(), d);
    mLastPlayoutSamples = d;
  }
}

// The input must already contain the tag, counted as three extra samples per channel: 2 channels
// of 480 samples make 966 values. With a 16-bit device the tag values go through the same short
// conversion as the audio. Tagging stays enabled on the ring after the call.
void DeviceInterface::AddtoPlayout3D(const float* in, int samples, int channels) {
  if (samples <= 0 || channels <= 0) return;
  mPlayoutRing->EnableMetaTag(3, samples);
  mPlayoutRing->SetChannels(unsigned(channels));
  const int total = channels * (samples + 3);
  WritePlayout(in, total);
}

// Here n counts device-rate samples, and the count reported by LastCaptureDeviceSamples is left as
// it was.
void DeviceInterface::Capture(float* out, int n) { ReadCapture(out, n); }
void DeviceInterface::Playout(const float* in, int n) { WritePlayout(in, n); }
