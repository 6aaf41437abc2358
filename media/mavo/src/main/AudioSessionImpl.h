#pragma once
// The audio session: a session of SessionType::Audio with the audio controls (DTMF as RFC 4733
// telephone events, the call's speaker level, voice activity detection, mix channels) and the
// microphone mute, which acts on the process-wide capture path while the session transmits.

#include "media/mavo/src/main/SessionImpl.h"

namespace NUV {
namespace media {
namespace rtp {

class AudioSessionImpl : public SessionImpl, public AudioSession {
 public:
  AudioSessionImpl(SessionGroupImpl* group, const SessionType& type, RefPtr<Zel::MediaSession> mediaSession,
                   SharedPtr<Connection> rtp, SharedPtr<Connection> rtcp);
  ~AudioSessionImpl() override;

  // SessionTest
  int getAvailableBandwidth() override;

  // Session
  bool startMediaTransmit(const std::string& address, unsigned int port, CryptoParams* crypto,
                          MAVOError* error) override;
  using SessionImpl::startMediaTransmit;
  bool stopMediaTransmit(MAVOError* error) override;
  bool mute(MAVOError* error) override;
  bool unmute(MAVOError* error) override;

  // AudioSession
  bool startDTMF(DTMFDigit digit, MAVOError* error) override;
  bool stopDTMF(MAVOError* error) override;
  bool setDTMFPayloadType(unsigned int payloadType, MAVOError* error) override;
  int getDTMFPayloadType(MAVOError* error) override;
  bool setVolumeLevel(unsigned int level, MAVOError* error) override;
  int getVolumeLevel(MAVOError* error) override;
  bool setVad(bool enable, MAVOError* error) override;
  bool getVad(bool& enabled, MAVOError* error) override;
  bool setMixChannels(unsigned int inbound, unsigned int outbound, MAVOError* error) override;
  bool getMixChannels(unsigned int& inbound, unsigned int& outbound, MAVOError* error) override;

  // SessionImpl
  void updateMaxSendBitRate(int mediaBitrate) override;
  int getMinimumRequiredSendBitRate() override;
  SharedPtr<MediaStatistics> getMediaStatisticsWithLock(MAVOError* error) override;

  /// Caller holds the session and the group lock.
  void muteWithLock();
  void unmuteWithLock();
  /// No remote descriptor, or no telephone-event codec in it.
  bool isDTMFCodecNull();
  bool isDTMFActive() const { return dtmfActive_; }

 private:
  bool vadEnabled_ = false;
  bool dtmfActive_ = false;
};

}  // namespace rtp
}  // namespace media
}  // namespace NUV
