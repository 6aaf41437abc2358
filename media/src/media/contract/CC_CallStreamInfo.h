#pragma once
// The stream record of the call media model: the value behind CC_StreamInfo. The live record
// of a call (CC_CallMediaInfo) keeps one per stream id and changes it through the setters
// below under its own lock; snapshots hand out copies.
//
// A default record has stream id -1, type -1 (unknown), group -1, both sides NONE with no
// error, local port -1 and no statistics.

#include <string>

#include "media/src/media/contract/CC_CallStreamStatistics.h"
#include "media/src/media/contract/CC_StreamInfo.h"
#include "media/src/media/contract/StreamType.h"

namespace nuv {
namespace ecc {

class CC_CallStreamInfo : public CC_StreamInfo {
 public:
  CC_CallStreamInfo() = default;
  CC_CallStreamInfo(const CC_CallStreamInfo&) = default;
  CC_CallStreamInfo& operator=(const CC_CallStreamInfo&) = default;

  MediaState::MediaStateType getTxState() const override { return txState_; }
  MediaError::MediaErrorCode getTxErrorCode() const override { return txError_; }
  MediaState::MediaStateType getRxState() const override { return rxState_; }
  MediaError::MediaErrorCode getRxErrorCode() const override { return rxError_; }
  bool getStatsValid() const override { return statsValid_; }
  bool getStatsSentPackets(int& value) const override;
  bool getStatsTransmitPacketsReceived(int& value) const override;
  bool getStatsTransmitPacketsLost(int& value) const override;
  bool getStatsTransmitPercentLost(float& value) const override;
  bool getStatsTransmitCumPercentLost(float& value) const override;
  bool getStatsTransmitBitrate(int& value) const override;
  bool getStatsTransmitJitter(int& value) const override;
  bool getStatsTransmitRoundTrip(int& value) const override;
  bool getStatsReceivedPackets(int& value) const override;
  bool getStatsReceivePacketsLost(int& value) const override;
  bool getStatsReceivePercentLost(float& value) const override;
  bool getStatsReceiveCumPercentLost(float& value) const override;
  bool getStatsReceiveBitrate(int& value) const override;
  bool getStatsReceiveJitter(int& value) const override;
  bool getStatsTransmitFrameWidth(int& value) const override;
  bool getStatsTransmitFrameHeight(int& value) const override;
  bool getStatsReceiveFrameWidth(int& value) const override;
  bool getStatsReceiveFrameHeight(int& value) const override;
  bool getStatsTransmittedFramesPerSecond(float& value) const override;
  bool getStatsReceivedFramesPerSecond(float& value) const override;
  /// "Video Stream: TxState=MediaState::STARTED, TxErrorCode=MediaError::NONE, …,
  /// SentPackets=120, …, ReceivedFramesPerSecond=n/a" (one line).
  std::string toString() const override;
  int getLocalPort() const override { return localPort_; }

  int getStreamId() const { return streamId_; }
  StreamType getStreamType() const { return streamType_; }
  int getGroupId() const { return groupId_; }
  /// The remote picture's width as the media last reported it (0 before any report), whether
  /// or not statistics have arrived yet: what a video window needs to know to open.
  int getReceiveFrameWidth() const { return receiveFrameWidth_; }

  /// Identity of a stream the media binding allocated; both sides become ALLOCATED, while
  /// errors and statistics stay.
  void allocate(int groupId, int streamId, StreamType type, int localPort);
  void setTxState(MediaState::MediaStateType state, MediaError::MediaErrorCode error);
  void setRxState(MediaState::MediaStateType state, MediaError::MediaErrorCode error);
  /// Takes every field of the sample except the four frame sizes, and marks the statistics
  /// valid.
  void setStatistics(const CC_CallStreamStatistics& statistics);
  /// Both return true when the width or the height differs from the stored one.
  bool setTxResolution(int width, int height);
  bool setRxResolution(int width, int height);

 private:
  bool txAvailable() const { return txState_ == MediaState::STARTED && statsValid_; }
  bool rxAvailable() const { return rxState_ == MediaState::STARTED && statsValid_; }

  int streamId_ = -1;
  StreamType streamType_ = static_cast<StreamType>(-1);
  int groupId_ = -1;
  MediaState::MediaStateType txState_ = MediaState::NONE;
  MediaState::MediaStateType rxState_ = MediaState::NONE;
  MediaError::MediaErrorCode txError_ = MediaError::NONE;
  MediaError::MediaErrorCode rxError_ = MediaError::NONE;
  int localPort_ = -1;
  bool statsValid_ = false;
  int sentPackets_ = 0;
  int transmitPacketsReceived_ = 0;
  int transmitPacketsLost_ = 0;
  float transmitPercentLost_ = 0;
  float transmitCumPercentLost_ = 0;
  int transmitBitrate_ = 0;
  int transmitJitter_ = 0;
  int transmitRoundTrip_ = 0;
  int receivedPackets_ = 0;
  int receivePacketsLost_ = 0;
  float receivePercentLost_ = 0;
  float receiveCumPercentLost_ = 0;
  int receiveBitrate_ = 0;
  int receiveJitter_ = 0;
  int transmitFrameWidth_ = 0;
  int transmitFrameHeight_ = 0;
  int receiveFrameWidth_ = 0;
  int receiveFrameHeight_ = 0;
  float transmittedFramesPerSecond_ = 0;
  float receivedFramesPerSecond_ = 0;
};

}  // namespace ecc
}  // namespace nuv
