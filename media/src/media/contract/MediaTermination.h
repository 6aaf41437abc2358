#pragma once
// One media kind's streams. callId is the call's media group (the softphone passes the SIP
// stack's call handle); streamId is one media line of the call. Bandwidths are in kbit/s, -1
// for none. Results are true on success; an unknown group or stream gives false and is logged.
//
// Order of use: alloc (in the derived terminations), then rx and tx sides started and stopped
// independently, release to end the stream. A virtual base of AudioTermination and
// VideoTermination.

#include <memory>
#include <string>
#include <vector>

#include "media/src/media/contract/MediaCodec.h"

namespace nuv {
namespace ecc {

class EncryptionParameters;
class MediaParameters;
class MediaTerminationObserver;

class MediaTermination {
 public:
  virtual ~MediaTermination() {}
  /// Range for later allocations; a refusal is only logged.
  virtual void setPortRange(int low, int high) = 0;
  /// Caps of the call's bandwidths; an unknown call is ignored.
  virtual void setTxMaxBandwidth(int callId, int kbps) = 0;
  virtual void setRxMaxBandwidth(int callId, int kbps) = 0;
  /// Reports both sides as MediaState NONE / MediaError NONE to the observers.
  virtual bool release(int callId, int streamId) = 0;
  /// The stream's local RTP port.
  virtual bool getPort(int callId, int streamId, int& port) = 0;
  /// Encryption algorithm NONE: plain RTP.
  virtual bool rxStart(int callId, int streamId, std::shared_ptr<MediaParameters> parameters,
                       std::shared_ptr<EncryptionParameters> encryption) = 0;
  virtual bool setTxAddress(int callId, int streamId, const std::string& address, int port) = 0;
  virtual bool rxStop(int callId, int streamId) = 0;
  virtual bool txStart(int callId, int streamId, const std::string& address, int port,
                       std::shared_ptr<MediaParameters> parameters,
                       std::shared_ptr<EncryptionParameters> encryption) = 0;
  virtual bool txStop(int callId, int streamId) = 0;
  virtual bool setMute(int callId, int streamId, bool mute) = 0;
  /// False also when the stream is unknown.
  virtual bool isMuted(int callId, int streamId) = 0;
  virtual std::vector<MediaCodec::MediaCodecType> getCodecList() = 0;
  virtual bool setStartingTxBandwidth(int callId, int kbps) = 0;
  virtual bool setStartingRxBandwidth(int callId, int kbps) = 0;
  virtual bool setFastNetworkAdaptationPolicy(int callId, bool enabled, int kbps) = 0;
  /// Whether the far end runs the same media engine (always false for audio).
  virtual bool isRemoteEndPointMavoBased(int callId) = 0;
  virtual void addMediaTerminationObserver(MediaTerminationObserver* observer) = 0;
  virtual void removeMediaTerminationObserver(MediaTerminationObserver* observer) = 0;
};

}  // namespace ecc
}  // namespace nuv
