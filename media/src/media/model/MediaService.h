#pragma once
// The media half of both call-control services: remembers which call owns each media stream
// and which streams make up each media group, and routes the media events that name only a
// stream (state, statistics, far-end resolution) or only a group (bandwidth) to that call.
//
// The owning service registers it with its media binding, its terminations and its provider,
// and supplies getCall and the events left pure here. Events may arrive on any thread: the
// service lock guards the two maps only while they are read or changed, never while a call is
// called; the copied shared pointer keeps the call alive through the forward.

#include <map>
#include <memory>

#include "callcontrol/src/common/thread/Mutex.h"
#include "media/src/media/contract/MediaBindingObserver.h"
#include "media/src/media/contract/MediaProviderObserver.h"
#include "media/src/media/contract/MediaTerminationObserver.h"

namespace nuv {
namespace ecc {

class MediaCall;

class MediaService : public MediaBindingObserver,
                     public MediaTerminationObserver,
                     public MediaProviderObserver {
 public:
  MediaService() = default;
  MediaService(const MediaService&) = delete;
  MediaService& operator=(const MediaService&) = delete;
  ~MediaService() override;

  // MediaBindingObserver. callRef is the binding's call reference that getCall maps.
  void onMediaBindingAddStream(void* callRef, int groupId, int streamId, StreamType type,
                               int port) override;
  void onMediaBindingRemoveStream(void* callRef, int groupId, int streamId) override;

  // MediaTerminationObserver: by stream (state, statistics) or by group (bandwidth, kbit/s).
  void onTxState(int groupId, int streamId, MediaState::MediaStateType state,
                 MediaError::MediaErrorCode error) override;
  void onRxState(int groupId, int streamId, MediaState::MediaStateType state,
                 MediaError::MediaErrorCode error) override;
  void onTxBandwidthChange(int groupId, int bandwidthKbps,
                           BandwidthReasonEnum::BandwidthReason reason) override;
  void onRxBandwidthChange(int groupId, int bandwidthKbps) override;
  void onMediaStatisticsUpdated(int groupId, int streamId,
                                CC_CallStreamStatistics statistics) override;

  // MediaProviderObserver.
  void onRemoteResolutionChange(int groupId, int streamId, unsigned width,
                                unsigned height) override;

  /// The call of a media-binding call reference, or empty.
  virtual std::shared_ptr<MediaCall> getCall(void* callRef) = 0;

 private:
  std::shared_ptr<MediaCall> callOfStream(int streamId);
  /// The call of the group's earliest registered stream that is still present.
  std::shared_ptr<MediaCall> callOfGroup(int groupId);

  ::Mutex serviceLock_;
  std::map<int, std::shared_ptr<MediaCall> > streamCalls_;
  std::multimap<int, int> groupStreams_;  // group id -> stream id, in registration order
};

}  // namespace ecc
}  // namespace nuv
