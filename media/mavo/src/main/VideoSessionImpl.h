#pragma once
// The video session, for SessionType::Video and SessionType::Presentation: its transmit follows
// the bandwidth the group grants (paused on a grant of 0 or less, resumed with a key frame when
// a positive grant follows), and mute stops sending altogether.

#include "media/mavo/src/main/SessionImpl.h"

namespace NUV {
namespace media {
namespace rtp {

class VideoSessionImpl : public SessionImpl, public VideoSession {
 public:
  VideoSessionImpl(SessionGroupImpl* group, const SessionType& type, RefPtr<Zel::MediaSession> mediaSession,
                   SharedPtr<Connection> rtp, SharedPtr<Connection> rtcp);
  ~VideoSessionImpl() override;

  // SessionTest
  int getAvailableBandwidth() override { return availableBandwidth_; }

  // Session
  bool startMediaTransmit(const std::string& address, unsigned int port, CryptoParams* crypto,
                          MAVOError* error) override;
  using SessionImpl::startMediaTransmit;
  bool stopMediaTransmit(MAVOError* error) override;
  bool mute(MAVOError* error) override;
  bool unmute(MAVOError* error) override;

  // SessionImpl
  void updateMaxSendBitRate(int mediaBitrate) override;
  int getMinimumRequiredSendBitRate() override;
  SharedPtr<MediaStatistics> getMediaStatisticsWithLock(MAVOError* error) override;

  bool isBandwidthAvailable() const { return availableBandwidth_ > 0; }

 private:
  void populateStatistics(SharedPtr<VideoStatistics> stats, MAVOError* error);

  std::atomic<int> availableBandwidth_{0};
};

}  // namespace rtp
}  // namespace media
}  // namespace NUV
