#include "deskphonewrapper/CC_DPCall.h"

#include <iomanip>
#include <sstream>

#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "callcontrol/src/callcontrol/enums/ccapi_names.h"
#include "callcontrol/src/utilities/YoxaParser.h"
#include "cti/deskphoneprovider/CDPCall.h"
#include "cti/deskphoneprovider/IDPCall.h"
#include "cti/deskphoneprovider/IDPDevice.h"
#include "cti/deskphoneprovider/IDPLine.h"
#include "deskphonewrapper/CC_DPCallInfo.h"
#include "deskphonewrapper/CC_DPCallInfoData.h"
#include "media/src/media/contract/MediaProvider.h"
#include "media/src/media/contract/VideoRenderObserver.h"
#include "media/src/media/contract/VideoTermination.h"
#include "platform/logging/NUVLog.h"

namespace nuv {
namespace ecc {
namespace deskphone {

namespace {

NUVLoggerHandle api() { return NUVLogger_getLogger("nuv.ecc.api"); }
NUVLoggerHandle evt() { return NUVLogger_getLogger("nuv.ecc.evt"); }
NUVLoggerHandle ecc() { return NUVLogger_getLogger("nuv.ecc"); }

std::string dir(cc_sdp_direction_t d) { return sdp_direction_getname(d); }

std::string pointer(const void* p) {
  std::ostringstream out;
  out << std::hex << reinterpret_cast<uintptr_t>(p);
  return out.str();
}

}  // namespace

// ---- identity ----

void* CC_DPCall::getCallHandle() {
  ::Lock lock(&ownerMutex_);
  if (!handle_) return nullptr;
  return reinterpret_cast<void*>(static_cast<intptr_t>(handle_->GetCallID(e_cidCallHandle)));
}

std::shared_ptr<CC_Call> CC_DPCall::getCall() { return shared_from_this(); }

IDPCall* CC_DPCall::getHandle() {
  ::Lock lock(&ownerMutex_);
  return handle_;
}

std::string CC_DPCall::toString() {
  std::ostringstream out;
  out << "0x" << std::hex << std::setw(5) << std::setfill('0') << reinterpret_cast<uintptr_t>(this);
  return out.str();
}

int CC_DPCall::getID() {
  ::Lock lock(&ownerMutex_);
  return owner_ && handle_ ? handle_->GetCallID(e_cidCallHandle) : 0;
}

int CC_DPCall::getDuration() {
  ::Lock lock(&ownerMutex_);
  return owner_ && handle_ ? handle_->GetDuration() : 0;
}

int CC_DPCall::getConnectedDuration() {
  ::Lock lock(&ownerMutex_);
  return owner_ && handle_ ? handle_->GetConnectedDuration() : 0;
}

cc_sdp_direction_t CC_DPCall::getOfferedVideoDirection() {
  ::Lock lock(&ownerMutex_);
  return owner_ && handle_ ? handle_->getOfferedVideoDirection() : CC_SDP_DIRECTION_NO_PREFERENCE;
}

void CC_DPCall::setNegotiatedVideoDirection(cc_sdp_direction_t direction) {
  ::Lock lock(&ownerMutex_);
  if (owner_ && handle_) handle_->SetVideoDirection(direction);
}

void CC_DPCall::notifyVideoAvailableEvent() {
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_) return;
  if (auto* call = dynamic_cast<CDPCall*>(handle_)) call->NotifyVideoAvailableEvent();
}

// ---- wrapper life ----

void CC_DPCall::onSetOwner(DPServiceHelper* owner) {
  if (!owner) return;
  if (handle_) handle_->setOfferedVideoDirection(owner->getDefaultVideoOffer());
  getMediaInfo().setClientTxMaxBandwidth(owner->getClientTxMaxBandwidth());
  getMediaInfo().setClientRxMaxBandwidth(owner->getClientRxMaxBandwidth());
  // The limits the snapshots report follow at once (a pending call's once it has its CTI call).
  updateTxMaxBandwidth();
  updateRxMaxBandwidth();
}

void CC_DPCall::setHandle(IDPCall* handle) {
  ::Lock lock(&ownerMutex_);
  handle_ = handle;
  if (!handle) return;
  if (owner_) handle->setOfferedVideoDirection(owner_->getDefaultVideoOffer());
  IDPDevice* device = getDevice();
  handle->SetMediaStateAvailable(device != nullptr && device->IsEnhancedYoxaDevice());
  updateTxMaxBandwidth();
  updateRxMaxBandwidth();
}

void CC_DPCall::doEarlyInvalidate() { removePreviewWindows(); }

void CC_DPCall::doInvalidate() {
  ::Lock lock(&ownerMutex_);
  handle_ = nullptr;
}

// ---- helpers ----

IDPDevice* CC_DPCall::getDevice() {
  IDPLine* line = handle_->GetLine();
  if (!line) {
    NUV_LOG(api(), NUVLogLevel_Error, "NULL line on IDPCall");
    return nullptr;
  }
  IDPDevice* device = line->GetDevice();
  if (!device) NUV_LOG(api(), NUVLogLevel_Error, "NULL device on IDPLine");
  return device;
}

bool CC_DPCall::checkIsSupportedVideoPref(cc_sdp_direction_t video) {
  if (video == CC_SDP_DIRECTION_SENDONLY) {
    NUV_LOG(api(), NUVLogLevel_Error, "Offering " + dir(video) + " is not supported.");
    return false;
  }
  if (video == CC_SDP_DIRECTION_INACTIVE && handle_->IsBfcpEnabled()) {
    NUV_LOG(api(), NUVLogLevel_Error, "Offering " + dir(video) + " is not supported when BFCP enabled.");
    return false;
  }
  return true;
}

void CC_DPCall::updateOffer(cc_sdp_direction_t video) {
  handle_->setOfferedVideoDirection(video);
  Units<int, -1> bandwidth = getMediaBindingRxBandwidth();
  owner_->setOfferedVideoDirection(handle_->GetCallID(e_cidCallHandle), handle_->getOfferedVideoDirection(),
                                   bandwidth);
}

IDPCall* CC_DPCall::handleOf(const std::shared_ptr<CC_Call>& call) {
  auto target = std::dynamic_pointer_cast<CC_DPCall>(call);
  // Read without the target's lock: taking it here would order two call locks both ways.
  return target ? target->handle_ : nullptr;
}

bool CC_DPCall::offerOnly(const std::string& entry, cc_sdp_direction_t video, bool notImplemented) {
  NUV_LOG(api(), NUVLogLevel_Info, entry);
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_ || !checkIsSupportedVideoPref(video)) return false;
  if (notImplemented) NUV_LOG(api(), NUVLogLevel_Warning, "Feature not implemented!");
  updateOffer(video);
  return false;
}

bool CC_DPCall::yoxa(const std::string& entry, const char* noDevice, int type, int data) {
  NUV_LOG(api(), NUVLogLevel_Info, entry);
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_) return false;
  IDPDevice* device = getDevice();
  if (!device) {
    NUV_LOG(api(), NUVLogLevel_Error, noDevice);
    return false;
  }
  if ((type == yoxa::VIDEO_MUTE) && device->IsVURLConnected()) return setVideoMute(data != 0);
  return device->SendYoxaRequest(static_cast<yoxa::yoxa_type>(type), data,
                                 handle_->GetCallID(e_cidGlobalCallHandle));
}

// ---- requests on the CTI call ----

bool CC_DPCall::originateCall(cc_sdp_direction_t video, const std::string& number) {
  NUV_LOG(api(), NUVLogLevel_Info, "originateCall(video_pref=" + dir(video) + ", " + number + ")");
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_ || !checkIsSupportedVideoPref(video)) return false;
  const std::string translated = owner_->translateWithADR(number);
  updateOffer(video);
  return handle_->Connect(translated) == 0;
}

bool CC_DPCall::answerCall(cc_sdp_direction_t video) {
  NUV_LOG(api(), NUVLogLevel_Info, "answerCall(" + dir(video) + ")");
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_ || !checkIsSupportedVideoPref(video)) return false;
  updateOffer(video);
  return handle_->Answer(false) == 0;
}

bool CC_DPCall::hold(cc_hold_reason_t reason) {
  NUV_LOG(api(), NUVLogLevel_Info, std::string("hold(") + hold_reason_getname(reason) + ")");
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_) return false;
  return handle_->Hold() == 0;
}

bool CC_DPCall::resume(cc_sdp_direction_t video) {
  NUV_LOG(api(), NUVLogLevel_Info, "resume(" + dir(video) + ")");
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_ || !checkIsSupportedVideoPref(video)) return false;
  updateOffer(video);
  return handle_->Retrieve() == 0;
}

bool CC_DPCall::endCall() {
  NUV_LOG(api(), NUVLogLevel_Info, "endCall()");
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_) return false;
  return handle_->Disconnect() == 0;
}

bool CC_DPCall::sendDigit(cc_digit_t digit) {
  NUV_LOG(api(), NUVLogLevel_Info, "sendDigit()");
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_) return false;
  const std::string text(1, static_cast<char>(digit));
  DPCallCapability* caps = handle_->GetCapability();
  if (caps && caps->simu_canOverlapDial) return handle_->OverlapDialing(text) == 0;
  if (caps && caps->simu_canSendDTMF) return handle_->SendDTMF(text) == 0;
  return false;
}

bool CC_DPCall::callPark() {
  NUV_LOG(api(), NUVLogLevel_Info, "callPark()");
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_) return false;
  return handle_->Park(0, "") == 0;
}

bool CC_DPCall::blindTransfer(const std::string& digits) {
  NUV_LOG(api(), NUVLogLevel_Info, "blindTransfer(digits=" + digits + ")");
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_ || digits.empty()) return false;
  return handle_->BlindTransfer(digits) == 0;
}

bool CC_DPCall::directTransfer(std::shared_ptr<CC_Call> target) {
  NUV_LOG(api(), NUVLogLevel_Info, "directTransfer(target=0x" + pointer(target.get()) + ")");
  IDPCall* other = handleOf(target);
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_ || !other) return false;
  std::shared_ptr<CC_CallInfo> info = target->getCallInfo();
  const bool targetLive = info && (info->getCallState() == CC_CallStateEnum::RingOut ||
                                   info->getCallState() == CC_CallStateEnum::Connected);
  return targetLive ? handle_->Transfer(other) == 0 : other->Transfer(handle_) == 0;
}

bool CC_DPCall::joinAcrossLine(std::shared_ptr<CC_Call> target) {
  NUV_LOG(api(), NUVLogLevel_Info, "joinAcrossLine(target=0x" + pointer(target.get()) + ")");
  IDPCall* other = handleOf(target);
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_ || !other) return false;
  std::shared_ptr<CC_CallInfo> mine = getCallInfo();
  if (!mine) {
    NUV_LOG(api(), NUVLogLevel_Error, "cannot joinAcrossLine - call info is NULL");
    return false;
  }
  std::shared_ptr<CC_CallInfo> theirs = target->getCallInfo();
  if (!theirs) {
    NUV_LOG(api(), NUVLogLevel_Error, "cannot joinAcrossLine - target call info is NULL");
    return false;
  }
  if (mine->isConference() && theirs->isConference())
    NUV_LOG(api(), NUVLogLevel_Warning, "Both parties are conferences. This will result in invalid participant list");
  return handle_->Join(other) == 0;
}

bool CC_DPCall::immediateDivert() {
  NUV_LOG(api(), NUVLogLevel_Info, "immediateDivert()");
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_) return false;
  return handle_->IDivert() == 0;
}

bool CC_DPCall::dialVoicemail() {
  NUV_LOG(api(), NUVLogLevel_Info, "dialVoicemail()");
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_) return false;
  return handle_->DialVoicemail() == 0;
}

bool CC_DPCall::startMonitoring(std::string destinationNo, std::string deviceName, int callId) {
  NUV_LOG(api(), NUVLogLevel_Info, "startMonitoring(destinationNo=" + destinationNo + ", deviceName=" + deviceName +
                                       ", callId" + std::to_string(callId) + ")");
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_) return false;
  return handle_->StartMonitoring(destinationNo, deviceName, callId);
}

// ---- offer-only requests ----

bool CC_DPCall::originateUriCall(cc_sdp_direction_t video, const std::string& uri) {
  return offerOnly("originateUriCall(video_pref=" + dir(video) + ", " + uri + ")", video, false);
}
bool CC_DPCall::redial(cc_sdp_direction_t video) {
  return offerOnly("redial(video_pref=" + dir(video) + ")", video, false);
}
bool CC_DPCall::abbreviatedDial(cc_sdp_direction_t video, unsigned int index) {
  return offerOnly("abbreviatedDial(video_pref=" + dir(video) + ", indx=" + std::to_string(index) + ")", video,
                   false);
}
bool CC_DPCall::initiateMeetMeConference(cc_sdp_direction_t video) {
  return offerOnly("initiateMeetMeConference(video_pref=" + dir(video) + ")", video, false);
}
bool CC_DPCall::conferenceStart(cc_sdp_direction_t video) {
  return offerOnly("conferenceStart(video_pref=" + dir(video) + ")", video, false);
}
bool CC_DPCall::conferenceComplete(std::shared_ptr<CC_Call> otherLeg, cc_sdp_direction_t video) {
  return offerOnly("conferenceComplete(otherLeg=0x" + pointer(otherLeg.get()) + ", video_pref=" + dir(video) + ")",
                   video, false);
}
bool CC_DPCall::transferStart(cc_sdp_direction_t video) {
  return offerOnly("transferStart(video_pref=" + dir(video) + ")", video, false);
}
bool CC_DPCall::transferComplete(std::shared_ptr<CC_Call> otherLeg, cc_sdp_direction_t video) {
  return offerOnly("transferComplete(otherLeg=0x" + pointer(otherLeg.get()) + ", video_pref=" + dir(video) + ")",
                   video, false);
}

// ---- features a desk phone does not offer here ----

bool CC_DPCall::conferenceBarge(cc_sdp_direction_t video) {
  return offerOnly("conferenceBarge(video_pref=" + dir(video) + ")", video, true);
}
bool CC_DPCall::callPickup(cc_sdp_direction_t video) {
  return offerOnly("callPickup(video_pref=" + dir(video) + ")", video, true);
}
bool CC_DPCall::groupCallPickup(cc_sdp_direction_t video) {
  return offerOnly("groupCallPickup(video_pref=" + dir(video) + ")", video, true);
}
bool CC_DPCall::otherCallPickup(cc_sdp_direction_t video) {
  return offerOnly("otherCallPickup(video_pref=" + dir(video) + ")", video, true);
}
bool CC_DPCall::blfCallPickup(cc_sdp_direction_t video, const std::string& speed) {
  return offerOnly("blfCallPickup(video_pref=" + dir(video) + ", speed=" + speed + ")", video, true);
}

namespace {
bool notImplemented(const std::string& entry) {
  NUV_LOG(api(), NUVLogLevel_Info, entry);
  NUV_LOG(api(), NUVLogLevel_Warning, "Feature not implemented!");
  return false;
}
bool entryOnly(const std::string& entry) {
  NUV_LOG(api(), NUVLogLevel_Info, entry);
  return false;
}
}  // namespace

bool CC_DPCall::sendInfo(const std::string& a, const std::string& b, const std::string& c) {
  return notImplemented("sendInfo(" + a + ", " + b + ", " + c + ")");
}
bool CC_DPCall::invokeMCID() { return notImplemented("invokeMCID()"); }
bool CC_DPCall::callback() { return notImplemented("callback()"); }
bool CC_DPCall::barge() { return notImplemented("barge()"); }
bool CC_DPCall::startRecord() { return notImplemented("startRecord()"); }
bool CC_DPCall::invokeWAMB() { return notImplemented("invokeWAMB()"); }

bool CC_DPCall::backspace() { return entryOnly("backspace()"); }
bool CC_DPCall::directedCallPark(const std::string& number) { return entryOnly("directedCallPark(" + number + ")"); }
bool CC_DPCall::endConsultativeCall() { return entryOnly("endConsultativeCall()"); }
bool CC_DPCall::initiateCallForwardAll() { return entryOnly("initiateCallForwardAll()"); }
bool CC_DPCall::conferenceList() { return entryOnly("conferenceList()"); }
bool CC_DPCall::removeLastConfParticipant() { return entryOnly("removeLastConfParticipant()"); }
bool CC_DPCall::cancelTransferOrConferenceFeature() { return entryOnly("cancelTransferOrConferenceFeature()"); }
bool CC_DPCall::removeConferenceParticipant(std::shared_ptr<CC_ParticipantInfo>) {
  return entryOnly("removeConferenceParticipant()");
}
bool CC_DPCall::setVolume(int volume) { return entryOnly("setVolume(" + std::to_string(volume) + ")"); }

// ---- mute, video and share ----

bool CC_DPCall::muteAudio() { return yoxa("muteAudio()", "Device not found - cannot mute!", yoxa::AUDIO_MUTE, 1); }
bool CC_DPCall::unmuteAudio() {
  return yoxa("unmuteAudio()", "Device not found - cannot unmute!", yoxa::AUDIO_MUTE, 0);
}
bool CC_DPCall::muteVideo() {
  return yoxa("muteVideo()", "Device not found - cannot video mute!", yoxa::VIDEO_MUTE, 1);
}
bool CC_DPCall::unmuteVideo() {
  return yoxa("unmuteVideo()", "Device not found - cannot video unmute!", yoxa::VIDEO_MUTE, 0);
}
bool CC_DPCall::requestShare() {
  return yoxa("requestShare()", "Device not found - cannot request share!", yoxa::BFCP_REQUEST_SHARE, 0);
}
bool CC_DPCall::releaseShare() {
  return yoxa("releaseShare()", "Device not found - cannot release share!", yoxa::BFCP_RELEASE_SHARE, 0);
}

bool CC_DPCall::updateVideoCapability(cc_sdp_direction_t video) {
  NUV_LOG(api(), NUVLogLevel_Info, "updateVideoCapability(video_pref=" + dir(video) + ")");
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_ || !checkIsSupportedVideoPref(video)) return false;
  if (video == CC_SDP_DIRECTION_NO_PREFERENCE) {
    NUV_LOG(api(), NUVLogLevel_Error,
            "Offering " + dir(video) + " is not a supported esclatate/de-escalate video preference.");
    return false;
  }
  IDPDevice* device = getDevice();
  if (!device) {
    NUV_LOG(api(), NUVLogLevel_Error, "Device not found - cannot update video cap!");
    return false;
  }
  updateOffer(video);
  if (device->IsVURLConnected()) return true;
  return device->SendYoxaRequest(yoxa::UPDATE_VIDEO_CAPABILITY, video, handle_->GetCallID(e_cidGlobalCallHandle));
}

bool CC_DPCall::setVideoMute(bool mute) {
  MediaProvider* provider = owner_->getMediaProvider();
  VideoTermination* video = provider ? provider->getVideoTermination() : nullptr;
  if (!video) return false;
  int accepted = 0;
  for (const auto& entry : getMediaInfo().getStreams()) {
    const CC_CallStreamInfo& stream = entry.second;
    if (stream.getStreamType() != Video) continue;
    if (video->setMute(stream.getGroupId(), entry.first, mute)) {
      ++accepted;
    } else {
      NUV_LOG(api(), NUVLogLevel_Warning,
              "call to pVideo->setMute(" + std::to_string(stream.getGroupId()) + ", " + std::to_string(entry.first) +
                  ", " + (mute ? "1" : "0") + ") failed.");
    }
  }
  // The record shows muted video only when some stream really is: a refusal everywhere must
  // not leave the host believing its camera is off.
  if (accepted == 0) return false;
  getMediaInfo().setVideoMute(mute);
  handle_->SetVideoMute(mute);
  return true;
}

// ---- video windows ----

bool CC_DPCall::addRemoteVideoWindow(void* window, VideoRenderObserver* observer) {
  NUV_LOG(api(), NUVLogLevel_Info, "addRemoteWindow(0x" + pointer(window) + ")");
  ::Lock lock(&ownerMutex_);
  if (!owner_) return false;
  if (handle_) {
    IDPDevice* device = getDevice();
    if (device && device->IsEnhancedYoxaDevice() && device->IsTAVRIConnected() && handle_->GetRxVideoWidth() > 0)
      owner_->raiseVideoResolutionEvent(shared_from_this(), true, false);
  }
  return MediaCall::addRemoteVideoWindow(window, observer);
}

bool CC_DPCall::addPreviewVideoWindow(void* window, VideoRenderObserver* observer) {
  NUV_LOG(api(), NUVLogLevel_Info, "addPreviewWindow(0x" + pointer(window) + ")");
  ::Lock lock(&ownerMutex_);
  if (!owner_) return false;
  if (handle_) {
    IDPDevice* device = getDevice();
    if (device && device->IsEnhancedYoxaDevice() && device->IsTAVRIConnected() && handle_->GetTxVideoWidth() > 0)
      owner_->raiseVideoResolutionEvent(shared_from_this(), false, true);
  }
  return MediaCall::addPreviewVideoWindow(window, observer);
}

bool CC_DPCall::removePreviewVideoWindow(void* window) {
  NUV_LOG(api(), NUVLogLevel_Info, "removePreviewWindow(0x" + pointer(window) + ")");
  bool pairedShows = false;
  {
    ::Lock lock(&ownerMutex_);
    if (!owner_) return false;
    if (handle_) {
      IDPDevice* device = getDevice();
      pairedShows = device && device->IsEnhancedYoxaDevice() && device->IsTAVRIConnected();
    }
  }
  return _removePreviewVideoWindow(window, pairedShows);
}

void CC_DPCall::notifyVideoRenderObservers(bool remote, bool preview) {
  int rxW, rxH, txW, txH;
  {
    ::Lock lock(&ownerMutex_);
    if (!owner_ || !handle_ || !dynamic_cast<CDPCall*>(handle_)) return;
    rxW = handle_->GetRxVideoWidth();
    rxH = handle_->GetRxVideoHeight();
    txW = handle_->GetTxVideoWidth();
    txH = handle_->GetTxVideoHeight();
  }
  auto tell = [](WindowRegistry& windows, const char* what, int w, int h) {
    windows.forEach([&](void* window, VideoRenderObserver* observer) {
      NUV_LOG(evt(), NUVLogLevel_Info,
              std::string("Firing ") + what + " VideoRenderObserver::onVideoResolutionChanged(..., " +
                  std::to_string(w) + ", " + std::to_string(h) + ")");
      if (observer) observer->onVideoResolutionChanged(window, static_cast<unsigned>(w), static_cast<unsigned>(h));
    });
  };
  if (remote) tell(getMediaInfo().remoteWindows(), "Remote", rxW, rxH);
  if (preview) tell(getMediaInfo().previewWindows(), "Preview", txW, txH);
}

// ---- media state ----

void CC_DPCall::onRxState(int, int streamId, MediaState::MediaStateType state, MediaError::MediaErrorCode error) {
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_) return;
  getMediaInfo().setStreamRxState(streamId, state, error);
  owner_->raiseCallEvent(CC_CallEventEnum::evInfoChanged, shared_from_this(), getCallInfo());
}

void CC_DPCall::onTxState(int, int streamId, MediaState::MediaStateType state, MediaError::MediaErrorCode error) {
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_) return;
  getMediaInfo().setStreamTxState(streamId, state, error);
  owner_->raiseCallEvent(CC_CallEventEnum::evInfoChanged, shared_from_this(), getCallInfo());
}

void CC_DPCall::updateHasVideo() {
  if (!owner_) return;
  CC_CallMediaInfo& media = getMediaInfo();
  auto store = [&](bool remote, bool local, bool presentation) {
    media.setHasRemoteVideo(remote);
    media.setHasLocalVideo(local);
    media.setHasPresentationVideo(presentation);
  };
  if (!handle_) return store(false, false, false);
  if (handle_->GetState() != e_csConnected) {
    NUV_LOG(ecc(), NUVLogLevel_Debug, "Call is not Connected. Forcing Window Close");
    return store(false, false, false);
  }
  IDPDevice* device = getDevice();
  if (!device) return;
  const cc_sdp_direction_t d = handle_->GetVideoDirection();
  const bool receives = d == CC_SDP_DIRECTION_RECVONLY || d == CC_SDP_DIRECTION_SENDRECV;
  const bool sends = d == CC_SDP_DIRECTION_SENDONLY || d == CC_SDP_DIRECTION_SENDRECV;
  bool remote = false, local = false, presentation = false;
  if (device->IsVURLConnected()) {
    auto live = [](MediaState::MediaStateType s) { return s != MediaState::NONE && s != MediaState::ERRORSTATE; };
    const CC_CallStreamInfo video = media.getStreamInfoByType(Video);
    const CC_CallStreamInfo share = media.getStreamInfoByType(Presentation);
    int width = 0;
    remote = live(video.getRxState()) && receives && video.getStatsReceiveFrameWidth(width) && width > 0;
    local = video.getTxState() == MediaState::STARTED && sends;
    width = 0;
    presentation = live(share.getRxState()) && handle_->IsRemoteSharing() &&
                   share.getStatsReceiveFrameWidth(width) && width > 0;
  }
  if (device->IsTAVRIConnected() && device->IsEnhancedYoxaDevice()) {
    const int rx = handle_->GetRxVideoWidth();
    const int tx = handle_->GetTxVideoWidth();
    if (receives && rx > 0) {
      remote = true;
      NUV_LOG(ecc(), NUVLogLevel_Debug, "Deeming showRemoteVideo true: videoDirection=" + std::to_string(d) +
                                            ", width=" + std::to_string(rx));
    }
    if (sends && tx > 0) {
      local = true;
      NUV_LOG(ecc(), NUVLogLevel_Debug, "Deeming showLocalVideo true: videoDirection=" + std::to_string(d) +
                                            ", width=" + std::to_string(tx));
    }
  }
  store(remote, local, presentation);
}

CC_CallMediaData CC_DPCall::getMediaData() {
  ::Lock lock(&ownerMutex_);
  updateHasVideo();
  return getMediaInfo().getSnapshot();
}

std::shared_ptr<CC_CallInfo> CC_DPCall::getCallInfo() {
  NUV_LOG(api(), NUVLogLevel_Info, "getCallInfo()");
  // Held while the snapshot reads the CTI call: the CTI call's end waits for it (doInvalidate).
  ::Lock lock(&ownerMutex_);
  if (!owner_) return nullptr;
  updateHasVideo();
  auto data = std::make_shared<CC_DPCallInfoData>(handle_, getMediaInfo().getSnapshot());
  return owner_->wrapCallInfo(data);
}

void dumpCallIds(IDPCall* call) {
  if (!call) return;
  for (int i = 0; i <= 3; ++i)
    NUV_LOG(ecc(), NUVLogLevel_Info,
            "CallID[" + std::to_string(i) + "] = " + std::to_string(call->GetCallID(static_cast<E_CallIDType>(i))));
}

}  // namespace deskphone
}  // namespace ecc
}  // namespace nuv
