/*
 * Holds the lock-free logic of a call's media record: finding a stream by type, capping a
 * bandwidth by its maximum and copying the record in two parts. The split mirrors the two locks of
 * CC_CallMediaInfo, which copies each part under the matching lock. Nothing here locks, so callers
 * working on a live record take the lock first.
 */
#include "media/src/media/model/CC_CallMediaData.h"

#include <algorithm>

namespace nuv {
namespace ecc {

CC_CallStreamInfo CC_CallMediaData::getStreamInfoByType(StreamType type) const {
  for (const auto& entry : streams_) {
    if (entry.second.getStreamType() == type) return entry.second;
  }
  return CC_CallStreamInfo();
}

// A negative maximum means no cap. Bandwidth 2000000 under maximum 1000000 gives 1000000, while an
// unset bandwidth of -1 stays -1 even under a set maximum, being the smaller number.
CC_CallMediaData::Bandwidth CC_CallMediaData::effective(Bandwidth bandwidth, Bandwidth max) {
  if (max.value() < 0) return bandwidth;
  return std::min(max.value(), bandwidth.value());
}

void CC_CallMediaData::copyStreamPart(const CC_CallMediaData& from, CC_CallMediaData& to) {
  to.streams_ = from.streams_;
  to.mediaTxStarted_ = from.mediaTxStarted_;
  to.mediaRxStarted_ = from.mediaRxStarted_;
}

// A field missing from both parts would show its default in snapshots, with no compile error.
void CC_CallMediaData::copyDataPart(const CC_CallMediaData& from, CC_CallMediaData& to) {
  to.audioMuted_ = from.audioMuted_;
  to.videoMuted_ = from.videoMuted_;
  to.volume_ = from.volume_;
  to.txMaxBandwidth_ = from.txMaxBandwidth_;
  to.txBandwidth_ = from.txBandwidth_;
  to.rxMaxBandwidth_ = from.rxMaxBandwidth_;
  to.rxBandwidth_ = from.rxBandwidth_;
  to.txMaxBandwidthReason_ = from.txMaxBandwidthReason_;
  to.txBandwidthReason_ = from.txBandwidthReason_;
  to.clientStartingRxBandwidth_ = from.clientStartingRxBandwidth_;
  to.clientStartingTxBandwidth_ = from.clientStartingTxBandwidth_;
  to.systemRxMax_ = from.systemRxMax_;
  to.systemTxMax_ = from.systemTxMax_;
  to.clientRxMax_ = from.clientRxMax_;
  to.clientTxMax_ = from.clientTxMax_;
  to.signalledTxMax_ = from.signalledTxMax_;
  to.txFastAdaptationPolicy_ = from.txFastAdaptationPolicy_;
  to.hasRemoteVideo_ = from.hasRemoteVideo_;
  to.hasLocalVideo_ = from.hasLocalVideo_;
  to.hasPresentationVideo_ = from.hasPresentationVideo_;
}

CC_CallMediaData::Bandwidth CC_CallMediaData::getTxBandwidth() const {
  return effective(txBandwidth_, txMaxBandwidth_);
}

CC_CallMediaData::Bandwidth CC_CallMediaData::getRxBandwidth() const {
  return effective(rxBandwidth_, rxMaxBandwidth_);
}

}  // namespace ecc
}  // namespace nuv
