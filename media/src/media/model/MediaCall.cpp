/*
 * Connects one call to the media provider: it records windows, streams, resolutions and bandwidths
 * in mediaInfo_ and passes them to the audio and video terminations, reached through the call's
 * owner. Windows given before the call has a video stream are only recorded, and onStreamAdded
 * attaches them later along with the mute state. Operations that change the call take the call
 * lock first and do nothing once the call is invalid. Bandwidth queries ask the owner once for the
 * client's starting figure, then recompute the maximum from its sources. Changes that matter to
 * the application are raised as evInfoChanged.
 */
#include "media/src/media/model/MediaCall.h"

#include <climits>

#include "media/src/media/contract/AudioTermination.h"
#include "media/src/media/contract/MediaProvider.h"
#include "media/src/media/contract/VideoTermination.h"
#include "media/src/media/model/ModelLog.h"
#include "media/src/media/model/ServiceHelper.h"

namespace nuv {
namespace ecc {

using modellog::api;
using modellog::ecc;
using modellog::Hex;

namespace {

// The call lock for one operation, with an early release for the one call that must run
// outside it.
class CallLock {
 public:
  // A null mutex is accepted and turns every step of this class into a no-op.
  explicit CallLock(::Mutex* mutex) : mutex_(mutex) {
    if (mutex_ != nullptr) mutex_->Lock();
  }
  ~CallLock() { unlock(); }
  CallLock(const CallLock&) = delete;
  CallLock& operator=(const CallLock&) = delete;

  // Clearing the pointer lets the destructor call this again after an early release without
  // unlocking the mutex twice.
  void unlock() {
    if (mutex_ != nullptr) mutex_->Unlock();
    mutex_ = nullptr;
  }

 private:
  ::Mutex* mutex_;
};

const char* oneOrZero(bool value) { return value ? "1" : "0"; }

}  // namespace

// --- windows ---------------------------------------------------------------------------------

VideoTermination* MediaCall::videoTermination(bool warn) {
  // Owner, provider and termination can each be null, so every link is tested before the next is
  // followed. With warn false the caller handles the absence itself, in silence or with its own
  // message.
  ServiceHelper* owner = getOwner();
  MediaProvider* provider = owner != nullptr ? owner->getMediaProvider() : nullptr;
  if (provider == nullptr) {
    if (warn) MODEL_LOG(api(), NUVLogLevel_Warning, "no media provider found");
    return nullptr;
  }
  VideoTermination* termination = provider->getVideoTermination();
  if (termination == nullptr && warn) {
    MODEL_LOG(api(), NUVLogLevel_Warning, "no video termination found");
  }
  return termination;
}

bool MediaCall::addRemoteVideoWindow(void* window, VideoRenderObserver* observer) {
  CallLock lock(getMutex());
  if (!isCallValid()) return false;
  MODEL_LOG(api(), NUVLogLevel_Info, "addRemoteWindow(0x" << Hex(window) << ")");
  // Recorded before anything can fail, so the window stays known even when the method returns
  // false for want of a termination, and a later video stream still picks it up.
  mediaInfo_.remoteWindows().put(window, observer);
  const CC_CallStreamInfo video = mediaInfo_.getStreamInfoByType(Video);
  if (video.getStreamId() == -1) {
    // onStreamAdded attaches the window once the call has a video stream.
    MODEL_LOG(ecc(), NUVLogLevel_Info,
              "no video stream of type video found in call " << getCallHandle());
    return true;
  }
  VideoTermination* termination = videoTermination(true);
  if (termination == nullptr) return false;
  return termination->addRemoteWindow(video.getGroupId(), video.getStreamId(), window, observer);
}

bool MediaCall::addPreviewVideoWindow(void* window, VideoRenderObserver* observer) {
  CallLock lock(getMutex());
  if (!isCallValid()) return false;
  MODEL_LOG(api(), NUVLogLevel_Info, "addPreviewWindow(0x" << Hex(window) << ")");
  // The self view belongs to no particular stream, yet it too waits for main video: until then the
  // window is only recorded, and configureNewStream attaches it.
  mediaInfo_.previewWindows().put(window, observer);
  if (mediaInfo_.getStreamInfoByType(Video).getStreamId() == -1) {
    MODEL_LOG(ecc(), NUVLogLevel_Info,
              "no video stream of type video found in call " << getCallHandle());
    return true;
  }
  VideoTermination* termination = videoTermination(true);
  if (termination == nullptr) return false;
  return termination->addLocalWindow(window, observer);
}

bool MediaCall::removeRemoteVideoWindow(void* window) {
  CallLock lock(getMutex());
  if (!isCallValid()) return false;
  MODEL_LOG(api(), NUVLogLevel_Info, "removeRemoteWindow(0x" << Hex(window) << ")");
  const CC_CallStreamInfo video = mediaInfo_.getStreamInfoByType(Video);
  // With no video stream there is nothing to detach from, so dropping the record is enough.
  if (video.getStreamId() == -1) return mediaInfo_.remoteWindows().forget(window);
  VideoTermination* termination = videoTermination(true);
  if (termination == nullptr) return false;  // the window stays recorded
  termination->removeRemoteWindow(video.getGroupId(), video.getStreamId(), window);
  // The answer comes from the call's own registry; the termination's result is ignored. Forgetting
  // comes last, after the detach has been asked for.
  return mediaInfo_.remoteWindows().forget(window);
}

bool MediaCall::removePreviewVideoWindow(void* window) {
  return _removePreviewVideoWindow(window, false);
}

// With forgetOnly the call drops its record of the window and the termination is not called.
// Otherwise the window is also detached from the self view.
bool MediaCall::_removePreviewVideoWindow(void* window, bool forgetOnly) {
  CallLock lock(getMutex());
  if (!isCallValid()) return false;
  MODEL_LOG(api(), NUVLogLevel_Info, "removePreviewWindow(0x" << Hex(window) << ")");
  if (forgetOnly) return mediaInfo_.previewWindows().forget(window);
  VideoTermination* termination = videoTermination(true);
  if (termination == nullptr) return false;
  // Forgotten while the lock is still held, so that a stream added right after the release does
  // not attach this window again.
  const bool held = mediaInfo_.previewWindows().forget(window);
  // The self view is shared by every call and the video control: detaching it may wait for
  // the renderer, which must not hold up this call's media events.
  lock.unlock();
  // Only local values are used from here on, because the call's state may change once the lock is
  // gone.
  termination->removeLocalWindow(window);
  return held;
}

void MediaCall::removePreviewWindows() {
  CallLock lock(getMutex());
  if (!isCallValid()) return;
  MODEL_LOG(ecc(), NUVLogLevel_Info, "removePreviewWindows");
  // Checked before the registry is emptied, so without a termination the windows stay recorded.
  VideoTermination* termination = videoTermination(true);
  if (termination == nullptr) return;
  for (const auto& entry : mediaInfo_.previewWindows().takeAll()) {
    termination->removeLocalWindow(entry.first);
  }
}

void MediaCall::sendIFrame() {
  CallLock lock(getMutex());
  if (!isCallValid()) return;
  MODEL_LOG(api(), NUVLogLevel_Info, "sendIFrame()");
  VideoTermination* termination = videoTermination(false);
  if (termination == nullptr) return;
  // getStreams returns a copy, so the stream lock is not held while the termination is called.
  for (const auto& entry : mediaInfo_.getStreams()) {
    const StreamType type = entry.second.getStreamType();
    // Key frames exist only for video, so other stream types are skipped. A call with main video
    // and a presentation sends two requests, one for each stream id.
    if (type == Video || type == Presentation) {
      termination->sendIFrame(entry.second.getGroupId(), entry.first);
    }
  }
}

// --- streams ---------------------------------------------------------------------------------

void MediaCall::onStreamAdded(int groupId, int streamId, StreamType type, int localPort) {
  CallLock lock(getMutex());
  if (!isCallValid()) return;
  MODEL_LOG(ecc(), NUVLogLevel_Info,
            "addStream: " << streamId << " type=" << static_cast<int>(type)
                          << " callhandle=" << getCallHandle() << " localPort=" << localPort);
  // Recording and configuring happen under one hold of the call lock. A window added from another
  // thread is therefore either already in the registry and attached below, or finds the stream
  // recorded and attaches itself.
  mediaInfo_.addStream(groupId, streamId, type, localPort);
  configureNewStream(groupId, streamId, type);
}

// Brings a new stream in line with what was set on the call before it existed. The call lock is
// held by onStreamAdded. Failures are logged and do not undo the record, so the stream remains
// part of the call.
void MediaCall::configureNewStream(int groupId, int streamId, StreamType type) {
  // Declared outside the switch because main video and presentation share the mute step at the
  // end. Only those two cases break out of the switch, both with a non-null pointer; the others
  // return.
  VideoTermination* video = nullptr;
  switch (type) {
    case Audio: {
      ServiceHelper* owner = getOwner();
      MediaProvider* provider = owner != nullptr ? owner->getMediaProvider() : nullptr;
      AudioTermination* audio = provider != nullptr ? provider->getAudioTermination() : nullptr;
      if (audio == nullptr) return;
      if (!audio->setMute(groupId, streamId, mediaInfo_.getAudioMute())) {
        MODEL_LOG(ecc(), NUVLogLevel_Error,
                  "setting audio mute state failed for new stream: " << streamId);
      }
      // Tried even when setting the mute state failed, since the two settings are independent. A
      // volume that was never set is passed as -1.
      if (!audio->setVolume(groupId, streamId, mediaInfo_.getVolume())) {
        MODEL_LOG(ecc(), NUVLogLevel_Error,
                  "setting volume state failed for new stream: " << streamId);
      }
      return;
    }
    case Video: {
      video = videoTermination(false);
      if (video == nullptr) {
        MODEL_LOG(api(), NUVLogLevel_Error, "provider->getVideoTermination() returned NULL.");
        return;
      }
      // The count serves only the log line that explains why nothing is shown.
      int count = 0;
      mediaInfo_.remoteWindows().forEach([&](void* window, VideoRenderObserver* observer) {
        video->addRemoteWindow(groupId, streamId, window, observer);
        ++count;
      });
      if (count == 0) {
        MODEL_LOG(ecc(), NUVLogLevel_Info, "currently no remoteWindow for this call");
      }
      count = 0;
      // Self-view windows are attached here and not in the presentation case, so they wait for
      // main video even when a presentation stream comes first.
      mediaInfo_.previewWindows().forEach([&](void* window, VideoRenderObserver* observer) {
        video->addLocalWindow(window, observer);
        ++count;
      });
      if (count == 0) {
        MODEL_LOG(ecc(), NUVLogLevel_Info, "currently no previewWindow for this call");
      }
      break;
    }
    case Presentation: {
      video = videoTermination(false);
      if (video == nullptr) return;
      int count = 0;
      // Presentations have a registry of their own, so windows given through addRemoteVideoWindow
      // do not show them.
      mediaInfo_.shareWindows().forEach([&](void* window, VideoRenderObserver* observer) {
        video->addRemoteWindow(groupId, streamId, window, observer);
        ++count;
      });
      if (count == 0) {
        MODEL_LOG(ecc(), NUVLogLevel_Info, "addStream: currently no remoteWindow for this call");
      }
      break;
    }
    default:
      return;  // BFCP and unknown kinds: only the record
  }
  // Video and presentation take the call's video mute state.
  if (!video->setMute(groupId, streamId, mediaInfo_.getVideoMute())) {
    MODEL_LOG(ecc(), NUVLogLevel_Error,
              "setting video mute state failed for new stream: " << streamId);
  }
}

void MediaCall::onStreamRemoved(int groupId, int streamId) {
  CallLock lock(getMutex());
  if (!isCallValid()) return;
  MODEL_LOG(ecc(), NUVLogLevel_Info, "onStreamRemoved: " << streamId << "groupId=" << groupId);
  // Only the stream record goes. The window registries are untouched, so a video stream added
  // later in the same call gets the same windows again.
  if (!mediaInfo_.removeStream(streamId)) {
    MODEL_LOG(ecc(), NUVLogLevel_Error,
              "removeStream stream that was never in the streamMap: " << streamId);
  }
}

void MediaCall::onMediaStatisticsUpdated(int groupId, int streamId,
                                         CC_CallStreamStatistics statistics) {
  CallLock lock(getMutex());
  if (!isCallValid()) return;
  MODEL_LOG(ecc(), NUVLogLevel_Debug,
            "onMediaStatisticsUpdated (" << groupId << ", " << streamId << ")");
  // Samples are stored without raising an event; readers find them in the stream record.
  mediaInfo_.setStatistics(groupId, streamId, statistics);
}

void MediaCall::onLocalResolutionChange(unsigned width, unsigned height) {
  CallLock lock(getMutex());
  if (!isCallValid()) return;
  // The report names no stream, so the size is booked to the main video stream with the lowest id.
  // Without one it is dropped.
  const CC_CallStreamInfo video = mediaInfo_.getStreamInfoByType(Video);
  if (video.getStreamId() == -1) return;
  MODEL_LOG(ecc(), NUVLogLevel_Debug,
            "onLocalResolutionChange: found active streamId=" << video.getStreamId());
  const bool changed = mediaInfo_.setStreamTxResolution(
      video.getStreamId(), static_cast<int>(width), static_cast<int>(height));
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "onLocalResolutionChange: changed=" << oneOrZero(changed));
  // A repeated report of the same size ends here and raises no event.
  if (!changed) return;
  // The size is already stored at this point, so whoever handles the event can read the new value.
  raiseInfoChanged();
  onVideoTxResolutionUpdated();
}

void MediaCall::onRemoteResolutionChange(int /*groupId*/, int streamId, unsigned width,
                                         unsigned height) {
  CallLock lock(getMutex());
  if (!isCallValid()) return;
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "onRemoteResolutionChange");
  // Here the report names its stream. An unknown id gives false, the same as an unchanged size, so
  // neither raises an event.
  const bool changed = mediaInfo_.setStreamRxResolution(streamId, static_cast<int>(width),
                                                        static_cast<int>(height));
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "onRemoteResolutionChange: changed=" << oneOrZero(changed));
  if (!changed) return;
  raiseInfoChanged();
  onVideoRxResolutionUpdated();
}

// No call lock is needed for this read: the record locks itself and hands out a copy, which may be
// out of date by the time it is used.
CC_CallMediaInfo::Streams MediaCall::getStreams() { return mediaInfo_.getStreams(); }

CC_CallStreamInfo MediaCall::getStreamInfoByType(StreamType type) {
  return mediaInfo_.getStreamInfoByType(type);
}

bool MediaCall::hasStreams() const { return mediaInfo_.getStreamCount() != 0; }

bool MediaCall::canHandleMediaState() { return true; }

// Streams are ordered by id, so this is the group of the stream with the lowest id. It is the one
// group to which receive limits are sent. With no streams, groupId is left as it was.
bool MediaCall::firstGroupId(int& groupId) const {
  const CC_CallMediaInfo::Streams streams = mediaInfo_.getStreams();
  if (streams.empty()) return false;
  groupId = streams.begin()->second.getGroupId();
  return true;
}

void MediaCall::raiseInfoChanged() {
  // Without an owner there is nobody to tell, and the event is dropped.
  ServiceHelper* owner = getOwner();
  if (owner == nullptr) return;
  owner->raiseCallEvent(CC_CallEventEnum::evInfoChanged, getCall(), getCallInfo());
}

// --- bandwidth -------------------------------------------------------------------------------

void MediaCall::onTxBandwidthChange(int /*groupId*/, int bandwidthKbps,
                                    BandwidthReasonEnum::BandwidthReason reason) {
  CallLock lock(getMutex());
  if (!isCallValid()) return;
  // The figure arrives in kbit/s and is stored in bit/s: 2000 becomes 2000000, and -1 stays -1 for
  // not set.
  const bool changed = mediaInfo_.setTxBandwidth(kbpsToBps(bandwidthKbps), reason);
  // Until a transmit side has started, changes are recorded quietly, which keeps set-up
  // negotiation from producing events.
  if (changed && mediaInfo_.getMediaTxStarted()) {
    MODEL_LOG(ecc(), NUVLogLevel_Debug,
              "Raising evInfoChanged to notify onTxBandwidthChange() change.");
    raiseInfoChanged();
  }
}

bool MediaCall::setRxBandwidth(unsigned int kbps) {
  CallLock lock(getMutex());
  if (!isCallValid()) return false;
  MODEL_LOG(api(), NUVLogLevel_Info,
            "API call to set Reciever bandwidth bandwidthInKbps=" << kbps);
  // A figure past INT_MAX would turn negative, and -1 would read as "no limit".
  onRxBandwidthChange(0, kbps > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(kbps));
  return true;
}

bool MediaCall::getMediaBindingTxFastAdaptationPolicy() {
  CallLock lock(getMutex());
  ServiceHelper* owner = getOwner();
  // Returning here leaves the fetched flag unset, so a later query on a valid call still asks the
  // owner.
  if (!isCallValid() || owner == nullptr) return false;
  // The owner is asked once per call; later queries answer from the record, so the policy stays
  // the same for the call's lifetime unless the record is changed elsewhere.
  if (!fastAdaptationPolicyFetched_) {
    MODEL_LOG(ecc(), NUVLogLevel_Info, "Calling getClientTxFastAdaptationPolicy");
    const bool policy = owner->getClientTxFastAdaptationPolicy(getCall());
    MODEL_LOG(ecc(), NUVLogLevel_Info, "Finished getClientTxFastAdaptationPolicy");
    fastAdaptationPolicyFetched_ = true;
    mediaInfo_.setTxFastAdaptationPolicy(policy);
    MODEL_LOG(ecc(), NUVLogLevel_Info,
              "Using client Fast Adaptation Policy: " << oneOrZero(policy));
    return policy;
  }
  const bool policy = mediaInfo_.getTxFastAdaptationPolicy();
  MODEL_LOG(ecc(), NUVLogLevel_Info, "Using stored Fast Adaptation Policy: " << oneOrZero(policy));
  return policy;
}

MediaCall::Bandwidth MediaCall::getMediaBindingTxBandwidth() {
  CallLock lock(getMutex());
  ServiceHelper* owner = getOwner();
  if (!isCallValid() || owner == nullptr) return Bandwidth();
  Bandwidth starting;
  BandwidthReasonEnum::BandwidthReason reason;
  // The first query takes the client's figure; later ones go on from the current one, so that a
  // bandwidth changed during the call is not reset to its starting value.
  if (!startingTxBandwidthFetched_) {
    MODEL_LOG(ecc(), NUVLogLevel_Info, "Calling getClientTxBandwidth");
    starting = owner->getClientTxBandwidth(getCall());
    MODEL_LOG(ecc(), NUVLogLevel_Info, "Finished getClientTxBandwidth");
    startingTxBandwidthFetched_ = true;
    mediaInfo_.setClientStartingTxBandwidth(starting);
    MODEL_LOG(ecc(), NUVLogLevel_Info, "Using client startingTxBandwidth: " << starting);
    reason = BandwidthReasonEnum::ClientSpecified;
  } else {
    // This is the effective figure, already capped. If 2000000 was capped to 1000000, then 1000000
    // is what gets stored below, and a higher maximum later does not bring 2000000 back.
    starting = mediaInfo_.getTxBandwidth();
    reason = mediaInfo_.getTxBandwidthReason();
    MODEL_LOG(ecc(), NUVLogLevel_Info, "Using stored startingTxBandwidth: " << starting);
  }
  mediaInfo_.setTxBandwidth(starting, reason);
  // Unlike the client's figure, the system limit is asked for on every query. It must be stored
  // before updateTxMaxBandwidth runs, which reads its candidates from the record.
  const Bandwidth system = owner->getSystemMaxBandwidth();
  mediaInfo_.setSystemTxMaxBandwidth(system);
  MODEL_LOG(ecc(), NUVLogLevel_Info, "Max Tx Bandwidth: system=" << system);
  updateTxMaxBandwidth();
  MODEL_LOG(ecc(), NUVLogLevel_Info, "Max Tx Bandwidth: final=" << mediaInfo_.getTxMaxBandwidth());
  // Read again after the maximum was updated, so the result respects the new cap: a starting
  // 3000000 under a maximum of 2000000 returns 2000000.
  const Bandwidth result = mediaInfo_.getTxBandwidth();
  MODEL_LOG(ecc(), NUVLogLevel_Info, "Using txBandwidth: " << result);
  return result;
}

MediaCall::Bandwidth MediaCall::getMediaBindingRxBandwidth() {
  CallLock lock(getMutex());
  ServiceHelper* owner = getOwner();
  if (!isCallValid() || owner == nullptr) return Bandwidth();
  // Taken before anything is changed, to tell at the end whether the owner has to hear of a new
  // figure.
  const Bandwidth before = mediaInfo_.getRxBandwidth();
  Bandwidth starting;
  if (!startingRxBandwidthFetched_) {
    MODEL_LOG(ecc(), NUVLogLevel_Info, "Calling getClientRxBandwidth");
    starting = owner->getClientRxBandwidth(getCall());
    MODEL_LOG(ecc(), NUVLogLevel_Info, "Finished getClientRxBandwidth");
    startingRxBandwidthFetched_ = true;
    mediaInfo_.setClientStartingRxBandwidth(starting);
    MODEL_LOG(ecc(), NUVLogLevel_Info, "Using client startingRxBandwidth: " << starting);
  } else {
    starting = mediaInfo_.getRxBandwidth();
    MODEL_LOG(ecc(), NUVLogLevel_Info, "Using stored startingRxBandwidth: " << starting);
  }
  mediaInfo_.setRxBandwidth(starting);
  const Bandwidth system = owner->getSystemMaxBandwidth();
  mediaInfo_.setSystemRxMaxBandwidth(system);
  MODEL_LOG(ecc(), NUVLogLevel_Info, "RxMax Bandwidth: system=" << system);
  updateRxMaxBandwidth();
  MODEL_LOG(ecc(), NUVLogLevel_Info, " RxMax Bandwidth: final=" << mediaInfo_.getRxMaxBandwidth());
  Bandwidth result = mediaInfo_.getRxBandwidth();
  MODEL_LOG(ecc(), NUVLogLevel_Info, "rxBandwidth: " << result);
  // With no bandwidth of its own the call uses the maximum: -1 under a maximum of 2000000 gives
  // 2000000. If the maximum is unset too, the result stays -1.
  if (result.value() == -1) result = mediaInfo_.getRxMaxBandwidth();
  MODEL_LOG(ecc(), NUVLogLevel_Info, "Using rxBandwidth: " << result);
  int groupId = 0;
  // Nothing is sent while the call has no stream, because the group id that the owner needs comes
  // from a stream.
  if (result.value() != before.value() && firstGroupId(groupId)) {
    owner->setMediaStartingRxBandwidth(getCallHandle(), groupId, result);
  }
  return result;
}

MediaCall::Bandwidth MediaCall::getMediaBindingTxMaxBandwidth() {
  CallLock lock(getMutex());
  if (!isCallValid()) return Bandwidth();
  return mediaInfo_.getTxMaxBandwidth();
}

void MediaCall::onMediaBindingTxMaxBandwidth(Bandwidth max) {
  CallLock lock(getMutex());
  if (!isCallValid()) return;
  // Stored first, because updateTxMaxBandwidth reads the signalled limit from the record.
  mediaInfo_.setSignalledTxMaxBandwidth(max);
  const bool started = mediaInfo_.getMediaTxStarted();
  // The update stands first in the condition so that it runs even before media has started. With
  // the operands swapped, early limits would be recorded as signalled but not applied.
  if (updateTxMaxBandwidth() && started) {
    MODEL_LOG(ecc(), NUVLogLevel_Debug,
              "Raising evInfoChanged to notify a Tx Max Bandwidth change.");
    raiseInfoChanged();
  }
}

bool MediaCall::updateRxMaxBandwidth() {
  // getMediaBindingRxBandwidth calls this with the call lock already held, so the code depends on
  // a mutex that the same thread can lock again. The transmit counterpart does the same.
  CallLock lock(getMutex());
  if (!isCallValid()) return false;
  const Bandwidth candidates[] = {mediaInfo_.getSystemRxMaxBandwidth(),
                                  mediaInfo_.getClientRxMaxBandwidth()};
  Bandwidth limit;
  bool found = false;
  // The smallest limit that is set wins: system 4000000 and client 2000000 give 2000000. Unset
  // ones are skipped, since -1 would otherwise count as the smallest. With none set, the limit
  // stays -1.
  for (const Bandwidth& candidate : candidates) {
    if (candidate.value() == -1) continue;
    // The limit starts at -1, below any real figure, so found is needed to let the first candidate
    // in.
    if (!found || candidate.value() < limit.value()) limit = candidate;
    found = true;
  }
  const bool changed = mediaInfo_.setRxMaxBandwidth(limit);
  int groupId = 0;
  ServiceHelper* owner = getOwner();
  // The limit is recorded either way, but the owner is told only of a change and only when a
  // stream supplies the group id.
  if (changed && owner != nullptr && firstGroupId(groupId)) {
    owner->setMediaRxMaxBandwidth(getCallHandle(), groupId, limit);
  }
  return changed;
}

bool MediaCall::updateTxMaxBandwidth() {
  CallLock lock(getMutex());
  if (!isCallValid()) return false;
  const struct {
    Bandwidth value;
    BandwidthReasonEnum::BandwidthReason reason;
  } candidates[] = {
      // In this order: of equal values the earlier one names the reason.
      {mediaInfo_.getSystemTxMaxBandwidth(), BandwidthReasonEnum::LocalSignaling},
      {mediaInfo_.getClientTxMaxBandwidth(), BandwidthReasonEnum::ClientSpecified},
      {mediaInfo_.getSignalledTxMaxBandwidth(), BandwidthReasonEnum::RemoteSignaling},
  };
  Bandwidth limit;
  BandwidthReasonEnum::BandwidthReason reason = BandwidthReasonEnum::NotSet;
  bool found = false;
  for (const auto& candidate : candidates) {
    if (candidate.value.value() == -1) continue;
    // The strict comparison keeps the earlier candidate on a tie: system 2000000, client 2000000
    // and signalled 3000000 give 2000000 with LocalSignaling as the reason.
    if (!found || candidate.value.value() < limit.value()) {
      limit = candidate.value;
      reason = candidate.reason;
      found = true;
    }
  }
  // True only when the limit itself changed; a new reason for the same limit is stored but returns
  // false. Unlike the receive limit, this one is not passed to the owner here.
  return mediaInfo_.setTxMaxBandwidth(limit, reason);
}

}  // namespace ecc
}  // namespace nuv
