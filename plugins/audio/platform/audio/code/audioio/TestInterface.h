// The software test device: capture plays an 800 Hz tone (or a raw float file), playout
// consumes the signal, each paced by a timer thread on the pipeline clock. With
// VEKAUDIO_TEST_DEVICE_ECHO_DB set (for example -6), the playout is fed back into the capture
// at that level, as a loudspeaker would be heard by the microphone. Both directions run
// at the engine rate with float samples, so the rate converters pass samples through.
#pragma once

#include <memory>

#include "plugins/audio/platform/audio/code/audioio/DeviceInterface.h"
#include "plugins/audio/platform/audio/code/audioio/TestHelpers.h"

class TestInterface : public DeviceInterface {
 public:
  TestInterface(int engineRate, int blockMs, GstClock* clock);
  ~TestInterface() override;

  float InitialCaptureHeadroom() override { return mInitialCaptureHeadroom; }
  bool ValidateCaptureDeviceSampleRate() override { return true; }
  bool ValidatePlayoutDeviceSampleRate() override { return true; }

  // Harness operations: a manual direction runs no timer thread.
  void TestConfigureCapture(bool manual, int rate, int headroomMs, DeviceDataType type, RingbufferPriority priority);
  void TestConfigurePlayout(bool manual, int rate, int headroomMs, DeviceDataType type, RingbufferPriority priority);
  int GetLostCaptureSamples() { return mCaptureRing->GetTotalSamplesLost(); }
  int GetLostPlayoutSamples() { return mPlayoutRing->GetTotalSamplesLost(); }
  bool isReadWaitingForData() { return mCaptureRing->isReadWaitingForData(); }
  TestHelpers& CaptureHelper() { return *mCaptureHelper; }
  TestHelpers& PlayoutHelper() { return *mPlayoutHelper; }

  static constexpr const char* kCaptureName = "cool_mic";
  static constexpr const char* kPlayoutName = "groovy_speakers";

 protected:
  bool do_OpenPlayout(const char* name) override { return mPlayoutHelper->Open(name); }
  bool do_OpenCapture(const char* name) override { return mCaptureHelper->Open(name); }
  void do_ClosePlayout() override { mPlayoutHelper->Close(); }
  void do_CloseCapture() override { mCaptureHelper->Close(); }
  bool do_ListPlayoutDevices(DeviceListCallback, void*) override { return true; }
  bool do_ListCaptureDevices(DeviceListCallback, void*) override { return true; }
  void do_StartPlayout() override { mPlayoutHelper->Start(mPlayoutManual); }
  void do_StartCapture() override { mCaptureHelper->Start(mCaptureManual); }
  void do_StopPlayout() override { mPlayoutHelper->Stop(); }
  void do_StopCapture() override { mCaptureHelper->Stop(); }
  bool do_GetDefaultCaptureDeviceId(char* buffer, int length) override;
  bool do_GetDefaultPlayoutDeviceId(char* buffer, int length) override;
  float do_MeasureCaptureHeadroomMs() override { return mCaptureRing->GetHeadroom(); }
  float do_MeasurePlayoutHeadroomMs() override { return mPlayoutRing->GetHeadroom(); }
  float do_MeasureCaptureDelayMs() override { return do_MeasureCaptureHeadroomMs(); }
  float do_MeasurePlayoutDelayMs() override { return do_MeasurePlayoutHeadroomMs(); }
  void do_ResetCaptureHeadroomMs(float ms) override { mCaptureRing->SetHeadroom(ms); }
  void do_ResetPlayoutHeadroomMs(float ms) override { mPlayoutRing->SetHeadroom(ms); }

 private:
  std::unique_ptr<TestHelpers> mCaptureHelper;
  std::unique_ptr<TestHelpers> mPlayoutHelper;
  float mInitialCaptureHeadroom = 10.0f;
  bool mPlayoutManual = false;
  bool mCaptureManual = false;
};
