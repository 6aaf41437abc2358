#pragma once
// The media record of one call as a plain, copyable value: its streams (by ascending stream
// id), whether media ever started, the volume and mute state last applied, the kinds of video
// it carries, and the bandwidth figures of its bandwidth policy with their reasons.
//
// Call-information snapshots carry a copy and read it without locks. Inside a live call the
// record is a CC_CallMediaInfo, which guards these fields with its own locks.
//
// Bandwidths are bit/s, -1 meaning not set. The "effective" bandwidth of a direction is the
// smaller of the bandwidth and its maximum when the maximum is set, else the bandwidth itself.

#include <map>

#include "media/src/media/contract/BandwidthReasonEnum.h"
#include "media/src/media/contract/CC_CallStreamInfo.h"
#include "media/src/media/contract/StreamType.h"
#include "media/src/media/contract/Units.h"
#include "media/src/media/model/CopyableAtomic.h"

namespace nuv {
namespace ecc {

class CC_CallMediaData {
 public:
  typedef Units<int, -1> Bandwidth;
  typedef std::map<int, CC_CallStreamInfo> Streams;

  CC_CallMediaData() = default;
  CC_CallMediaData(const CC_CallMediaData&) = default;
  CC_CallMediaData& operator=(const CC_CallMediaData&) = default;
  virtual ~CC_CallMediaData() {}

  const Streams& getStreams() const { return streams_; }
  /// The first stream of that type in ascending stream id, or a default record (stream id -1).
  CC_CallStreamInfo getStreamInfoByType(StreamType type) const;
  bool getMediaTxStarted() const { return mediaTxStarted_; }
  bool getMediaRxStarted() const { return mediaRxStarted_; }

  int getVolume() const { return volume_.load(); }
  bool getAudioMute() const { return audioMuted_.load(); }
  bool getVideoMute() const { return videoMuted_.load(); }
  bool getHasRemoteVideo() const { return hasRemoteVideo_; }
  bool getHasLocalVideo() const { return hasLocalVideo_; }
  bool getHasPresentationVideo() const { return hasPresentationVideo_; }

  /// Effective bandwidths (see above).
  Bandwidth getTxBandwidth() const;
  Bandwidth getRxBandwidth() const;
  Bandwidth getTxMaxBandwidth() const { return txMaxBandwidth_; }
  Bandwidth getRxMaxBandwidth() const { return rxMaxBandwidth_; }
  BandwidthReasonEnum::BandwidthReason getTxBandwidthReason() const { return txBandwidthReason_; }
  BandwidthReasonEnum::BandwidthReason getTxMaxBandwidthReason() const {
    return txMaxBandwidthReason_;
  }
  bool getTxFastAdaptationPolicy() const { return txFastAdaptationPolicy_; }

  // The inputs of the call's bandwidth policy.
  Bandwidth getClientStartingRxBandwidth() const { return clientStartingRxBandwidth_; }
  void setClientStartingRxBandwidth(Bandwidth value) { clientStartingRxBandwidth_ = value; }
  Bandwidth getClientStartingTxBandwidth() const { return clientStartingTxBandwidth_; }
  void setClientStartingTxBandwidth(Bandwidth value) { clientStartingTxBandwidth_ = value; }
  Bandwidth getSystemRxMaxBandwidth() const { return systemRxMax_; }
  void setSystemRxMaxBandwidth(Bandwidth value) { systemRxMax_ = value; }
  Bandwidth getSystemTxMaxBandwidth() const { return systemTxMax_; }
  void setSystemTxMaxBandwidth(Bandwidth value) { systemTxMax_ = value; }
  /// The service's configured default maxima, set when the call joins its service.
  Bandwidth getClientRxMaxBandwidth() const { return clientRxMax_; }
  void setClientRxMaxBandwidth(Bandwidth value) { clientRxMax_ = value; }
  Bandwidth getClientTxMaxBandwidth() const { return clientTxMax_; }
  void setClientTxMaxBandwidth(Bandwidth value) { clientTxMax_ = value; }
  /// The send limit that the far end signalled, reported through the media binding.
  Bandwidth getSignalledTxMaxBandwidth() const { return signalledTxMax_; }
  void setSignalledTxMaxBandwidth(Bandwidth value) { signalledTxMax_ = value; }

 protected:
  static Bandwidth effective(Bandwidth bandwidth, Bandwidth max);
  /// The streams and the two "media started" flags.
  static void copyStreamPart(const CC_CallMediaData& from, CC_CallMediaData& to);
  /// Every other field. A field added to the record joins one of the two parts.
  static void copyDataPart(const CC_CallMediaData& from, CC_CallMediaData& to);

  Streams streams_;
  bool mediaTxStarted_ = false;  // latches once any stream's transmit side STARTED
  bool mediaRxStarted_ = false;
  CopyableAtomic<bool> audioMuted_{false};
  CopyableAtomic<bool> videoMuted_{false};
  CopyableAtomic<int> volume_{-1};  // -1: never set
  Bandwidth txMaxBandwidth_;
  Bandwidth txBandwidth_;
  Bandwidth rxMaxBandwidth_;
  Bandwidth rxBandwidth_;
  BandwidthReasonEnum::BandwidthReason txMaxBandwidthReason_ = BandwidthReasonEnum::NotSet;
  BandwidthReasonEnum::BandwidthReason txBandwidthReason_ = BandwidthReasonEnum::NotSet;
  Bandwidth clientStartingRxBandwidth_;
  Bandwidth clientStartingTxBandwidth_;
  Bandwidth systemRxMax_;
  Bandwidth systemTxMax_;
  Bandwidth clientRxMax_;
  Bandwidth clientTxMax_;
  Bandwidth signalledTxMax_;
  bool txFastAdaptationPolicy_ = false;
  bool hasRemoteVideo_ = false;
  bool hasLocalVideo_ = false;
  bool hasPresentationVideo_ = false;
};

}  // namespace ecc
}  // namespace nuv
