/*
 * Keeps two maps in step as the media binding adds and removes streams, then uses them to find the
 * call for each later event. An event that names a stream looks it up directly; a bandwidth event
 * goes from the group to its first remaining stream and from there to the call. State and
 * bandwidth events also need the call's consent through canHandleMediaState, while statistics and
 * far-end resolution do not. Events that find no call end here.
 */
#include "media/src/media/model/MediaService.h"

#include "media/src/media/model/MediaCall.h"
#include "media/src/media/model/ModelLog.h"

namespace nuv {
namespace ecc {

using modellog::ecc;

MediaService::~MediaService() {}

void MediaService::onMediaBindingAddStream(void* callRef, int groupId, int streamId,
                                           StreamType type, int port) {
  std::shared_ptr<MediaCall> call = getCall(callRef);
  if (!call) {
    MODEL_LOG(ecc(), NUVLogLevel_Error,
              "onMediaBindingAddStream(), No call found for allocated Stream:"
                  << streamId << ", " << static_cast<int>(type));
    return;
  }
  MODEL_LOG(ecc(), NUVLogLevel_Debug,
            "registering stream for call: " << call.get() << ", groupId=" << groupId
                                            << ", streamId=" << streamId << ", streamType="
                                            << static_cast<int>(type) << ", port=" << port);
  {
    // Both maps are filled before the call hears of the stream, so an event that onStreamAdded
    // sets off already finds its call. The inner block ends the lock before that call.
    Lock hold(&serviceLock_);
    streamCalls_[streamId] = call;
    groupStreams_.insert(std::make_pair(groupId, streamId));  // after any equal key
  }
  call->onStreamAdded(groupId, streamId, type, port);
}

void MediaService::onMediaBindingRemoveStream(void* callRef, int groupId, int streamId) {
  std::shared_ptr<MediaCall> call = getCall(callRef);
  if (!call) {
    MODEL_LOG(ecc(), NUVLogLevel_Warning, "Cannot find call " << callRef);
    return;
  }
  MODEL_LOG(ecc(), NUVLogLevel_Debug,
            "deregistering stream for call: " << call.get() << ", groupId=" << groupId
                                              << ", streamId=" << streamId);
  {
    // The entries go before the call is told, so events looked up from now on find nothing. One
    // that has already copied the pointer can still reach the call, even after onStreamRemoved.
    Lock hold(&serviceLock_);
    streamCalls_.erase(streamId);
    auto range = groupStreams_.equal_range(groupId);
    for (auto it = range.first; it != range.second; ++it) {
      // A group can hold several streams, so only the pair of this stream may go. If group 5 holds
      // streams 11 and 12, removing 11 leaves (5, 12), and the bandwidth of group 5 then routes
      // through 12.
      if (it->second == streamId) {
        groupStreams_.erase(it);
        // The erase has invalidated the iterator, so the loop must end before its increment.
        break;
      }
    }
  }
  call->onStreamRemoved(groupId, streamId);
}

std::shared_ptr<MediaCall> MediaService::callOfStream(int streamId) {
  Lock hold(&serviceLock_);
  auto it = streamCalls_.find(streamId);
  return it != streamCalls_.end() ? it->second : nullptr;
}

std::shared_ptr<MediaCall> MediaService::callOfGroup(int groupId) {
  Lock hold(&serviceLock_);
  // Only the group's first pair counts, as the group's bandwidth belongs to its first stream.
  auto pair = groupStreams_.lower_bound(groupId);
  // For an absent group lower_bound stops at the next larger key: with only group 7 stored, asking
  // for 5 yields the pair of 7, which this test rejects.
  if (pair == groupStreams_.end() || pair->first != groupId) return nullptr;
  auto it = streamCalls_.find(pair->second);
  return it != streamCalls_.end() ? it->second : nullptr;
}

void MediaService::onTxState(int groupId, int streamId, MediaState::MediaStateType state,
                             MediaError::MediaErrorCode error) {
  std::shared_ptr<MediaCall> call = callOfStream(streamId);
  // A state for an unregistered stream, such as one arriving after its removal, is dropped without
  // a log line.
  if (call && call->canHandleMediaState()) call->onTxState(groupId, streamId, state, error);
}

void MediaService::onRxState(int groupId, int streamId, MediaState::MediaStateType state,
                             MediaError::MediaErrorCode error) {
  std::shared_ptr<MediaCall> call = callOfStream(streamId);
  if (call && call->canHandleMediaState()) call->onRxState(groupId, streamId, state, error);
}

void MediaService::onMediaStatisticsUpdated(int groupId, int streamId,
                                            CC_CallStreamStatistics statistics) {
  // Statistics are not media state: they reach the call whatever it says of states.
  std::shared_ptr<MediaCall> call = callOfStream(streamId);
  if (call) call->onMediaStatisticsUpdated(groupId, streamId, statistics);
}

void MediaService::onRemoteResolutionChange(int groupId, int streamId, unsigned width,
                                            unsigned height) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug,
            "onRemoteResolutionChange(streamId=" << streamId << ", resolution=" << width << "x"
                                                 << height << ")");
  std::shared_ptr<MediaCall> call = callOfStream(streamId);
  if (!call) {
    MODEL_LOG(ecc(), NUVLogLevel_Error,
              "Cannot handle remote resolution change  - call not found!");
    return;
  }
  call->onRemoteResolutionChange(groupId, streamId, width, height);
}

void MediaService::onTxBandwidthChange(int groupId, int bandwidthKbps,
                                       BandwidthReasonEnum::BandwidthReason reason) {
  std::shared_ptr<MediaCall> call = callOfGroup(groupId);
  // The figure is passed on in kbit/s, unconverted, whereas ServiceHelper deals with the call in
  // bit/s.
  if (call && call->canHandleMediaState()) {
    call->onTxBandwidthChange(groupId, bandwidthKbps, reason);
  }
}

void MediaService::onRxBandwidthChange(int groupId, int bandwidthKbps) {
  std::shared_ptr<MediaCall> call = callOfGroup(groupId);
  if (call && call->canHandleMediaState()) call->onRxBandwidthChange(groupId, bandwidthKbps);
}

}  // namespace ecc
}  // namespace nuv
