#pragma once
// The media sessions as far as the engine and its session group use them: the session's type and
// id, its library media session, its two connections and renderer, transmit state, codec lists,
// descriptors, bandwidth and FEC figures, statistics and close. Receive and transmit start with
// a codec and a far-end address, mute and DSCP are here in the small form the engine's tests
// and the loopback peers need.
//
// Locks: the session's own lock first, then its group's API lock (getLock()).

#include <atomic>
#include <mutex>
#include <vector>

#include "media/mavo/src/main/Session.h"
#include "media/mavo/src/main/SessionGroupImpl.h"

namespace NUV {
namespace media {
namespace rtp {

class SessionImpl : public SessionTest {
 public:
  SessionImpl(SessionGroupImpl* group, const SessionType& type, RefPtr<Zel::MediaSession> mediaSession,
              SharedPtr<Connection> rtp, SharedPtr<Connection> rtcp);
  ~SessionImpl() override;

  static std::atomic<int> numInstances;

  // Session
  SessionType getType() override { return sessionType_; }
  int getLocalRTPPort() override;
  int getLocalRTCPPort() override;
  bool setRenderSink(RenderSink* sink, MediaFormat* format, MAVOError* error, bool useRenderBuffer) override;
  bool addReceiveCodec(SharedPtr<Codec> codec, MAVOError* error) override;
  bool addTransmitCodec(SharedPtr<Codec> codec, MAVOError* error) override;
  std::vector<SharedPtr<Codec>> getTransmitCodecList() override;
  std::vector<SharedPtr<Codec>> getReceiveCodecList() override;
  bool startMediaReceive(CryptoParams* crypto, MAVOError* error) override;
  bool stopMediaReceive(MAVOError* error) override;
  bool startMediaTransmit(const std::string& address, unsigned int port, CryptoParams* crypto, MAVOError* error) override;
  bool startMediaTransmit(CryptoParams* crypto, MAVOError* error) override;
  bool stopMediaTransmit(MAVOError* error) override;
  bool setRemoteAddress(const std::string& address, unsigned int port, MAVOError* error) override;
  bool setDSCPMarking(unsigned int rtpDscp, unsigned int rtcpDscp, MAVOError* error) override;
  bool mute(MAVOError* error) override;
  bool unmute(MAVOError* error) override;
  bool getMuteState(bool& muted, MAVOError* error) override;
  SharedPtr<MediaStatistics> getMediaStatistics(MAVOError* error) override;
  std::string getRemoteIP() override;
  int getAvailableBandwidth() override { return availableBandwidth_; }

  // What the session group uses
  int getSessionId() const { return sessionId_; }
  RefPtr<Zel::MediaSession> getMediaSession();
  bool isTransmitStarted() const { return transmitStarted_; }
  bool hasTransmitted() const { return transmitEverStarted_; }
  bool isMuted();
  bool isTransmitting();
  bool isReceiving();
  /// The receive state as of the group's last update, for lock-free readers.
  bool isReceivingSnapshot() const { return receivingSnapshot_; }
  void refreshSnapshot();
  RefPtr<Zel::MediaSessionDescriptor> getRemoteDescriptor();
  RefPtr<Zel::MediaSessionDescriptor> getLocalDescriptor();
  std::vector<SharedPtr<Codec>> getTransmitCodecListWithLock() { return transmitCodecs_; }
  std::vector<SharedPtr<Codec>> getReceiveCodecListWithLock() { return receiveCodecs_; }
  virtual int getMinimumRequiredSendBitRate() = 0;
  int getFECOverhead();
  void adjustBitratesForFECOverhead(int bitrateReduction);
  virtual void updateMaxSendBitRate(int mediaBitrate) {}
  bool setRtpSendStats(RefPtr<Zel::AccumulatedSendStats> stats, bool logStats);
  bool setRtpStats(RefPtr<Zel::AccumulatedStats> stats, bool logStats);
  virtual SharedPtr<MediaStatistics> getMediaStatisticsWithLock(MAVOError* error) = 0;
  bool close(MAVOError* error);
  bool isClosed(MAVOError* error);

 protected:
  bool startTransmitCommon(MAVOError* error);
  void stopMediaTransmitCommon();
  void fillStatistics(MediaStatistics& stats);
  bool validCodec(SharedPtr<Codec> codec);

  std::atomic<bool> transmitStarted_{false};
  std::atomic<bool> transmitEverStarted_{false};
  Mutex sessionMutex_;
  std::atomic<bool> closing_{false};
  RefPtr<Zel::MediaSession> mediaSession_;
  SharedPtr<Connection> rtpConnection_;
  SharedPtr<Connection> rtcpConnection_;
  SharedPtr<SessionGroupImpl> sessionGroup_;
  SessionType sessionType_;
  int sessionId_ = -1;
  std::atomic<bool> muted_{false};
  bool remoteAddressSet_ = false;
  std::atomic<bool> receivingSnapshot_{false};
  std::mutex statsMutex_;
  RefPtr<Zel::AccumulatedStats> rtpStats_;
  RefPtr<Zel::AccumulatedSendStats> rtpSendStats_;
  std::vector<SharedPtr<Codec>> transmitCodecs_;
  std::vector<SharedPtr<Codec>> receiveCodecs_;
  RefPtr<MAVORenderer> renderer_;
  int availableBandwidth_ = 0;
};

class AudioSessionImpl : public SessionImpl, public AudioSession {
 public:
  AudioSessionImpl(SessionGroupImpl* group, const SessionType& type, RefPtr<Zel::MediaSession> mediaSession,
                   SharedPtr<Connection> rtp, SharedPtr<Connection> rtcp);
  bool startMediaTransmit(CryptoParams* crypto, MAVOError* error) override;
  using SessionImpl::startMediaTransmit;
  bool stopMediaTransmit(MAVOError* error) override;
  bool mute(MAVOError* error) override;
  bool unmute(MAVOError* error) override;
  int getMinimumRequiredSendBitRate() override;
  SharedPtr<MediaStatistics> getMediaStatisticsWithLock(MAVOError* error) override;
  bool getVad() const { return vadEnabled_; }

 private:
  bool vadEnabled_ = false;
  bool dtmfActive_ = false;
};

class VideoSessionImpl : public SessionImpl, public VideoSession {
 public:
  VideoSessionImpl(SessionGroupImpl* group, const SessionType& type, RefPtr<Zel::MediaSession> mediaSession,
                   SharedPtr<Connection> rtp, SharedPtr<Connection> rtcp);
  bool startMediaTransmit(CryptoParams* crypto, MAVOError* error) override;
  using SessionImpl::startMediaTransmit;
  bool stopMediaTransmit(MAVOError* error) override;
  bool unmute(MAVOError* error) override;
  int getMinimumRequiredSendBitRate() override;
  void updateMaxSendBitRate(int mediaBitrate) override;
  SharedPtr<MediaStatistics> getMediaStatisticsWithLock(MAVOError* error) override;
};

}  // namespace rtp
}  // namespace media
}  // namespace NUV
