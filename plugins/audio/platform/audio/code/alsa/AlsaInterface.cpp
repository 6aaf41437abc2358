/*
 * Connects the ring buffers of the base class to two ALSA helpers, one for each direction. Opening
 * a device fixes its rate; starting it sizes the ring for that rate, enables both ends and only
 * then starts the helper. Headroom comes from the rings, and sample rates come from the helpers.
 */
#include "plugins/audio/platform/audio/code/alsa/AlsaInterface.h"

#include <algorithm>

AlsaInterface::AlsaInterface(int engineRate, int blockMs, GstClock* clock) : DeviceInterface(engineRate, blockMs, clock) {
  mCaptureHelper.reset(new AlsaHelpers(ALSA_CAPTURE, mCaptureRing.get()));
  mPlayoutHelper.reset(new AlsaHelpers(ALSA_PLAYOUT, mPlayoutRing.get()));
}

AlsaInterface::~AlsaInterface() {
  // The I/O threads use the base class's ring buffers: end them first.
  mCaptureHelper->Close();
  mPlayoutHelper->Close();
}

void AlsaInterface::do_StartCapture() {
  // Waiting priority makes a capture read block until the device has delivered enough samples.
  ConfigureCapture(mCaptureHelper->GetSamplerate(), 10, DEVICE_DATA_FLOAT, RINGBUFFER_PRIORITY_WAIT);
  // Configure resets the ring, so reading and writing start again after it.
  mCaptureRing->StartRead();
  mCaptureRing->StartWrite();
  mCaptureHelper->Start(mManual);
}

void AlsaInterface::do_StartPlayout() {
  // Playout reads do not wait for data, so the device thread is not held up by a late engine.
  ConfigurePlayout(mPlayoutHelper->GetSamplerate(), 150, DEVICE_DATA_FLOAT, RINGBUFFER_PRIORITY_NONE);
  mPlayoutRing->StartRead();
  mPlayoutRing->StartWrite();
  mPlayoutHelper->Start(mManual);
}

// The fill turns negative when the reader has passed the writer; that is reported as no headroom.
float AlsaInterface::do_MeasureCaptureHeadroomMs() { return std::max(0.0f, mCaptureRing->GetHeadroom()); }
float AlsaInterface::do_MeasurePlayoutHeadroomMs() { return std::max(0.0f, mPlayoutRing->GetHeadroom()); }

bool AlsaInterface::do_GetCaptureDeviceSampleRate(int* rate) {
  *rate = mCaptureHelper->GetSamplerate();
  // A closed helper has rate 0, so the query then fails.
  return *rate > 0;
}

bool AlsaInterface::do_GetPlayoutDeviceSampleRate(int* rate) {
  *rate = mPlayoutHelper->GetSamplerate();
  return *rate > 0;
}
