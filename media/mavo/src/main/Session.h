#pragma once
// Media sessions as the program holds them: one stream of a call (main audio, main video or
// presentation video), built by its session group.

#include <string>
#include <vector>

#include "media/mavo/src/main/Codec.h"
#include "media/mavo/src/main/MAVORenderer.h"
#include "media/mavo/src/main/SessionType.h"

namespace NUV {
namespace media {
namespace rtp {

/// SRTP parameters of a direction; they travel as descriptor data for now.
struct CryptoParams {
  int suite = 0;  // 1 AES_CM_128_HMAC_SHA1_32, 2 AES_CM_128_HMAC_SHA1_80
  std::string keyBase64;
};

class MediaStatistics : public RefCounted {
 public:
  ~MediaStatistics() override = default;
  SharedPtr<Codec> receiveCodec;
  SharedPtr<Codec> transmitCodec;
  unsigned long packetsReceived = 0;
  unsigned long octetsReceived = 0;
  long packetsLost = 0;
  unsigned long packetsSent = 0;
  unsigned long octetsSent = 0;
  unsigned jitter = 0;
  // What the far end said in its last sender report.
  bool haveRemoteSenderReport = false;
  unsigned long remotePacketsSent = 0;
  // What the far end's receiver report said about our stream.
  int remoteFractionLost = 0;
  long remotePacketsLost = 0;
  unsigned long remoteExtHighestSeq = 0;
};

class AudioStatistics : public virtual MediaStatistics {};

class VideoStatistics : public virtual MediaStatistics {
 public:
  unsigned transmitFrameWidth = 0;
  unsigned transmitFrameHeight = 0;
  float receiveFrameRate = 0;
  float transmitFrameRate = 0;
};

class Session : public RefCounted {
 public:
  ~Session() override = default;
  virtual SessionType getType() = 0;
  virtual int getLocalRTPPort() = 0;
  virtual int getLocalRTCPPort() = 0;
  virtual bool setRenderSink(RenderSink* sink, MediaFormat* format, MAVOError* error, bool useRenderBuffer) = 0;
  virtual bool addReceiveCodec(SharedPtr<Codec> codec, MAVOError* error) = 0;
  virtual bool addTransmitCodec(SharedPtr<Codec> codec, MAVOError* error) = 0;
  virtual std::vector<SharedPtr<Codec>> getTransmitCodecList() = 0;
  virtual std::vector<SharedPtr<Codec>> getReceiveCodecList() = 0;
  virtual bool startMediaReceive(CryptoParams* crypto, MAVOError* error) = 0;
  virtual bool stopMediaReceive(MAVOError* error) = 0;
  virtual bool startMediaTransmit(const std::string& address, unsigned int port, CryptoParams* crypto,
                                  MAVOError* error) = 0;
  virtual bool startMediaTransmit(CryptoParams* crypto, MAVOError* error) = 0;
  virtual bool stopMediaTransmit(MAVOError* error) = 0;
  virtual bool setRemoteAddress(const std::string& address, unsigned int port, MAVOError* error) = 0;
  virtual bool setDSCPMarking(unsigned int rtpDscp, unsigned int rtcpDscp, MAVOError* error) = 0;
  virtual bool mute(MAVOError* error) = 0;
  virtual bool unmute(MAVOError* error) = 0;
  virtual bool getMuteState(bool& muted, MAVOError* error) = 0;
  virtual SharedPtr<MediaStatistics> getMediaStatistics(MAVOError* error) = 0;
};

class AudioSession : public virtual Session {
 public:
  ~AudioSession() override = default;
};

class VideoSession : public virtual Session {
 public:
  ~VideoSession() override = default;
};

class SessionTest : public virtual Session {
 public:
  virtual std::string getRemoteIP() = 0;
  virtual int getAvailableBandwidth() = 0;
  ~SessionTest() override = default;
};

}  // namespace rtp
}  // namespace media
}  // namespace NUV
