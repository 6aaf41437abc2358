#pragma once
// The media half of every call: the base of the softphone and desk-phone call classes, which
// supply the rest of CC_Call and the pure operations below (owner, handle, lock, validity,
// the state and receive-bandwidth events, the resolution hooks).
//
// It keeps the call's live media record; attaches the application's video windows to the
// call's video streams through the provider's video termination (windows registered before a
// stream exists are attached when it is added); records the streams that the media binding
// opens and closes with their states, resolutions and statistics; applies the remembered mute
// and volume to each new stream; works out the send and receive bandwidth from the client's
// wishes, the system maximum and the far end's signalled limit; and raises evInfoChanged when
// bandwidth or resolution changes.
//
// Locking: every operation except getStreams, getStreamInfoByType and hasStreams takes the
// call lock (getMutex(), re-entrant; null means none) first and does nothing (false, -1) when
// the call has left its service (isCallValid() false). Calls into the terminations and the
// owner are made under it, except that removing a self-view window calls the termination after
// releasing it. Bandwidths are bit/s (-1 none); terminations report kbit/s.

#include <memory>

#include "callcontrol/src/callcontrol/CC_Call.h"
#include "callcontrol/src/common/thread/Mutex.h"
#include "media/src/media/contract/MediaTerminationObserver.h"
#include "media/src/media/contract/StreamType.h"
#include "media/src/media/model/CC_CallMediaInfo.h"

namespace nuv {
namespace ecc {

class ServiceHelper;
class VideoTermination;

class MediaCall : public CC_Call, public MediaTerminationObserver {
 public:
  typedef Units<int, -1> Bandwidth;

  MediaCall() = default;
  MediaCall(const MediaCall&) = delete;
  MediaCall& operator=(const MediaCall&) = delete;

  // CC_Call: windows, key frames and the receive bandwidth limit.
  bool addRemoteVideoWindow(void* window, VideoRenderObserver* observer) override;
  bool removeRemoteVideoWindow(void* window) override;
  bool addPreviewVideoWindow(void* window, VideoRenderObserver* observer) override;
  bool removePreviewVideoWindow(void* window) override;
  void sendIFrame() override;
  /// kbit/s; hands the figure to the concrete call's onRxBandwidthChange.
  bool setRxBandwidth(unsigned int kbps) override;

  // Bandwidth policy, asked by the media binding when it opens or updates media.
  virtual bool getMediaBindingTxFastAdaptationPolicy();
  virtual Bandwidth getMediaBindingTxBandwidth();
  virtual Bandwidth getMediaBindingRxBandwidth();
  virtual Bandwidth getMediaBindingTxMaxBandwidth();
  /// The far end's signalled send limit.
  virtual void onMediaBindingTxMaxBandwidth(Bandwidth max);

  // Stream events, routed here by the media service. kbps: -1 for none.
  void onTxState(int groupId, int streamId, MediaState::MediaStateType state,
                 MediaError::MediaErrorCode error) override = 0;
  void onRxState(int groupId, int streamId, MediaState::MediaStateType state,
                 MediaError::MediaErrorCode error) override = 0;
  void onTxBandwidthChange(int groupId, int bandwidthKbps,
                           BandwidthReasonEnum::BandwidthReason reason) override;
  void onRxBandwidthChange(int groupId, int bandwidthKbps) override = 0;
  void onMediaStatisticsUpdated(int groupId, int streamId,
                                CC_CallStreamStatistics statistics) override;
  virtual void onRemoteResolutionChange(int groupId, int streamId, unsigned width,
                                        unsigned height);
  virtual void onLocalResolutionChange(unsigned width, unsigned height);
  virtual void onStreamAdded(int groupId, int streamId, StreamType type, int localPort);
  virtual void onStreamRemoved(int groupId, int streamId);

  // No call lock: straight to the media record.
  virtual CC_CallMediaInfo::Streams getStreams();
  virtual CC_CallStreamInfo getStreamInfoByType(StreamType type);
  virtual bool hasStreams() const;

  /// Whether stream state events may reach this call (the softphone call may refuse them).
  virtual bool canHandleMediaState();
  /// Detaches every self-view window from the video termination and forgets them.
  virtual void removePreviewWindows();

  // Supplied by the concrete call.
  virtual ServiceHelper* getOwner() = 0;
  virtual void* getCallHandle() = 0;
  virtual std::shared_ptr<CC_Call> getCall() = 0;
  virtual ::Mutex* getMutex() = 0;
  virtual bool isCallValid() = 0;
  virtual void onVideoRxResolutionUpdated() = 0;
  virtual void onVideoTxResolutionUpdated() = 0;

  /// forgetOnly: only drop the window from the record, never touch the termination.
  virtual bool _removePreviewVideoWindow(void* window, bool forgetOnly);

  /// Recompute the limits from their candidates; true when the limit changed.
  bool updateRxMaxBandwidth();
  bool updateTxMaxBandwidth();

  CC_CallMediaInfo& getMediaInfo() { return mediaInfo_; }

 private:
  /// The owner's video termination, or null after logging why (at warning level on the API
  /// logger when warn is set).
  VideoTermination* videoTermination(bool warn);
  void raiseInfoChanged();
  /// The group of the lowest-numbered stream, or false when the call has none.
  bool firstGroupId(int& groupId) const;
  void configureNewStream(int groupId, int streamId, StreamType type);

  CC_CallMediaInfo mediaInfo_;
  // Under the call lock.
  bool fastAdaptationPolicyFetched_ = false;
  bool startingTxBandwidthFetched_ = false;
  bool startingRxBandwidthFetched_ = false;
};

}  // namespace ecc
}  // namespace nuv
