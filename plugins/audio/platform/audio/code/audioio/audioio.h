// The audio engine: one instance owns one device (ALSA or the test device) and, per call of
// Process, runs one 10 ms block of the duplex chain: capture, mix of the sinks into the far
// end, echo cancellation (which also limits the loudspeaker signal), clipping, gain control,
// playout, and headroom control of the device ring buffers. Measured delays and the five step
// timings go back through the settings record.
//
// Threading: one thread (the duplex device worker) creates, processes and destroys an
// instance; it must run with flush-to-zero and denormals-are-zero on. The static enumeration
// runs on any thread with its own short-lived device.
#pragma once

#include <gst/gst.h>

#include <cstdio>
#include <memory>

#include "plugins/audio/external/audio-kz30/src/aec/Kz30AEC.h"
#include "plugins/audio/external/audio-kz30/src/agc/Kz30AGC.h"
#include "plugins/audio/platform/audio/code/audioio/AudioIOSettings.h"
#include "plugins/audio/platform/audio/code/audioio/DeviceInterface.h"
#include "plugins/audio/platform/audio/code/audioio/HeadroomAdjuster.h"
#include "plugins/audio/platform/audio/code/audioio/LevelControl.h"

// Builds the device of a real sound system; the engine holds one installed at start-up (ALSA).
typedef DeviceInterface* (*AudioDeviceFactory)(int engineRate, int blockMs, GstClock* clock);

class audioio {
 public:
  audioio();
  ~audioio();
  audioio(const audioio&) = delete;
  audioio& operator=(const audioio&) = delete;

  void Open(GstClock* clock, int block_ms, int use_test_device);
  void Close();
  void InitDevices(AudioIO_Settings* settings);
  bool OpenOutputDevice(const char* name);
  bool OpenInputDevice(const char* name);
  void CloseOutputDevice();
  void CloseInputDevice();
  // One block; n a positive multiple of 480. Anything else writes silence and changes nothing.
  void Process(const float* in, float* out, int n, int channels, int header_rows, AudioIO_Settings* settings);
  void Capture(float* out, int n);
  void Playout(const float* in, int n);
  void Playout3D(const float* in, int samples, int channels);
  void AEC(float* far, float* mic, float* speaker_out, float* net_out, int n, float delay_ms);
  void AGC(float* buf, int n);
  int Clip(float* buf, int n);
  static void average(float& value, float x) { value += (x - value) * 0.025f; }
  float MeasureCaptureDelay();
  float MeasurePlayoutDelay();
  void MeasureCaptureHeadroom();
  void MeasurePlayoutHeadroom();
  void StatisticsDump();
  void InitializeAudioLogging();
  bool InitDefaultDeviceNames();
  // Logs (200) when flush-to-zero or denormals-are-zero is off in the calling thread.
  static void CheckForDenormalProtection();
  // Switches both modes on in the calling thread.
  static void EnableDenormalProtection();
  void Stop();
  void MaybeWaitForDriverStart() {}
  DeviceInterface* GetCurrentDevice() { return mDevice.get(); }
  const AudioIO_Settings& InternalSettings() const { return mInternalSettings; }
  const HeadroomAdjuster& CaptureAdjuster() const { return mCaptureAdjuster; }
  const HeadroomAdjuster& PlayoutAdjuster() const { return mPlayoutAdjuster; }
  int OutputOpenCount() const { return mOutputOpenCount; }
  int InputOpenCount() const { return mInputOpenCount; }

  static void InitDefaultSettings(AudioIO_Settings* settings);
  static void EnumurateInputdevice(DeviceListCallback cb, void* user);
  static void EnumurateOutputdevice(DeviceListCallback cb, void* user);
  static void SetDeviceFactory(AudioDeviceFactory factory);

 private:
  uint64_t Now();

  int mOutputOpenCount = 0;
  int mInputOpenCount = 0;
  FILE* mStatistics = nullptr;
  FILE* mInFromNetwork = nullptr;
  FILE* mOutToSpeaker = nullptr;
  FILE* mInFromMic = nullptr;
  FILE* mOutToNetwork = nullptr;
  GstClock* mClock = nullptr;
  std::unique_ptr<DeviceInterface> mDevice;
  Kz30AEC mAec;
  Kz30AGC mAgc;
  HeadroomAdjuster mCaptureAdjuster;
  HeadroomAdjuster mPlayoutAdjuster;
  LevelControl mLevelControl;
  AudioIO_Settings mInternalSettings{};
  char mDefaultCaptureId[256] = {};
  char mDefaultPlayoutId[256] = {};
  int mStatisticsCounter = 0;
  float mCaptureDelay = 0;
  float mPlayoutDelay = 0;
  float mLastCaptureHeadroom = 0;
  float mLastPlayoutHeadroom = 0;
  // Per-cycle blocks, kept between calls so that a cycle allocates nothing.
  std::unique_ptr<float[]> mMic, mSpeaker, mFar;
  int mBlockCapacity = 0;
};
