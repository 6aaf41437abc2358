/*
 * Connects the generic device interface to two TestHelpers, one for each direction, which work on
 * the ring buffers of the base class. The constructor builds the helpers, configures both
 * directions as float and, if a gain is set, joins the helpers through one echo path. The start
 * hooks pass on the manual flags, so a harness has to configure a direction before starting it.
 */
#include "plugins/audio/platform/audio/code/audioio/TestInterface.h"

#include <cstring>

namespace {
// Copies at most `length` bytes of `name`, zero-filling the rest (no terminator when short).
void copyName(const char* name, char* buffer, int length) {
  if (!buffer || length <= 0) return;
  std::strncpy(buffer, name, size_t(length));
}
}  // namespace

TestInterface::TestInterface(int engineRate, int blockMs, GstClock* clock) : DeviceInterface(engineRate, blockMs, clock) {
  mCaptureHelper.reset(new TestHelpers(TEST_HELPER_CAPTURE, mCaptureRing.get()));
  mPlayoutHelper.reset(new TestHelpers(TEST_HELPER_PLAYOUT, mPlayoutRing.get()));
  ConfigureCapture(engineRate, blockMs, DEVICE_DATA_FLOAT, RINGBUFFER_PRIORITY_WAIT);
  ConfigurePlayout(engineRate, blockMs, DEVICE_DATA_FLOAT, RINGBUFFER_PRIORITY_NONE);
  // A gain of 0 means that no echo is wanted, and both helpers then run without a path.
  if (const float gain = TestEchoPath::GainFromEnvironment()) {
    // Both helpers share ownership, so the path lives until the last of them is gone.
    auto echo = std::make_shared<TestEchoPath>(gain);
    mCaptureHelper->SetEchoPath(echo);
    mPlayoutHelper->SetEchoPath(echo);
  }
}

TestInterface::~TestInterface() {
  // The timer threads touch the ring buffers that the base class owns: end them first.
  mCaptureHelper->Stop();
  mPlayoutHelper->Stop();
}

void TestInterface::TestConfigureCapture(bool manual, int rate, int headroomMs, DeviceDataType type,
                                         RingbufferPriority priority) {
  mCaptureManual = manual;
  // Kept separately because InitialCaptureHeadroom reports it.
  mInitialCaptureHeadroom = float(headroomMs);
  ConfigureCapture(rate, headroomMs, type, priority);
}

void TestInterface::TestConfigurePlayout(bool manual, int rate, int headroomMs, DeviceDataType type,
                                         RingbufferPriority priority) {
  mPlayoutManual = manual;
  ConfigurePlayout(rate, headroomMs, type, priority);
}

bool TestInterface::do_GetDefaultCaptureDeviceId(char* buffer, int length) {
  copyName(kCaptureName, buffer, length);
  return true;
}

bool TestInterface::do_GetDefaultPlayoutDeviceId(char* buffer, int length) {
  copyName(kPlayoutName, buffer, length);
  return true;
}
