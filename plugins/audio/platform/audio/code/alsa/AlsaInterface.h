// The DeviceInterface of ALSA sound devices: one AlsaHelpers per direction. Capture ring
// buffers get 10 ms of headroom and wait for the device; playout ring buffers 150 ms.
#pragma once

#include <memory>

#include "plugins/audio/platform/audio/code/alsa/AlsaHelpers.h"
#include "plugins/audio/platform/audio/code/audioio/DeviceInterface.h"

// Device calls are forwarded to the helper of their direction, while headroom calls go to the ring
// buffer that the helper shares with the engine side. A device must be opened before it is
// started, because the start takes the ring's sample rate from the opened PCM.
class AlsaInterface : public DeviceInterface {
 public:
  AlsaInterface(int engineRate, int blockMs, GstClock* clock);
  ~AlsaInterface() override;

  // Matches the 10 ms that do_StartCapture configures, so the two values need to change together.
  float InitialCaptureHeadroom() override { return 10.0f; }
  AlsaHelpers& CaptureHelper() { return *mCaptureHelper; }
  AlsaHelpers& PlayoutHelper() { return *mPlayoutHelper; }
  // Tests: the next starts run no I/O thread; the helpers are driven by RunPeriod.
  void SetManual(bool manual) { mManual = manual; }

 protected:
  bool do_OpenPlayout(const char* name) override { return mPlayoutHelper->Open(name); }
  bool do_OpenCapture(const char* name) override { return mCaptureHelper->Open(name); }
  void do_ClosePlayout() override { mPlayoutHelper->Close(); }
  void do_CloseCapture() override { mCaptureHelper->Close(); }
  bool do_ListPlayoutDevices(DeviceListCallback cb, void* user) override { return mPlayoutHelper->ListDevices(cb, user); }
  bool do_ListCaptureDevices(DeviceListCallback cb, void* user) override { return mCaptureHelper->ListDevices(cb, user); }
  void do_StartPlayout() override;
  void do_StartCapture() override;
  void do_StopPlayout() override { mPlayoutHelper->Stop(); }
  void do_StopCapture() override { mCaptureHelper->Stop(); }
  // No default device id is offered and the buffer is left untouched; the default device is
  // instead the entry flagged true in the device lists.
  bool do_GetDefaultCaptureDeviceId(char*, int) override { return false; }
  bool do_GetDefaultPlayoutDeviceId(char*, int) override { return false; }
  float do_MeasureCaptureHeadroomMs() override;
  float do_MeasurePlayoutHeadroomMs() override;
  // The delay is taken to be the audio waiting in the ring; latency inside ALSA's own buffer is
  // not added.
  float do_MeasureCaptureDelayMs() override { return do_MeasureCaptureHeadroomMs(); }
  float do_MeasurePlayoutDelayMs() override { return do_MeasurePlayoutHeadroomMs(); }
  void do_ResetCaptureHeadroomMs(float ms) override { mCaptureRing->SetHeadroom(ms); }
  void do_ResetPlayoutHeadroomMs(float ms) override { mPlayoutRing->SetHeadroom(ms); }
  bool do_GetCaptureDeviceVolume(float* volume) override { return mCaptureHelper->GetDeviceVolume(volume); }
  bool do_SetCaptureDeviceVolume(float volume) override { return mCaptureHelper->SetDeviceVolume(volume); }
  bool do_GetCaptureDeviceSampleRate(int* rate) override;
  bool do_GetPlayoutDeviceSampleRate(int* rate) override;

 private:
  // The helpers hold plain pointers to the base class's rings, so their threads must have ended
  // before those rings are destroyed.
  std::unique_ptr<AlsaHelpers> mCaptureHelper;
  std::unique_ptr<AlsaHelpers> mPlayoutHelper;
  // Read when a direction starts, so changing it does not affect a helper that is already running.
  bool mManual = false;
};
