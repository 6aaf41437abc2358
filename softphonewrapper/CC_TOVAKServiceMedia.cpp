// The service as the policy side of media (bandwidths, offered video, stream admission, the
// media callbacks that need the calls), presentation sharing, and the services-interface
// (Yoxa) exchange with the call-control server.

#include <cstdlib>

#include "callcontrol/src/callcontrol/CC_BandwidthHelper.h"
#include "callcontrol/src/callcontrol/enums/ccapi_names.h"
#include "media/src/media/contract/AudioTermination.h"
#include "media/src/media/contract/CC_CallStreamInfo.h"
#include "media/src/media/contract/MediaProvider.h"
#include "media/src/media/contract/VideoTermination.h"
#include "sipstack/ccapp/cc_device_feature.h"
#include "sipstack/ccapp/ccapi_device.h"
#include "sipstack/ccapp/ccapi_device_info.h"
#include "softphonewrapper/CC_TOVAKService.h"
#include "softphonewrapper/CC_TOVAKServiceWrappers.h"
#include "softphonewrapper/ObserverDelivery.h"
#include "softphonewrapper/TOVAKLog.h"

namespace nuv {
namespace ecc {
namespace softphone {

namespace {

// Yoxa notices go out as line 0, call 0, with the client's application id.
constexpr int kYoxaApplicationId = 1234;

// RFC 5168: the far end's picture fast update, asking our encoder... here asked of the far end
// for our decoder.
const char* const kPictureFastUpdate =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
    "<media_control>\n"
    "\n"
    "  <vc_primitive>\n"
    "    <to_encoder>\n"
    "      <picture_fast_update/>\n"
    "    </to_encoder>\n"
    "  </vc_primitive>\n"
    "\n"
    "</media_control>\n";

// The media layer carries the numeric call handle as an opaque pointer. It is only converted back
// here and never dereferenced, and a null pointer becomes handle 0.
unsigned int handleOf(void* callRef) { return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(callRef)); }

// Width goes into the upper 16 bits and height into the lower 16, so 1280x720 gives 0x050002D0.
// Width is shifted as unsigned because a signed shift could overflow from 32768 upwards.
int packSize(int width, int height) { return static_cast<int>((static_cast<uint32_t>(width) << 16) | (height & 0xFFFF)); }

// Common exit for notices the service itself originates. The transaction id is 0, unlike the
// mobility answer in handleYoxaRequest, which returns the ids of its request.
void sendYoxa(yoxa::yoxa_type type, int data, int gcid) {
  const std::string text = yoxa::YoxaParser::encodeYoxaEvent(type, data, gcid);
  CC_Yoxa_event(0, 0, kYoxaApplicationId, 0, text.c_str());
}

}  // namespace

// ---- offered video and bandwidth ----

cc_sdp_direction_t CC_TOVAKService::getDefaultVideoOffer() {
  // Read once, so that the range check and the returned value work on the same preference.
  const cc_sdp_direction_t preference = defaultVideoDirection;
  // The comparison is unsigned, so a negative preference counts as a large number and passes. Only
  // values numbered below receive-only end as inactive here.
  if (!bVideoEnabled || static_cast<unsigned>(preference) < CC_SDP_DIRECTION_RECVONLY) return CC_SDP_DIRECTION_INACTIVE;
  MediaProvider* provider = getMediaProvider();
  // Without a media provider nothing can be captured, so even a send-and-receive preference is
  // reduced to receive-only. A missing video termination or camera leads to the same answer at the
  // end.
  if (!provider) return CC_SDP_DIRECTION_RECVONLY;
  VideoTermination* video = provider->getVideoTermination();
  // With a camera the preference is passed on as it is, except that "no preference" is resolved to
  // send-and-receive. Callers therefore get a concrete direction.
  if (video && video->isCameraAvailable())
    return preference == CC_SDP_DIRECTION_NO_PREFERENCE ? CC_SDP_DIRECTION_SENDRECV : preference;
  return CC_SDP_DIRECTION_RECVONLY;
}

bool CC_TOVAKService::isCameraAvailable() {
  MediaProvider* provider = getMediaProvider();
  VideoTermination* video = provider ? provider->getVideoTermination() : nullptr;
  return video && video->isCameraAvailable();
}

// Shared by the transmit and receive questions, which differ only in the helper method asked. The
// client answers in kbps and the result is converted to bps. A default-constructed value is the
// answer when no helper is set.
Units<int, -1> CC_TOVAKService::askClientBandwidth(const std::shared_ptr<CC_Call>& call, bool transmit) {
  // Loaded once into a local, so the null check and the later call use the same pointer even if
  // another helper is set in between.
  CC_BandwidthHelper* helper = bandwidthHelper.load();
  if (!helper) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "No bandwidth helper set" << Hex(call.get()));
    return Units<int, -1>();
  }
  SP_LOG(svcLog(), NUVLogLevel_Debug, "Calling out to client to get bandwidth");
  const int kbps = transmit ? helper->getClientTxBandwidth(call) : helper->getClientRxBandwidth(call);
  const Units<int, -1> bps = kbpsToBps(kbps);
  SP_LOG(svcLog(), NUVLogLevel_Debug, "Got bandwidth value of " << bps << " bps from client");
  return bps;
}

Units<int, -1> CC_TOVAKService::getClientTxBandwidth(std::shared_ptr<CC_Call> call) {
  return askClientBandwidth(call, true);
}

Units<int, -1> CC_TOVAKService::getClientRxBandwidth(std::shared_ptr<CC_Call> call) {
  return askClientBandwidth(call, false);
}

// Asks the client in the same way as askClientBandwidth. Without a helper the answer is false, so
// fast adaptation has to be granted by the client.
bool CC_TOVAKService::getClientTxFastAdaptationPolicy(std::shared_ptr<CC_Call> call) {
  CC_BandwidthHelper* helper = bandwidthHelper.load();
  if (!helper) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "No bandwidth helper set" << Hex(call.get()));
    return false;
  }
  SP_LOG(svcLog(), NUVLogLevel_Debug, "Calling out to client to get policy");
  const bool policy = helper->getClientTxFastAdaptationPolicy(call);
  SP_LOG(svcLog(), NUVLogLevel_Debug, "Got policy value of " << policy << " from client");
  return policy;
}

// The media side names the call by an opaque pointer while the binding expects the numeric handle,
// so this only translates and forwards. The call object itself is not looked up.
void CC_TOVAKService::setMediaStartingRxBandwidth(void* call, int group, Units<int, -1> bandwidth) {
  TOVAKVcmBinding::setMediaStartingRxBandwidth(handleOf(call), group, bandwidth);
}

void CC_TOVAKService::setMediaRxMaxBandwidth(void* call, int group, Units<int, -1> bandwidth) {
  TOVAKVcmBinding::setMediaRxMaxBandwidth(handleOf(call), group, bandwidth);
}

// The qualified MediaCall:: name calls that base's implementation directly, bypassing any
// override. The bandwidth methods below do the same.
bool CC_TOVAKService::getMediaBindingTxFastAdaptationPolicy(void* call) {
  std::shared_ptr<CC_TOVAKCall> found = wrapCall(handleOf(call));
  return found && found->MediaCall::getMediaBindingTxFastAdaptationPolicy();
}

Units<int, -1> CC_TOVAKService::getMediaBindingTxBandwidth(void* call) {
  std::shared_ptr<CC_TOVAKCall> found = wrapCall(handleOf(call));
  return found ? found->MediaCall::getMediaBindingTxBandwidth() : Units<int, -1>();
}

// A null call is a valid argument here and asks for the session-level value. Any other pointer is
// turned into a handle and looked up like in the neighbouring methods.
Units<int, -1> CC_TOVAKService::getMediaBindingRxBandwidth(void* call) {
  std::shared_ptr<CC_Call> found;
  if (call) {
    found = wrapCall(handleOf(call));
  } else {
    // The session level: the first connected call's.
    std::shared_ptr<CC_Device> device = getActiveDevice();
    // Without an active device or its snapshot there are no calls to search, so the default value
    // is returned before the error log further down.
    std::shared_ptr<CC_DeviceInfo> info = device ? device->getDeviceInfo() : nullptr;
    if (!info) return Units<int, -1>();
    const std::vector<std::shared_ptr<CC_Call>> connected = info->getCallsByState(CC_CallStateEnum::Connected);
    if (!connected.empty()) found = connected.front();
  }
  if (!found) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "Failed to get CC_TOVAKCall for call handle " << handleOf(call));
    return Units<int, -1>();
  }
  // Calls from the device snapshot arrive as plain CC_Call, and only a CC_TOVAKCall has the media
  // side needed here. Any other type gets the default value.
  std::shared_ptr<CC_TOVAKCall> softphoneCall = std::dynamic_pointer_cast<CC_TOVAKCall>(found);
  return softphoneCall ? softphoneCall->MediaCall::getMediaBindingRxBandwidth() : Units<int, -1>();
}

// A limit reported for a feature call is dropped; other calls hand it to their media half.
void CC_TOVAKService::onMediaBindingTxMaxBandwidth(void* call, Units<int, -1> bandwidth) {
  std::shared_ptr<CC_TOVAKCall> found = wrapCall(handleOf(call));
  if (found && !found->isFeatureCall()) found->MediaCall::onMediaBindingTxMaxBandwidth(bandwidth);
}

Units<int, -1> CC_TOVAKService::getMediaBindingTxMaxBandwidth(void* call) {
  std::shared_ptr<CC_TOVAKCall> found = wrapCall(handleOf(call));
  return found ? found->MediaCall::getMediaBindingTxMaxBandwidth() : Units<int, -1>();
}

// The call's own offered direction wins, and "no preference" falls back to the service-wide
// default. For example, a call without a preference on a machine without a camera yields
// receive-only when video is enabled and the default allows receiving. No snapshot means inactive.
int CC_TOVAKService::getMediaBindingOfferedVideoDirection(void* call) {
  std::shared_ptr<CC_TOVAKCall> found = wrapCall(handleOf(call));
  std::shared_ptr<CC_TOVAKCallInfo> info =
      found ? std::dynamic_pointer_cast<CC_TOVAKCallInfo>(found->getCallInfo()) : nullptr;
  if (!info) return CC_SDP_DIRECTION_INACTIVE;
  const cc_sdp_direction_t offered = info->getOfferedVideoDirection();
  return offered == CC_SDP_DIRECTION_NO_PREFERENCE ? getDefaultVideoOffer() : offered;
}

// Admission gate for new streams: calls that only carry a feature code get none.
bool CC_TOVAKService::isMediaBindingStreamAllowed(void* call) {
  std::shared_ptr<CC_TOVAKCall> found = wrapCall(handleOf(call));
  return found && !found->getCallData().featureCall;
}

// ---- media callbacks ----

void CC_TOVAKService::onMediaBindingRemoveStream(void* call, int groupId, int streamId) {
  // The base class handles the removal first, because the hasStreams() question below has to
  // describe the state after this stream is gone.
  MediaService::onMediaBindingRemoveStream(call, groupId, streamId);
  std::shared_ptr<CC_TOVAKCall> found = wrapCall(handleOf(call));
  if (!found) return;
  const bool streams = found->hasStreams();
  const bool feature = found->isFeatureCall();
  SP_LOG(svcLog(), NUVLogLevel_Debug,
         "Deregister featureCall=" << bit(feature) << ", hasStreams=" << bit(streams)
                                   << ", canStartFeatureCall=" << bit(canStartFeatureCall()));
  // All three conditions matter. A feature call with two streams leaves the gate alone on the
  // first removal and opens it on the second, and an already open gate is not set again.
  if (feature && !streams && !canStartFeatureCall()) {
    SP_LOG(svcLog(), NUVLogLevel_Debug,
           "Last stream removed from a feature call, assume it's safe for a new feature call now");
    setCanStartFeatureCall(true);
  }
  // Not before the on-hook state has been told: the state is set before it is raised, and an
  // evDestroyed in between would reach the page ahead of the call's evStateChanged(OnHook).
  if (!streams && found->isOnHookRaised() && wrappers) wrappers->calls.release(handleOf(call));
}

// Sends the digit on the first audio stream that accepts it. The search runs over the streams of
// all calls, and the last two arguments are not used.
void CC_TOVAKService::onMediaBindingDtmfBurst(int digit, int, int) {
  MediaProvider* provider = getMediaProvider();
  AudioTermination* audio = provider ? provider->getAudioTermination() : nullptr;
  if (!audio) return;
  for (const std::shared_ptr<CC_TOVAKCall>& call : getAllCalls()) {
    for (const auto& entry : call->getStreams()) {
      const CC_CallStreamInfo& stream = entry.second;
      if (stream.getStreamType() != Audio) continue;
      // A success leaves both loops, so one digit is not sent on several calls. A failure is
      // logged and the next audio stream is tried.
      if (audio->sendDtmf(stream.getGroupId(), stream.getStreamId(), static_cast<DTMF::Digit>(digit))) return;
      SP_LOG(svcLog(), NUVLogLevel_Warning,
             "pAudio->sendDtmf(" << stream.getGroupId() << ", " << stream.getStreamId() << ", ...) failed.");
    }
  }
}

void CC_TOVAKService::onMediaBindingSendKeyFrame(void* call) {
  if (std::shared_ptr<CC_TOVAKCall> found = wrapCall(handleOf(call))) found->sendIFrame();
}

// Turns the decoder's need for a key frame into a SIP INFO on the call that owns the stream. Only
// the stream id is matched, the first argument being ignored, and callEventMutex is held through
// both the search and the sending.
void CC_TOVAKService::onKeyFrameRequested(int, int streamId) {
  SP_LOG(svcLog(), NUVLogLevel_Debug, "onKeyFrameRequested for stream " << streamId);
  ::Lock lock(&callEventMutex);
  for (const std::shared_ptr<CC_TOVAKCall>& call : getAllCalls()) {
    for (const auto& entry : call->getStreams()) {
      const CC_CallStreamInfo& stream = entry.second;
      if (stream.getStreamId() != streamId) continue;
      // A picture request has meaning only for video and presentation, so a stream of another type
      // with the same id is passed over.
      if (stream.getStreamType() != Video && stream.getStreamType() != Presentation) continue;
      SP_LOG(svcLog(), NUVLogLevel_Debug, "Send SIP message to originator for stream id" << streamId);
      // The first accepted request ends the search. After a refusal the loops go on, in case
      // another stream matches the id.
      if (call->sendInfo("", "application/media_control+xml", kPictureFastUpdate)) {
        SP_LOG(svcLog(), NUVLogLevel_Warning, "CC_TOVAKCall.sendinfo() returned true.");
        return;
      }
      SP_LOG(svcLog(), NUVLogLevel_Warning, "CC_TOVAKCall.sendinfo() returned false.");
    }
  }
}

void CC_TOVAKService::onCameraAvailableChange(bool available) {
  SP_LOG(svcLog(), NUVLogLevel_Debug, "onCameraAvailableChange(" << available << ")");
  // The device is only told about the camera while the stack runs. An earlier change is logged and
  // dropped, not stored here for a later start.
  if (!bStarted) {
    SP_LOG(svcLog(), NUVLogLevel_Info, "TOVAK not started. Cannot apply change.");
    return;
  }
  CCAPI_Device_enableCamera(CCAPI_Device_getDeviceID(), available ? TRUE : FALSE);
}

// Passes the new capture size to each call that has a usable outgoing video stream. Several calls
// may qualify, so the loop does not stop at the first.
void CC_TOVAKService::onLocalResolutionChange(unsigned width, unsigned height) {
  SP_LOG(svcLog(), NUVLogLevel_Debug, "onLocalResolutionChange(resolution=" << width << "x" << height << ")");
  for (const std::shared_ptr<CC_TOVAKCall>& call : getAllCalls()) {
    const CC_CallStreamInfo video = call->getStreamInfoByType(Video);
    // Stream id -1 marks a call that has no video stream.
    if (video.getStreamId() == -1) continue;
    // In these two states the stream has no working transmitter, so a new local size would have
    // nothing to apply to.
    if (video.getTxState() == MediaState::NONE || video.getTxState() == MediaState::ERRORSTATE) continue;
    SP_LOG(svcLog(), NUVLogLevel_Debug, "Found matching call");
    call->MediaCall::onLocalResolutionChange(width, height);
  }
}

// Observers are called synchronously under their registration's read lock, so a slow one delays
// both the caller and its own removal. The once flag is passed on only when ringing starts.
void CC_TOVAKService::notifyMediaRinger(bool start, bool once) {
  deliverToObservers(mediaObservers, [&](Media_Observer* observer) {
    if (start) {
      observer->onRingStart(once);
    } else {
      observer->onRingStop();
    }
  });
}

// Packs the received frame size from the stream statistics, so 640x480 becomes 0x028001E0. No
// snapshot, no remote video or no video stream gives 0. Width and height start at 0, so a
// statistic that is not filled in also counts as 0.
int CC_TOVAKService::packResolutionInfo(const std::shared_ptr<CC_CallInfo>& info) {
  if (!info || !info->hasRemoteVideo()) return 0;
  std::shared_ptr<CC_StreamInfo> stream = info->getVideoStreamInfo(VideoStreamTypeEnum::Video);
  int width = 0;
  int height = 0;
  if (!stream) return 0;
  stream->getStatsReceiveFrameWidth(width);
  stream->getStatsReceiveFrameHeight(height);
  return packSize(width, height);
}

// Counterpart of packResolutionInfo for the picture we send: it depends on local video and reads
// the transmit statistics.
int CC_TOVAKService::packLocalResolutionInfo(const std::shared_ptr<CC_CallInfo>& info) {
  if (!info || !info->hasLocalVideo()) return 0;
  std::shared_ptr<CC_StreamInfo> stream = info->getVideoStreamInfo(VideoStreamTypeEnum::Video);
  int width = 0;
  int height = 0;
  if (!stream) return 0;
  stream->getStatsTransmitFrameWidth(width);
  stream->getStatsTransmitFrameHeight(height);
  return packSize(width, height);
}

// ---- presentation sharing ----

void CC_TOVAKService::onBfcpNegotiated(unsigned int callHandle, bool negotiated) {
  ::Lock lock(&callEventMutex);
  std::shared_ptr<CC_TOVAKCall> call = wrapCall(callHandle);
  if (!call) return;
  // The flag is stored before the snapshot is taken. The same snapshot then serves both the call
  // observers and the server notice, so the two are told the same state.
  call->setBfcpNegotiated(negotiated);
  std::shared_ptr<CC_CallInfo> info = call->getCallInfo();
  raiseCallEvent(CC_CallEventEnum::evInfoChanged, call, info);
  SP_LOG(svcLog(), NUVLogLevel_Info, "raising yoxa event for share state.");
  raiseYoxaEvent(yoxa::BFCP_SHARE_STATE, call, info);
}

// Updates the sharing flags and then tells the call observers. Events other than granted and
// released leave the flags alone and are only passed on.
void CC_TOVAKService::onBfcpEvent(CC_CallEventEnum::CC_CallEvent event, unsigned int callHandle, bool isLocal) {
  ::Lock lock(&callEventMutex);
  std::shared_ptr<CC_TOVAKCall> call = wrapCall(callHandle);
  if (!call) return;
  if (event == CC_CallEventEnum::evShareGranted) {
    // The floor belongs to one side at a time.
    call->setLocalSharing(isLocal);
    call->setRemoteSharing(!isLocal);
  } else if (event == CC_CallEventEnum::evShareReleased) {
    // A release clears only the flag of the side that released. If the remote side already holds
    // the floor, a late local release leaves its flag set.
    if (isLocal) {
      call->setLocalSharing(false);
    } else {
      call->setRemoteSharing(false);
    }
  }
  // The snapshot is requested only after the flags have changed, so that observers do not get the
  // earlier sharing state with this event.
  raiseCallEvent(event, call, call->getCallInfo());
}

// ---- services interface ----

int CC_TOVAKService::gcidStringToInt(const std::string& gcid) {
  // Only the text after the first hyphen counts: "2-12345" gives 12345. Without a hyphen the whole
  // text is read, so "77" gives 77. With nothing after the hyphen, as in "3-", the result stays
  // -1.
  const size_t hyphen = gcid.find('-');
  const size_t start = hyphen == std::string::npos ? 0 : hyphen + 1;
  int value = -1;
  if (start < gcid.size()) {
    const char* text = gcid.c_str() + start;
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    // strtol leaves end at the start when it finds no digits, which keeps -1. The range check
    // matters where long has 64 bits: 4294967296 is refused there instead of being cut to 0.
    // Trailing characters are tolerated, so "5-99x" gives 99.
    if (end != text && parsed >= INT32_MIN && parsed <= INT32_MAX) value = static_cast<int>(parsed);
  }
  SP_LOG(svcLog(), NUVLogLevel_Debug, "converting gcidString='" << gcid << "' to int=" << value);
  return value;
}

// Builds the notice from the snapshot alone; the call argument is unused. Without a snapshot
// nothing is sent. An unreadable global call id goes out as -1.
void CC_TOVAKService::raiseYoxaEvent(yoxa::yoxa_type type, std::shared_ptr<CC_Call>, std::shared_ptr<CC_CallInfo> info) {
  if (!info) return;
  const int gcid = gcidStringToInt(info->getGCID());
  switch (type) {
    case yoxa::AUDIO_MUTE: sendYoxa(yoxa::AUDIO_MUTE, info->isAudioMuted() ? 1 : 0, gcid); break;
    case yoxa::VIDEO_MUTE: sendYoxa(yoxa::VIDEO_MUTE, info->isVideoMuted() ? 1 : 0, gcid); break;
    // These three share the video direction as their data but keep their own type in the notice.
    case yoxa::VIDEO_DIRECTION:
    case yoxa::UPDATE_VIDEO_CAPABILITY:
    case yoxa::VIDEO_AVAIL_EVENT: sendYoxa(type, info->getVideoDirection(), gcid); break;
    case yoxa::VIDEO_OFFERED_EVENT: sendYoxa(yoxa::VIDEO_OFFERED_EVENT, 1, gcid); break;
    case yoxa::BFCP_SHARE_GRANTED:
    case yoxa::BFCP_SHARE_RELEASED:
    case yoxa::BFCP_SHARE_DENIED:
    case yoxa::BFCP_SHARE_ASSIGNED:
    case yoxa::BFCP_SHARE_ERROR:
    case yoxa::BFCP_SHARE_STATE: {
      // The sharing state is a bit mask: 1 local sharing, 2 remote sharing, 4 may request, 8 may
      // release, 16 sharing accepted by the server. A local share that can be released, with the
      // server's consent, gives 1 + 8 + 16 = 25.
      int state = 0;
      if (info->isLocalSharing()) state |= 1;
      if (info->isRemoteSharing()) state |= 2;
      if (info->hasCapability(CC_CallCapabilityEnum::canRequestShare)) state |= 4;
      if (info->hasCapability(CC_CallCapabilityEnum::canReleaseShare)) state |= 8;
      if (isBfcpEnabled()) state |= 16;
      sendYoxa(type, state, gcid);
      break;
    }
    // A query is answered with the event type, so the server receives the same kind of notice
    // whether it asked or the size changed. The local pair below works alike.
    case yoxa::VIDEO_RESOLUTION_EVENT:
    case yoxa::VIDEO_RESOLUTION_QUERY: sendYoxa(yoxa::VIDEO_RESOLUTION_EVENT, packResolutionInfo(info), gcid); break;
    case yoxa::VIDEO_RESOLUTION_EVENT_LOCAL:
    case yoxa::VIDEO_RESOLUTION_QUERY_LOCAL:
      sendYoxa(yoxa::VIDEO_RESOLUTION_EVENT_LOCAL, packLocalResolutionInfo(info), gcid);
      break;
    // A type without data of its own is echoed with -1 for both the data and the call id.
    default: sendYoxa(type, -1, -1); break;
  }
}

// Entry point for requests from the server. It reaches the service through _self, resolves the
// device handle to a snapshot, and leaves the work to handleYoxaRequest. Each failed step is
// logged and ends the request.
void CC_TOVAKService::onYoxaEvent(int, unsigned int handle, void* yoxaInfo) {
  cc_yoxainfo_ref_t ref = static_cast<cc_yoxainfo_ref_t>(yoxaInfo);
  SP_LOG(svcLog(), NUVLogLevel_Debug,
         "YOXA Message Received: appId(" << CCAPI_YoxaInfo_getYOXAappID(ref) << ") transId("
                                         << CCAPI_YoxaInfo_getYOXAtransID(ref) << ")");
  CC_TOVAKService* service = _self.load();
  if (service == nullptr) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "CC_TOVAKService::_self is NULL. Unable to notify observers of yoxa event.");
    return;
  }
  std::shared_ptr<CC_TOVAKDevice> device = service->wrapDevice(handle);
  if (!device) {
    SP_LOG(svcLog(), NUVLogLevel_Error,
           "Unable to notify device observers for device handle (" << handle << "), as failed to create CC_DevicePtr");
    return;
  }
  std::shared_ptr<CC_DeviceInfo> info = device->getDeviceInfo();
  if (!info) {
    SP_LOG(svcLog(), NUVLogLevel_Error,
           "Unable to notify call observers for device handle (" << handle
                                                                  << "), as failed to create CC_DeviceInfoPtr");
    return;
  }
  service->handleYoxaRequest(info, yoxaInfo);
}

// The order of the branches matters: mobility, unknown types, state queries, service-wide
// settings, and only then commands for one call. False means an unknown type, no matching call, or
// a call operation that returned false. A command the call's capabilities do not allow still
// returns true.
bool CC_TOVAKService::handleYoxaRequest(const std::shared_ptr<CC_DeviceInfo>& deviceInfo, void* yoxaInfo) {
  cc_yoxainfo_ref_t ref = static_cast<cc_yoxainfo_ref_t>(yoxaInfo);
  const char* xml = CCAPI_YoxaInfo_getYOXAxmlData(ref);
  // A null text is replaced by an empty one before it reaches the parser.
  const yoxa::yoxa_item request = yoxa::YoxaParser::decodeYoxaRequest(xml ? xml : "");
  // Answered directly with the plain number as text, not as an encoded event. The request's
  // application and transaction ids go back with it, and its global call id takes the call
  // position.
  if (request.type == yoxa::MOBILITY) {
    const std::string data = std::to_string(request.data);
    CC_Yoxa_event(0, request.gcid, CCAPI_YoxaInfo_getYOXAappID(ref), CCAPI_YoxaInfo_getYOXAtransID(ref),
                  data.c_str());
    return true;
  }
  if (request.type == yoxa::UNKNOWN) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "Unable to process yoxa request, unknown yoxa request type received.");
    return false;
  }
  const std::vector<std::shared_ptr<CC_Call>> calls = deviceInfo ? deviceInfo->getCalls()
                                                                 : std::vector<std::shared_ptr<CC_Call>>();
  // Data of -1 makes the request a query: with two calls up to two notices go out, and with no
  // calls a single one with -1 for both values. As this test comes first, the settings below never
  // see -1.
  if (request.data == -1) {
    if (calls.empty()) {
      sendYoxa(request.type, -1, -1);
      return true;
    }
    // A call without a snapshot is skipped silently, because raiseYoxaEvent returns early for it.
    for (const std::shared_ptr<CC_Call>& call : calls) raiseYoxaEvent(request.type, call, call->getCallInfo());
    return true;
  }
  if (request.type == yoxa::SET_VIDEO_POLICY) {
    // Acknowledged only: the video policy is the one the service was made with.
    SP_LOG(svcLog(), NUVLogLevel_Info,
           "YOXA: Setting VideoPolicy to "
               << VideoPolicyEnum::toString(static_cast<VideoPolicyEnum::VideoPolicy>(request.data)) << ".");
    return true;
  }
  // This concerns the service and not a single call, so it is handled before the search for a
  // target and works with no call present.
  if (request.type == yoxa::SET_DEFAULT_VIDEO_PREFERENCE) {
    SP_LOG(svcLog(), NUVLogLevel_Info,
           "YOXA: Setting default video preference to " << sdp_direction_getname(request.data) << ".");
    setDefaultVideoPreference(static_cast<cc_sdp_direction_t>(request.data));
    return true;
  }
  // A request without a global call id (-1) names no call, even one whose id cannot be read.
  std::shared_ptr<CC_TOVAKCall> target;
  for (const std::shared_ptr<CC_Call>& call : calls) {
    if (request.gcid == -1) break;
    std::shared_ptr<CC_CallInfo> info = call->getCallInfo();
    // Both sides are compared in the reduced integer form, so a request for 12345 finds the call
    // whose id reads "2-12345". The first match ends the search.
    if (info && gcidStringToInt(info->getGCID()) == request.gcid) {
      // If the matching call is not a CC_TOVAKCall the target stays empty, and the request ends in
      // the error branch below.
      target = std::dynamic_pointer_cast<CC_TOVAKCall>(call);
      break;
    }
  }
  if (!target) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "Unable to process yoxa request, no call found with GCID: " << request.gcid);
    return false;
  }
  std::shared_ptr<CC_CallInfo> info = target->getCallInfo();
  // Without a snapshot no capability is granted, so the commands below become accepted requests
  // without effect.
  auto can = [&](CC_CallCapabilityEnum::CC_CallCapability capability) {
    return info && info->hasCapability(capability);
  };
  switch (request.type) {
    case yoxa::AUDIO_MUTE:
      // Data 1 mutes and 0 unmutes, each only if the call currently offers that capability. Any
      // other value changes nothing and is reported as handled; video mute follows the same
      // pattern.
      if (request.data == 1 && can(CC_CallCapabilityEnum::canMuteAudio)) return target->muteAudio();
      if (request.data == 0 && can(CC_CallCapabilityEnum::canUnmuteAudio)) return target->unmuteAudio();
      return true;
    case yoxa::VIDEO_MUTE:
      if (request.data == 1 && can(CC_CallCapabilityEnum::canMuteVideo)) return target->muteVideo();
      if (request.data == 0 && can(CC_CallCapabilityEnum::canUnmuteVideo)) return target->unmuteVideo();
      return true;
    case yoxa::UPDATE_VIDEO_CAPABILITY:
      if (can(CC_CallCapabilityEnum::canUpdateVideoCapability))
        return target->updateVideoCapability(static_cast<cc_sdp_direction_t>(request.data));
      return true;
    // Asking for or giving back the floor depends on the capability alone; the data value plays no
    // part.
    case yoxa::BFCP_REQUEST_SHARE:
      if (can(CC_CallCapabilityEnum::canRequestShare)) return target->requestShare();
      return true;
    case yoxa::BFCP_RELEASE_SHARE:
      if (can(CC_CallCapabilityEnum::canReleaseShare)) return target->releaseShare();
      return true;
    // Other known types that name an existing call are accepted without any action.
    default:
      return true;
  }
}

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
