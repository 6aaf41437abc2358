#pragma once
// The live media record inside every call (MediaCall): the fields of CC_CallMediaData under
// the record's own locks, plus the call's three registries of video windows.
//
// Locks: the stream lock guards the streams and the two "media started" flags; the data lock
// guards the video flags, the bandwidths with their reasons, the bandwidth-policy inputs and
// the fast adaptation policy. The two are never held together, no operation calls out while
// holding one, and every read returns a copy. Volume and the mute flags are atomic.
// getSnapshot gives the copyable value that call-information snapshots carry.
//
// The record derives from CC_CallMediaData without exposing it, so that nobody copies or reads
// the live fields past the locks.

#include "callcontrol/src/common/thread/Mutex.h"
#include "media/src/media/contract/MediaError.h"
#include "media/src/media/contract/MediaState.h"
#include "media/src/media/model/CC_CallMediaData.h"
#include "media/src/media/model/WindowRegistry.h"

namespace nuv {
namespace ecc {

class CC_CallMediaInfo : protected CC_CallMediaData {
 public:
  using CC_CallMediaData::Bandwidth;
  using CC_CallMediaData::Streams;

  CC_CallMediaInfo() = default;
  CC_CallMediaInfo(const CC_CallMediaInfo&) = delete;
  CC_CallMediaInfo& operator=(const CC_CallMediaInfo&) = delete;

  /// A consistent copy of every field (each lock taken in turn).
  CC_CallMediaData getSnapshot() const;

  // Atomic, no lock.
  void setVolume(int volume) { volume_.store(volume); }
  void setAudioMute(bool muted) { audioMuted_.store(muted); }
  void setVideoMute(bool muted) { videoMuted_.store(muted); }
  using CC_CallMediaData::getAudioMute;
  using CC_CallMediaData::getVideoMute;
  using CC_CallMediaData::getVolume;

  // Under the data lock. The video-flag setters log a change at info level.
  void setHasRemoteVideo(bool value);
  void setHasLocalVideo(bool value);
  void setHasPresentationVideo(bool value);
  bool getHasRemoteVideo() const;
  bool getHasLocalVideo() const;
  bool getHasPresentationVideo() const;
  /// The four setters return true when the value (not the reason) changed.
  bool setRxBandwidth(Bandwidth value);
  bool setRxMaxBandwidth(Bandwidth value);
  bool setTxBandwidth(Bandwidth value, BandwidthReasonEnum::BandwidthReason reason);
  bool setTxMaxBandwidth(Bandwidth value, BandwidthReasonEnum::BandwidthReason reason);
  /// Effective bandwidths: the smaller of bandwidth and maximum when the maximum is set.
  Bandwidth getRxBandwidth() const;
  Bandwidth getTxBandwidth() const;
  Bandwidth getRxMaxBandwidth() const;
  Bandwidth getTxMaxBandwidth() const;
  BandwidthReasonEnum::BandwidthReason getTxBandwidthReason() const;
  BandwidthReasonEnum::BandwidthReason getTxMaxBandwidthReason() const;
  void setTxFastAdaptationPolicy(bool enabled);
  bool getTxFastAdaptationPolicy() const;

  // The bandwidth-policy inputs, under the data lock.
  Bandwidth getClientStartingRxBandwidth() const;
  void setClientStartingRxBandwidth(Bandwidth value);
  Bandwidth getClientStartingTxBandwidth() const;
  void setClientStartingTxBandwidth(Bandwidth value);
  Bandwidth getSystemRxMaxBandwidth() const;
  void setSystemRxMaxBandwidth(Bandwidth value);
  Bandwidth getSystemTxMaxBandwidth() const;
  void setSystemTxMaxBandwidth(Bandwidth value);
  Bandwidth getClientRxMaxBandwidth() const;
  void setClientRxMaxBandwidth(Bandwidth value);
  Bandwidth getClientTxMaxBandwidth() const;
  void setClientTxMaxBandwidth(Bandwidth value);
  Bandwidth getSignalledTxMaxBandwidth() const;
  void setSignalledTxMaxBandwidth(Bandwidth value);

  // Under the stream lock. Operations on an unknown stream id change nothing and log
  // "Stream not found streamId=" at debug level.
  /// Finds or creates the entry; sets id, type, group and port, and both states ALLOCATED.
  void addStream(int groupId, int streamId, StreamType type, int localPort);
  /// True when exactly one entry was erased.
  bool removeStream(int streamId);
  int getStreamCount() const;
  Streams getStreams() const;
  CC_CallStreamInfo getStreamInfoByType(StreamType type) const;
  /// -1 for an unknown stream.
  StreamType getStreamType(int streamId) const;
  /// STARTED also latches "media transmit started" (receive likewise).
  void setStreamTxState(int streamId, MediaState::MediaStateType state,
                        MediaError::MediaErrorCode error);
  void setStreamRxState(int streamId, MediaState::MediaStateType state,
                        MediaError::MediaErrorCode error);
  /// True when the width or height changed; false for an unknown stream.
  bool setStreamTxResolution(int streamId, int width, int height);
  bool setStreamRxResolution(int streamId, int width, int height);
  /// Finds or creates the entry (a new one stays a default record) and stores the sample.
  void setStatistics(int groupId, int streamId, const CC_CallStreamStatistics& statistics);
  bool getMediaTxStarted() const;
  bool getMediaRxStarted() const;

  /// Windows showing the far end's main video, its presentation, and the self view.
  WindowRegistry& remoteWindows() { return remoteWindows_; }
  WindowRegistry& shareWindows() { return shareWindows_; }
  WindowRegistry& previewWindows() { return previewWindows_; }

 private:
  /// The entry of a known stream, or null after logging that it is unknown; stream lock held.
  CC_CallStreamInfo* findStream(int streamId);
  const CC_CallStreamInfo* findStream(int streamId) const;
  void setVideoFlag(bool& flag, bool value, const char* name);
  Bandwidth readData(const Bandwidth& field) const;
  void writeData(Bandwidth& field, Bandwidth value);

  WindowRegistry remoteWindows_;
  WindowRegistry shareWindows_;
  WindowRegistry previewWindows_;
  mutable ::Mutex streamLock_;
  mutable ::Mutex dataLock_;
};

}  // namespace ecc
}  // namespace nuv
