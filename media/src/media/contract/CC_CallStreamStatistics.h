#pragma once
// One statistics sample of a media stream, as the media providers report it per stream
// (MediaTerminationObserver::onMediaStatisticsUpdated). Twenty 32-bit fields in this order;
// counts, bit rates (kbit/s), jitter and round trip (ms) are integers, percentages and frame
// rates floats. The call media record takes every field except the four frame sizes, which it
// learns from resolution changes instead.

#include <cstdint>

namespace nuv {
namespace ecc {

class CC_CallStreamStatistics {
 public:
  int32_t receivedPackets = 0;
  int32_t receivePacketsLost = 0;
  float receivePercentLost = 0;
  float receiveCumPercentLost = 0;
  int32_t receiveBitrate = 0;
  int32_t receiveJitter = 0;
  int32_t sentPackets = 0;
  int32_t transmitPacketsReceived = 0;  // as the far end reports them
  int32_t transmitPacketsLost = 0;
  float transmitPercentLost = 0;
  float transmitCumPercentLost = 0;
  int32_t transmitBitrate = 0;
  int32_t transmitJitter = 0;
  int32_t transmitRoundTrip = 0;
  int32_t transmitFrameWidth = 0;
  int32_t transmitFrameHeight = 0;
  int32_t receiveFrameWidth = 0;
  int32_t receiveFrameHeight = 0;
  float transmittedFramesPerSecond = 0;
  float receivedFramesPerSecond = 0;
};

static_assert(sizeof(float) == 4 && sizeof(CC_CallStreamStatistics) == 20 * 4,
              "twenty 32-bit fields");

}  // namespace ecc
}  // namespace nuv
