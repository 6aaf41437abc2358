#pragma once
// Read-only view of one media stream of a call: the state and last error of each side, the
// local port and the latest statistics. A call-information snapshot hands these out
// (CC_CallInfo::getAudioStreamInfo, getVideoStreamInfo).
//
// Every getStats... getter returns whether the figure is available and writes its argument
// only then: transmit figures while the transmit side is STARTED and a statistics sample has
// arrived, receive figures likewise for the receive side.

#include <string>

#include "media/src/media/contract/MediaError.h"
#include "media/src/media/contract/MediaState.h"

namespace nuv {
namespace ecc {

class CC_StreamInfo {
 public:
  virtual ~CC_StreamInfo() {}
  virtual MediaState::MediaStateType getTxState() const = 0;
  virtual MediaError::MediaErrorCode getTxErrorCode() const = 0;
  virtual MediaState::MediaStateType getRxState() const = 0;
  virtual MediaError::MediaErrorCode getRxErrorCode() const = 0;
  /// True once a statistics sample has been stored.
  virtual bool getStatsValid() const = 0;
  virtual bool getStatsSentPackets(int& value) const = 0;
  virtual bool getStatsTransmitPacketsReceived(int& value) const = 0;
  virtual bool getStatsTransmitPacketsLost(int& value) const = 0;
  virtual bool getStatsTransmitPercentLost(float& value) const = 0;
  virtual bool getStatsTransmitCumPercentLost(float& value) const = 0;
  virtual bool getStatsTransmitBitrate(int& value) const = 0;
  virtual bool getStatsTransmitJitter(int& value) const = 0;
  virtual bool getStatsTransmitRoundTrip(int& value) const = 0;
  virtual bool getStatsReceivedPackets(int& value) const = 0;
  virtual bool getStatsReceivePacketsLost(int& value) const = 0;
  virtual bool getStatsReceivePercentLost(float& value) const = 0;
  virtual bool getStatsReceiveCumPercentLost(float& value) const = 0;
  virtual bool getStatsReceiveBitrate(int& value) const = 0;
  virtual bool getStatsReceiveJitter(int& value) const = 0;
  virtual bool getStatsTransmitFrameWidth(int& value) const = 0;
  virtual bool getStatsTransmitFrameHeight(int& value) const = 0;
  virtual bool getStatsReceiveFrameWidth(int& value) const = 0;
  virtual bool getStatsReceiveFrameHeight(int& value) const = 0;
  virtual bool getStatsTransmittedFramesPerSecond(float& value) const = 0;
  virtual bool getStatsReceivedFramesPerSecond(float& value) const = 0;
  /// One log line: the kind, both states and errors, and every statistic ("n/a" when the
  /// getter has none).
  virtual std::string toString() const = 0;
  virtual int getLocalPort() const = 0;
};

}  // namespace ecc
}  // namespace nuv
