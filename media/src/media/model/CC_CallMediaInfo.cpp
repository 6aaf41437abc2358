/*
 * Puts the plain media record behind two locks so that the application's thread and media
 * callbacks can share it. Each accessor takes the one lock that guards its fields, does a small
 * read or write and returns a copy or a changed flag. Getters with logic of their own lock first
 * and then run the base class version. Stream operations go through findStream, whose pointer may
 * be used only while the stream lock is held. Raising events is left to the caller, which uses the
 * returned flags to decide.
 */
#include "media/src/media/model/CC_CallMediaInfo.h"

#include "media/src/media/model/ModelLog.h"

namespace nuv {
namespace ecc {

using modellog::ecc;

// The streams and the data fields are copied under separate locks, so each half is consistent in
// itself, but a write may fall between the two.
CC_CallMediaData CC_CallMediaInfo::getSnapshot() const {
  CC_CallMediaData snapshot;
  {
    // The inner scope releases the stream lock before the data lock is taken. Holding both would
    // create a lock order that other code then had to follow.
    Lock hold(&streamLock_);
    copyStreamPart(*this, snapshot);
  }
  Lock hold(&dataLock_);
  copyDataPart(*this, snapshot);
  return snapshot;
}

// --- data lock -------------------------------------------------------------------------------

void CC_CallMediaInfo::setVideoFlag(bool& flag, bool value, const char* name) {
  // The flag arrives as a reference and is first read here under the lock, so test, log and write
  // form one step. An unchanged value returns early, which keeps repeated reports out of the log.
  Lock hold(&dataLock_);
  if (flag == value) return;
  MODEL_LOG(ecc(), NUVLogLevel_Info, "Changing " << name << " to: " << (value ? 1 : 0));
  flag = value;
}

void CC_CallMediaInfo::setHasRemoteVideo(bool value) {
  setVideoFlag(hasRemoteVideo_, value, "hasRemoteVideo");
}

void CC_CallMediaInfo::setHasLocalVideo(bool value) {
  setVideoFlag(hasLocalVideo_, value, "hasLocalVideo");
}

void CC_CallMediaInfo::setHasPresentationVideo(bool value) {
  setVideoFlag(hasPresentationVideo_, value, "hasPresentationVideo");
}

bool CC_CallMediaInfo::getHasRemoteVideo() const {
  Lock hold(&dataLock_);
  return hasRemoteVideo_;
}

bool CC_CallMediaInfo::getHasLocalVideo() const {
  Lock hold(&dataLock_);
  return hasLocalVideo_;
}

bool CC_CallMediaInfo::getHasPresentationVideo() const {
  Lock hold(&dataLock_);
  return hasPresentationVideo_;
}

// Compares the stored figure, not the effective one: with a maximum of 1000000, going from 2000000
// to 3000000 returns true although getRxBandwidth still gives 1000000.
bool CC_CallMediaInfo::setRxBandwidth(Bandwidth value) {
  Lock hold(&dataLock_);
  const bool changed = rxBandwidth_.value() != value.value();
  rxBandwidth_ = value;
  return changed;
}

bool CC_CallMediaInfo::setRxMaxBandwidth(Bandwidth value) {
  Lock hold(&dataLock_);
  const bool changed = rxMaxBandwidth_.value() != value.value();
  rxMaxBandwidth_ = value;
  return changed;
}

bool CC_CallMediaInfo::setTxBandwidth(Bandwidth value,
                                      BandwidthReasonEnum::BandwidthReason reason) {
  Lock hold(&dataLock_);
  const bool changed = txBandwidth_.value() != value.value();
  txBandwidth_ = value;
  // The reason is replaced even when the value is the same, so a new reason alone is stored but
  // returns false.
  txBandwidthReason_ = reason;
  return changed;
}

bool CC_CallMediaInfo::setTxMaxBandwidth(Bandwidth value,
                                         BandwidthReasonEnum::BandwidthReason reason) {
  Lock hold(&dataLock_);
  const bool changed = txMaxBandwidth_.value() != value.value();
  txMaxBandwidth_ = value;
  txMaxBandwidthReason_ = reason;
  return changed;
}

CC_CallMediaInfo::Bandwidth CC_CallMediaInfo::getRxBandwidth() const {
  Lock hold(&dataLock_);
  // One lock covers both the bandwidth and its maximum, so the smaller is taken from a matching
  // pair. The class name before the call is needed, since without it this method would call
  // itself.
  return CC_CallMediaData::getRxBandwidth();
}

CC_CallMediaInfo::Bandwidth CC_CallMediaInfo::getTxBandwidth() const {
  Lock hold(&dataLock_);
  return CC_CallMediaData::getTxBandwidth();
}

CC_CallMediaInfo::Bandwidth CC_CallMediaInfo::getRxMaxBandwidth() const {
  return readData(rxMaxBandwidth_);
}

CC_CallMediaInfo::Bandwidth CC_CallMediaInfo::getTxMaxBandwidth() const {
  return readData(txMaxBandwidth_);
}

BandwidthReasonEnum::BandwidthReason CC_CallMediaInfo::getTxBandwidthReason() const {
  Lock hold(&dataLock_);
  return txBandwidthReason_;
}

BandwidthReasonEnum::BandwidthReason CC_CallMediaInfo::getTxMaxBandwidthReason() const {
  Lock hold(&dataLock_);
  return txMaxBandwidthReason_;
}

void CC_CallMediaInfo::setTxFastAdaptationPolicy(bool enabled) {
  Lock hold(&dataLock_);
  txFastAdaptationPolicy_ = enabled;
}

bool CC_CallMediaInfo::getTxFastAdaptationPolicy() const {
  Lock hold(&dataLock_);
  return txFastAdaptationPolicy_;
}

// The field comes in by reference so that it is read after the lock is taken; passed by value, it
// would be copied at the call, before the lock. The returned copy is made before the lock is
// released.
CC_CallMediaInfo::Bandwidth CC_CallMediaInfo::readData(const Bandwidth& field) const {
  Lock hold(&dataLock_);
  return field;
}

void CC_CallMediaInfo::writeData(Bandwidth& field, Bandwidth value) {
  Lock hold(&dataLock_);
  field = value;
}

CC_CallMediaInfo::Bandwidth CC_CallMediaInfo::getClientStartingRxBandwidth() const {
  return readData(clientStartingRxBandwidth_);
}
void CC_CallMediaInfo::setClientStartingRxBandwidth(Bandwidth value) {
  writeData(clientStartingRxBandwidth_, value);
}
CC_CallMediaInfo::Bandwidth CC_CallMediaInfo::getClientStartingTxBandwidth() const {
  return readData(clientStartingTxBandwidth_);
}
void CC_CallMediaInfo::setClientStartingTxBandwidth(Bandwidth value) {
  writeData(clientStartingTxBandwidth_, value);
}
CC_CallMediaInfo::Bandwidth CC_CallMediaInfo::getSystemRxMaxBandwidth() const {
  return readData(systemRxMax_);
}
void CC_CallMediaInfo::setSystemRxMaxBandwidth(Bandwidth value) { writeData(systemRxMax_, value); }
CC_CallMediaInfo::Bandwidth CC_CallMediaInfo::getSystemTxMaxBandwidth() const {
  return readData(systemTxMax_);
}
void CC_CallMediaInfo::setSystemTxMaxBandwidth(Bandwidth value) { writeData(systemTxMax_, value); }
CC_CallMediaInfo::Bandwidth CC_CallMediaInfo::getClientRxMaxBandwidth() const {
  return readData(clientRxMax_);
}
void CC_CallMediaInfo::setClientRxMaxBandwidth(Bandwidth value) { writeData(clientRxMax_, value); }
CC_CallMediaInfo::Bandwidth CC_CallMediaInfo::getClientTxMaxBandwidth() const {
  return readData(clientTxMax_);
}
void CC_CallMediaInfo::setClientTxMaxBandwidth(Bandwidth value) { writeData(clientTxMax_, value); }
CC_CallMediaInfo::Bandwidth CC_CallMediaInfo::getSignalledTxMaxBandwidth() const {
  return readData(signalledTxMax_);
}
void CC_CallMediaInfo::setSignalledTxMaxBandwidth(Bandwidth value) {
  writeData(signalledTxMax_, value);
}

// --- stream lock -----------------------------------------------------------------------------

CC_CallStreamInfo* CC_CallMediaInfo::findStream(int streamId) {
  // The returned pointer refers to the map's own entry. A std::map keeps it valid when other
  // entries come or go, but erasing this one ends it, hence the rule that the stream lock stays
  // held while it is used.
  auto it = streams_.find(streamId);
  if (it != streams_.end()) return &it->second;
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "Stream not found streamId=" << streamId);
  return nullptr;
}

const CC_CallStreamInfo* CC_CallMediaInfo::findStream(int streamId) const {
  // The cast only shares the lookup and its log line with the other overload; the lookup itself
  // changes nothing.
  return const_cast<CC_CallMediaInfo*>(this)->findStream(streamId);
}

void CC_CallMediaInfo::addStream(int groupId, int streamId, StreamType type, int localPort) {
  Lock hold(&streamLock_);
  // An id already in the map reuses its entry, so adding the same stream twice leaves the count
  // unchanged.
  streams_[streamId].allocate(groupId, streamId, type, localPort);
}

bool CC_CallMediaInfo::removeStream(int streamId) {
  Lock hold(&streamLock_);
  // Erasing by key removes one entry or none. The two started flags are left alone, so they stay
  // true after the last stream has gone.
  return streams_.erase(streamId) == 1;
}

int CC_CallMediaInfo::getStreamCount() const {
  Lock hold(&streamLock_);
  return static_cast<int>(streams_.size());
}

CC_CallMediaInfo::Streams CC_CallMediaInfo::getStreams() const {
  Lock hold(&streamLock_);
  return streams_;
}

CC_CallStreamInfo CC_CallMediaInfo::getStreamInfoByType(StreamType type) const {
  Lock hold(&streamLock_);
  // The base version walks the live map, so the lock must span the whole search and the copy of
  // the result.
  return CC_CallMediaData::getStreamInfoByType(type);
}

StreamType CC_CallMediaInfo::getStreamType(int streamId) const {
  Lock hold(&streamLock_);
  const CC_CallStreamInfo* stream = findStream(streamId);
  return stream != nullptr ? stream->getStreamType() : static_cast<StreamType>(-1);
}

void CC_CallMediaInfo::setStreamTxState(int streamId, MediaState::MediaStateType state,
                                        MediaError::MediaErrorCode error) {
  Lock hold(&streamLock_);
  CC_CallStreamInfo* stream = findStream(streamId);
  if (stream == nullptr) return;
  stream->setTxState(state, error);
  // The flag is only ever set here, never cleared, so it tells that media has run at some time,
  // not that it is running now.
  if (state == MediaState::STARTED) mediaTxStarted_ = true;
}

void CC_CallMediaInfo::setStreamRxState(int streamId, MediaState::MediaStateType state,
                                        MediaError::MediaErrorCode error) {
  Lock hold(&streamLock_);
  CC_CallStreamInfo* stream = findStream(streamId);
  if (stream == nullptr) return;
  stream->setRxState(state, error);
  if (state == MediaState::STARTED) mediaRxStarted_ = true;
}

bool CC_CallMediaInfo::setStreamTxResolution(int streamId, int width, int height) {
  Lock hold(&streamLock_);
  CC_CallStreamInfo* stream = findStream(streamId);
  // The null test comes first and guards the call. False therefore means either an unknown stream
  // or an unchanged size.
  return stream != nullptr && stream->setTxResolution(width, height);
}

bool CC_CallMediaInfo::setStreamRxResolution(int streamId, int width, int height) {
  Lock hold(&streamLock_);
  CC_CallStreamInfo* stream = findStream(streamId);
  return stream != nullptr && stream->setRxResolution(width, height);
}

void CC_CallMediaInfo::setStatistics(int /*groupId*/, int streamId,
                                     const CC_CallStreamStatistics& statistics) {
  Lock hold(&streamLock_);
  // Indexing creates the entry when the id is unknown, so a sample that arrives before addStream
  // is stored, and that entry already counts in getStreamCount.
  streams_[streamId].setStatistics(statistics);
}

bool CC_CallMediaInfo::getMediaTxStarted() const {
  Lock hold(&streamLock_);
  return mediaTxStarted_;
}

bool CC_CallMediaInfo::getMediaRxStarted() const {
  Lock hold(&streamLock_);
  return mediaRxStarted_;
}

}  // namespace ecc
}  // namespace nuv
