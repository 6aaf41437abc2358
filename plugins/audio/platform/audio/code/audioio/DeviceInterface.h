// One capture and one playout direction behind the audio engine's fixed block format
// (32-bit float, 48 kHz, mono, 10 ms blocks).
//
// Per direction the base class owns a ring buffer (device thread <-> engine thread), a rate
// converter between the device rate and 48 kHz, and a fractional resampler that absorbs the
// clock drift the ring buffer measures. Public non-virtual operations do the shared work and
// call the protected do_ operations a concrete device overrides (TestInterface, AlsaInterface).
//
// Threading: one engine thread calls every public operation; the device's own threads touch
// only the ring buffers.
#pragma once

#include <gst/gst.h>

#include <memory>

#include "plugins/audio/platform/audio/code/audioio/AudioRingbuffer.h"
#include "plugins/audio/platform/audio/code/audioio/SampleTypeConverter.h"
#include "plugins/audio/platform/audio/code/fractionalresampler/FractionalResampler.h"
#include "plugins/audio/platform/audio/code/kz30rateconverter/Kz30RateConverter.h"

enum DeviceDataType { DEVICE_DATA_FLOAT = 0, DEVICE_DATA_INT16 = 1 };

typedef void (*DeviceListCallback)(const char* name, bool is_default, void* user_data);

class DeviceInterface {
 public:
  DeviceInterface(int engineRate, int blockMs, GstClock* clock);
  virtual ~DeviceInterface();
  DeviceInterface(const DeviceInterface&) = delete;
  DeviceInterface& operator=(const DeviceInterface&) = delete;

  virtual float InitialCaptureHeadroom() { return 20.0f; }
  virtual bool ValidateCaptureDeviceSampleRate();
  virtual bool ValidatePlayoutDeviceSampleRate();

  bool OpenCapture(const char* name);
  bool OpenPlayout(const char* name);
  void CloseCapture() { do_CloseCapture(); }
  void ClosePlayout() { do_ClosePlayout(); }
  void StartCapture();
  void StartPlayout();
  void StopCapture();
  void StopPlayout();
  bool ListCaptureDevices(DeviceListCallback cb, void* user) { return do_ListCaptureDevices(cb, user); }
  bool ListPlayoutDevices(DeviceListCallback cb, void* user) { return do_ListPlayoutDevices(cb, user); }
  bool GetDefaultCaptureDeviceId(char* buffer, int length) { return do_GetDefaultCaptureDeviceId(buffer, length); }
  bool GetDefaultPlayoutDeviceId(char* buffer, int length) { return do_GetDefaultPlayoutDeviceId(buffer, length); }
  void ResetCapture() { do_ResetCapture(); }
  void ResetPlayout() { do_ResetPlayout(); }
  void SetRateControlActive(bool active);
  // Delivers n engine-rate samples.
  void GetfromCapture(float* out, int n);
  // Takes n engine-rate samples.
  void AddtoPlayout(const float* in, int n);
  // A multichannel block with a three-value position tag; no rate conversion.
  void AddtoPlayout3D(const float* in, int samples, int channels);
  // Straight from / into the ring buffer, without rate conversion or drift resampling.
  void Capture(float* out, int n);
  void Playout(const float* in, int n);
  float MeasureCaptureHeadroomMs() { return do_MeasureCaptureHeadroomMs(); }
  float MeasurePlayoutHeadroomMs() { return do_MeasurePlayoutHeadroomMs(); }
  float MeasureCaptureDelayMs();
  float MeasurePlayoutDelayMs();
  void ResetCaptureHeadroomMs(float ms) { do_ResetCaptureHeadroomMs(ms); }
  void ResetPlayoutHeadroomMs(float ms) { do_ResetPlayoutHeadroomMs(ms); }
  bool GetCaptureDeviceVolume(float* volume) { return do_GetCaptureDeviceVolume(volume); }
  bool SetCaptureDeviceVolume(float volume) { return do_SetCaptureDeviceVolume(volume); }
  bool ConfigureCapture(int rate, int headroomMs, DeviceDataType type, RingbufferPriority priority);
  bool ConfigurePlayout(int rate, int headroomMs, DeviceDataType type, RingbufferPriority priority);

  AudioRingbuffer& CaptureRingbuffer() { return *mCaptureRing; }
  AudioRingbuffer& PlayoutRingbuffer() { return *mPlayoutRing; }
  // Device samples moved through the ring buffers by the last GetfromCapture / AddtoPlayout.
  int LastCaptureDeviceSamples() const { return mLastCaptureSamples; }
  int LastPlayoutDeviceSamples() const { return mLastPlayoutSamples; }

 protected:
  virtual bool do_OpenPlayout(const char* name) = 0;
  virtual bool do_OpenCapture(const char* name) = 0;
  virtual void do_ClosePlayout() = 0;
  virtual void do_CloseCapture() = 0;
  virtual bool do_ListPlayoutDevices(DeviceListCallback cb, void* user) = 0;
  virtual bool do_ListCaptureDevices(DeviceListCallback cb, void* user) = 0;
  virtual void do_StartPlayout() = 0;
  virtual void do_StartCapture() = 0;
  virtual void do_StopPlayout() = 0;
  virtual void do_StopCapture() = 0;
  virtual bool do_GetDefaultCaptureDeviceId(char* buffer, int length) = 0;
  virtual bool do_GetDefaultPlayoutDeviceId(char* buffer, int length) = 0;
  virtual int do_AddtoPlayout(const unsigned char* data, int bytes);
  virtual int do_GetfromCapture(unsigned char* data, int bytes);
  virtual void do_ResetPlayout() {}
  virtual void do_ResetCapture() {}
  virtual bool do_GetPlayoutRateCoeff(double& a, double& b) { return mPlayoutRing->GetRateCoeffs(&a, &b); }
  virtual bool do_GetCaptureRateCoeff(double& a, double& b) { return mCaptureRing->GetRateCoeffs(&a, &b); }
  virtual float do_MeasureCaptureHeadroomMs() { return 0.0f; }
  virtual float do_MeasurePlayoutHeadroomMs() { return 0.0f; }
  virtual float do_MeasureCaptureDelayMs() { return 0.0f; }
  virtual float do_MeasurePlayoutDelayMs() { return 0.0f; }
  virtual void do_ResetCaptureHeadroomMs(float ms);
  virtual void do_ResetPlayoutHeadroomMs(float ms);
  virtual bool do_GetCaptureDeviceVolume(float* volume);
  virtual bool do_SetCaptureDeviceVolume(float volume);
  virtual bool do_GetCaptureDeviceSampleRate(int* rate);
  virtual bool do_GetPlayoutDeviceSampleRate(int* rate);

  std::unique_ptr<AudioRingbuffer> mCaptureRing;
  std::unique_ptr<AudioRingbuffer> mPlayoutRing;
  std::unique_ptr<FractionalResampler> mCaptureResampler;
  std::unique_ptr<FractionalResampler> mPlayoutResampler;
  std::unique_ptr<Kz30RateConverter> mCaptureConverter;
  std::unique_ptr<Kz30RateConverter> mPlayoutConverter;
  int mEngineRate;
  int mBlockMs;
  GstClock* mClock;
  DeviceDataType mPlayoutType = DEVICE_DATA_FLOAT;
  DeviceDataType mCaptureType = DEVICE_DATA_FLOAT;
  float mCaptureVolume = 1.0f;

 private:
  int ReadCapture(float* out, int samples);
  int WritePlayout(const float* in, int samples);
  int mLastCaptureSamples = 0;
  int mLastPlayoutSamples = 0;
};
