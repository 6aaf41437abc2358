#pragma once
// The common part of the media sessions. A session wraps its media-layer session and two
// descriptors that it looks up in its group's endpoints each time: the local descriptor (what
// this side receives: receive codecs, receive direction, this side's SRTP key) and the remote
// descriptor (what it sends: transmit codecs, transmit direction, the far end's address and
// SRTP key, send rates). A change to either takes effect at the group's next update().
//
// Direction convention: hold mode 3 turns a direction on and 0 off; receiving means the local
// descriptor's mode is 2 or 3, transmitting that the remote descriptor's mode is 1 or 3.
//
// Locks: the session lock, then the group lock (getLock()), then the group's observer lock.
// Operations named ...WithLock expect the caller to hold the locks they name. The statistics
// record has a small lock of its own, taken last, so that the group can read it under its own
// lock while reports arrive under the session lock.

#include <atomic>
#include <mutex>
#include <vector>

#include "media/mavo/src/main/Session.h"
#include "media/mavo/src/main/SessionGroupImpl.h"

// The opening of a session operation after its trace: the session lock for the rest of the
// scope, and the refusal of a closed session with `failValue` (the error is filled).
#define MAVO_SESSION_OPEN(failValue)            \
  ScopedLock sessionLock_(sessionMutex_);       \
  if (MAVO_IS_CLOSED(isClosed(error))) {        \
    MAVO_RETURN_TRACE(3, failValue, "");        \
    return failValue;                           \
  }

namespace NUV {
namespace media {
namespace rtp {

class SessionImpl : public SessionTest {
 public:
  SessionImpl(SessionGroupImpl* group, const SessionType& type, RefPtr<Zel::MediaSession> mediaSession,
              SharedPtr<Connection> rtp, SharedPtr<Connection> rtcp);
  ~SessionImpl() override;

  static std::atomic<int> numInstances;

  // SessionTest
  std::string getRemoteIP() override;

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
  bool startMediaTransmit(CryptoParams* crypto, MAVOError* error) override;
  using Session::startMediaTransmit;
  bool setRemoteAddress(const std::string& address, unsigned int port, MAVOError* error) override;
  bool setDSCPMarking(unsigned int rtp_dscp, unsigned int rtcp_dscp, MAVOError* error) override;
  bool getMuteState(bool& muted, MAVOError* error) override;
  SharedPtr<MediaStatistics> getMediaStatistics(MAVOError* error) override;

  // Model and lifecycle
  bool setRenderSinkWithLock(RenderSink* sink, MediaFormat* format, MAVOError* error, bool useRenderBuffer);
  std::vector<SharedPtr<Codec>> getTransmitCodecListWithLock();
  std::vector<SharedPtr<Codec>> getReceiveCodecListWithLock();
  bool isValidCodecForSessionType(SharedPtr<Codec> codec);
  bool setRemoteAddressWithLock(const std::string& address, unsigned int port, MAVOError* error);
  /// A dotted IPv4 address other than 0.0.0.0 and 255.255.255.255 (inet_pton: no short,
  /// octal or hexadecimal forms).
  static bool isIPAddressValid(const std::string& address);
  /// 1 to 65534: the RTCP port (port + 1) must exist too.
  static bool isTransmitPortValid(unsigned int port);
  RefPtr<Zel::MediaSessionDescriptor> getLocalDescriptor();
  RefPtr<Zel::MediaSessionDescriptor> getRemoteDescriptor();
  void update();
  bool isClosed(MAVOError* error);
  bool close(MAVOError* error);

  // What the session group reads
  int getSessionId() const { return sessionId_; }
  RefPtr<Zel::MediaSession> getMediaSession() { return mediaSession_; }
  bool isTransmitStarted() const { return transmitStarted_; }
  bool hasTransmitted() const { return transmitEverStarted_; }
  bool isMuted();
  bool isReceiving();
  bool isTransmitting();
  /// The receive state as of the group's last update, for readers that hold no lock.
  bool isReceivingSnapshot() const { return receivingSnapshot_; }
  void refreshSnapshot();

  // Receive and transmit (caller holds the session and the group lock)
  bool startMediaTransmitCommon(const std::string& address, unsigned int port, CryptoParams* crypto, MAVOError* error);
  void stopMediaTransmitCommon();
  bool updateSRTP(RefPtr<Zel::MediaSessionDescriptor> descriptor, CryptoParams* crypto, MAVOError* error);
  bool convertCryptoParams(CryptoParams* crypto, RefPtr<Zel::CryptoParam> param, MAVOError* error);
  static bool sameCryptoParams(CryptoParams* crypto, RefPtr<Zel::CryptoParam> param);
  static int mavoToZelProfile(CryptoParams::CRYPTO_PROFILE profile);
  static void getExpectedKeySaltLen(CryptoParams::CRYPTO_PROFILE profile, int& keyLen, int& saltLen);

  // Send rates (the group calls these holding its lock)
  int getFECOverhead();
  void adjustBitratesForFECOverhead(int bitrateReduction);
  virtual void updateMaxSendBitRate(int mediaBitrate) = 0;
  virtual int getMinimumRequiredSendBitRate() = 0;

  // Statistics
  bool setRtpStats(RefPtr<Zel::AccumulatedStats> stats, bool logStats);
  void setRtpStatsWithLock(RefPtr<Zel::AccumulatedStats> stats, bool logStats);
  bool setRtpSendStats(RefPtr<Zel::AccumulatedSendStats> stats, bool logStats);
  void setRtpSendStatsWithLock(RefPtr<Zel::AccumulatedSendStats> stats, bool logStats);
  /// lost * 100 / (received + lost), 0 when nothing was counted.
  static float cumulativeLoss(int received, int lost);
  void logRtpStatsWithLock();
  void logRtpSendStatsWithLock();
  /// The caller holds the group lock (and, through getMediaStatistics, the session lock).
  virtual SharedPtr<MediaStatistics> getMediaStatisticsWithLock(MAVOError* error) = 0;
  RtpStats getRtpStats();

 protected:
  void initializeCommonStatistics(SharedPtr<MediaStatistics> stats);
  bool populateCommonMediaStatistics(SharedPtr<MediaStatistics> stats, MAVOError* error);
  /// The session's library media session, or null once closed (for the controls).
  RefPtr<Zel::MediaSession> mediaSessionWithLock() { return mediaSession_; }

  std::atomic<bool> transmitStarted_{false};
  std::atomic<bool> transmitEverStarted_{false};
  Mutex sessionMutex_;
  std::atomic<bool> closing_{false};
  RefPtr<Zel::MediaSession> mediaSession_;
  SharedPtr<Connection> rtpConnection_;
  SharedPtr<Connection> rtcpConnection_;
  SharedPtr<SessionGroupImpl> sessionGroup_;
  const SessionType sessionType_;
  int sessionId_ = -1;
  std::atomic<bool> muted_{false};
  bool remoteAddressSet_ = false;
  std::mutex statsMutex_;  // guards rtpStats_ only
  RtpStats rtpStats_;
  std::vector<SharedPtr<Codec>> transmitCodecs_;
  std::vector<SharedPtr<Codec>> receiveCodecs_;
  RefPtr<MAVORenderer> renderer_;
  std::atomic<bool> receivingSnapshot_{false};

 private:
  bool addCodec(SharedPtr<Codec> codec, bool receive, MAVOError* error);
};

}  // namespace rtp
}  // namespace media
}  // namespace NUV
