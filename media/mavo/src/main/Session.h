#pragma once
// Media sessions as the program holds them: one stream of a call (main audio, main video or
// presentation video), built by its session group (SessionGroup::addSession).
//
// Every operation takes an optional MAVOError* last, resets it, and fills it on failure; the
// result is false, 0, -1 or empty then. Once the session is closed every operation fails with
// MAVO_INVALID_OBJECT "Session is no longer valid" (getType still answers).
//
// Threading: any thread. A session's own lock is taken before its group's lock.

#include <string>
#include <vector>

#include "media/mavo/src/main/Codec.h"
#include "media/mavo/src/main/CryptoParams.h"
#include "media/mavo/src/main/MAVORenderer.h"
#include "media/mavo/src/main/MediaStatistics.h"
#include "media/mavo/src/main/SessionType.h"

namespace NUV {
namespace media {
namespace rtp {

class Session : public RefCounted {
 public:
  ~Session() override = default;
  virtual SessionType getType() = 0;
  /// The ports this side receives RTP and RTCP on; 0 once closed.
  virtual int getLocalRTPPort() = 0;
  virtual int getLocalRTCPPort() = 0;
  virtual bool setRenderSink(RenderSink* sink, MediaFormat* format, MAVOError* error, bool useRenderBuffer) = 0;
  /// Codecs, newest first; a codec of a payload type already listed replaces that entry.
  virtual bool addReceiveCodec(SharedPtr<Codec> codec, MAVOError* error) = 0;
  virtual bool addTransmitCodec(SharedPtr<Codec> codec, MAVOError* error) = 0;
  virtual std::vector<SharedPtr<Codec>> getTransmitCodecList() = 0;
  virtual std::vector<SharedPtr<Codec>> getReceiveCodecList() = 0;
  /// Receive with the far end's SRTP key (null or profile 0: plain RTP).
  virtual bool startMediaReceive(CryptoParams* crypto, MAVOError* error) = 0;
  virtual bool stopMediaReceive(MAVOError* error) = 0;
  /// Transmit to `address`:`port` (RTCP to port + 1) with this side's SRTP key.
  virtual bool startMediaTransmit(const std::string& address, unsigned int port, CryptoParams* crypto,
                                  MAVOError* error) = 0;
  /// Transmit to the address given earlier to setRemoteAddress.
  virtual bool startMediaTransmit(CryptoParams* crypto, MAVOError* error) = 0;
  virtual bool stopMediaTransmit(MAVOError* error) = 0;
  virtual bool setRemoteAddress(const std::string& address, unsigned int port, MAVOError* error) = 0;
  /// DSCP code points (0-63) for the RTP and the RTCP socket (IP TOS = dscp << 2).
  virtual bool setDSCPMarking(unsigned int rtp_dscp, unsigned int rtcp_dscp, MAVOError* error) = 0;
  virtual bool mute(MAVOError* error) = 0;
  virtual bool unmute(MAVOError* error) = 0;
  virtual bool getMuteState(bool& muted, MAVOError* error) = 0;
  /// An AudioStatistics or VideoStatistics snapshot; check the error as well as the pointer.
  virtual SharedPtr<MediaStatistics> getMediaStatistics(MAVOError* error) = 0;
};

class AudioSession : public virtual Session {
 public:
  /// Sends one RFC 4733 telephone event until stopDTMF; needs transmit and a DTMF payload type.
  virtual bool startDTMF(DTMFDigit digit, MAVOError* error) = 0;
  virtual bool stopDTMF(MAVOError* error) = 0;
  virtual bool setDTMFPayloadType(unsigned int payloadType, MAVOError* error) = 0;
  virtual int getDTMFPayloadType(MAVOError* error) = 0;
  /// The call's speaker level, 0-100, shared by every audio session of the group.
  virtual bool setVolumeLevel(unsigned int level, MAVOError* error) = 0;
  virtual int getVolumeLevel(MAVOError* error) = 0;
  virtual bool setVad(bool enable, MAVOError* error) = 0;
  virtual bool getVad(bool& enabled, MAVOError* error) = 0;
  /// Mix-channel masks: bit 0 the local device, bit n the process-wide mix channel n. The
  /// inbound mask names where received audio goes, the outbound mask what is sent.
  virtual bool setMixChannels(unsigned int inbound, unsigned int outbound, MAVOError* error) = 0;
  virtual bool getMixChannels(unsigned int& inbound, unsigned int& outbound, MAVOError* error) = 0;
  ~AudioSession() override = default;
};

class VideoSession : public virtual Session {
 public:
  ~VideoSession() override = default;
};

/// Test hooks of a session.
class SessionTest : public virtual Session {
 public:
  virtual std::string getRemoteIP() = 0;
  virtual int getAvailableBandwidth() = 0;
  ~SessionTest() override = default;
};

}  // namespace rtp
}  // namespace media
}  // namespace NUV
