/*
 * Fills a desk-phone call snapshot from the CTI call in one pass and answers the call model's
 * queries from it. The constructor only takes the data record and its CTI call; useOwner then
 * copies state, parties and flags into fields, and from those derives the capability set and the
 * participant list. Order matters in that pass, because both derivations read fields set earlier
 * in it. Later queries never go back to the CTI call: most return a field, while bandwidth and
 * video stream queries ask the data record. Fields without a desk-phone value answer with an empty
 * string or a fixed constant.
 */
#include "deskphonewrapper/CC_DPCallInfo.h"

#include "callcontrol/src/callcontrol/CC_Line.h"
#include "callcontrol/src/callcontrol/enums/ccapi_names.h"
#include "cti/deskphoneprovider/IDPCall.h"
#include "cti/deskphoneprovider/IDPDevice.h"
#include "cti/deskphoneprovider/IDPLine.h"
#include "cti/deskphoneprovider/IDPParticipant.h"
#include "deskphonewrapper/CC_DPCallInfoData.h"
#include "deskphonewrapper/CC_DPDeviceLine.h"
#include "media/src/media/contract/CC_CallStreamInfo.h"
#include "platform/logging/NUVLog.h"

namespace nuv {
namespace ecc {
namespace deskphone {

namespace {

NUVLoggerHandle api() { return NUVLogger_getLogger("nuv.ecc.api"); }
NUVLoggerHandle ecc() { return NUVLogger_getLogger("nuv.ecc"); }

// The call-security values the host knows.
const int kSecurityNone = 0;
// Not assigned by useOwner, which picks one of the other two; a snapshot that never got its CTI
// data keeps the same number from its field initializer.
const int kSecurityUnknown = 1;
const int kSecurityAuthenticated = 2;

/// The getter's name as a debug line, built only when someone reads it.
void trace(const char* name) {
  if (NUVLog_isEnabled(api(), NUVLogLevel_Debug)) NUV_LOG(api(), NUVLogLevel_Debug, std::string(name) + "()");
}
// Logs the getter's name and then the labelled value as two debug lines, and hands the value back
// so that a getter can be a single return statement.
std::string traced(const char* name, const char* label, const std::string& value) {
  trace(name);
  if (NUVLog_isEnabled(api(), NUVLogLevel_Debug)) NUV_LOG(api(), NUVLogLevel_Debug, label + value);
  return value;
}

// Turns bits per second into whole kilobits, dropping the remainder: 64500 gives 64. The value -1
// is passed through first, since the integer division would turn it into 0 and it would read as a
// real bandwidth.
int kbps(CC_CallMediaData::Bandwidth bandwidth) {
  const int bps = bandwidth;
  return bps == -1 ? -1 : bps / 1000;
}

}  // namespace

// The call pointer is read from data before data is moved away. This holds because call_ is
// declared before data_ in the class, and members are initialized in declaration order, not in the
// order written here. With the two declarations swapped, data would already be empty and call_
// would be null.
CC_DPCallInfo::CC_DPCallInfo(std::shared_ptr<CC_DPCallInfoData> data)
    : call_(data ? data->getIDPCall() : nullptr), data_(std::move(data)) {}

// Several CTI states fold into one model state, so the mapping cannot be reversed: proceeding,
// offered and 6 all become Proceed. A value outside the table becomes -1, which
// generateCapabilities handles in its default branch.
CC_CallStateEnum::CC_CallState CC_DPCallInfo::mapState(int cti) {
  using S = CC_CallStateEnum;
  switch (cti) {
    case e_csIdle: return S::Initial;
    case e_csOffHook: return S::OffHook;
    case e_csDialing: return S::Dialing;
    case e_csProceeding:
    case e_csOffered:
    case 6: return S::Proceed;
    case e_csRingOut: return S::RingOut;
    case e_csRingIn: return S::RingIn;
    case e_csConnected: return S::Connected;
    case e_csHeld: return S::Hold;
    case e_csFailed: return S::Reorder;
    case e_csDisconnected: return S::OnHook;
    case e_csRemoteInUse: return S::RemoteInUse;
    case e_csParked: return S::Parked;
    case e_csRemoteHeld: return S::RemoteHold;
    default: return static_cast<S::CC_CallState>(-1);
  }
}

// Takes the snapshot. Without a CTI call or an owner it returns early and every field keeps its
// initializer, for instance state Initial and instance -1. It relies on running once per snapshot,
// because the participant list is appended to and not cleared first.
void CC_DPCallInfo::useOwner(DPServiceHelper* owner) {
  if (!call_ || !owner) {
    NUV_LOG(ecc(), NUVLogLevel_Debug, "No underlying IDPCall object; defaulting to CC_CallStateEnum::Initial call state");
    return;
  }
  // A call may have no line, and a line no device; both cases are carried as null, and the device
  // flags below then come out false.
  IDPLine* line = call_->GetLine();
  IDPDevice* device = line ? line->GetDevice() : nullptr;
  // While the session closes, its lines are being deleted (a call's last snapshot is made
  // from inside that): a new wrapper would keep a pointer to a deleted line.
  if (line) line_ = owner->isShuttingDown() ? owner->findLine(line) : owner->wrapLine(line);
  const E_CallState ctiState = call_->GetState();
  // Kept beside the mapped state because Initial is also the state of a snapshot that was never
  // filled; only this flag tells a truly idle call, which may originate, from that one.
  idle_ = ctiState == e_csIdle;
  enhancedDevice_ = device && device->IsEnhancedYoxaDevice();
  vurl_ = device && device->IsVURLConnected();
  zarvo_ = owner->isZarvo();
  audioMuted_ = call_->IsAudioMuted();
  videoMuted_ = call_->IsVideoMuted();
  videoEnabled_ = owner->isVideoEnabled();
  videoDirection_ = call_->GetVideoDirection();
  localSharing_ = call_->IsLocalSharing();
  remoteSharing_ = call_->IsRemoteSharing();
  state_ = mapState(ctiState);
  type_ = call_->IsOutgoingCall() ? CC_CALL_TYPE_OUTGOING : CC_CALL_TYPE_INCOMING;
  locallyInitiated_ = call_->isLocallyInitiated();
  // The count covers the whole line, so a call that is itself Connected or Hold is subtracted.
  // With one active call on the line, that connected call gets 1 - 1 = 0 and has no others, while
  // a call ringing in beside it gets 1 and has another.
  const int active = line ? line->GetNumActiveCalls() : 0;
  otherActiveCalls_ = (state_ == CC_CallStateEnum::Connected || state_ == CC_CallStateEnum::Hold) ? active - 1 != 0
                                                                                                : active != 0;
  duration_ = call_->GetDuration();
  // A missing participant leaves name, number and translated number empty. The number is kept as
  // received, next to the form the owner's translation makes of it.
  if (auto called = call_->GetCalledParticipant()) {
    calledName_ = called->GetName();
    calledNumber_ = called->GetNumber();
    calledTranslated_ = owner->translateWithDLR(calledNumber_);
  }
  if (auto calling = call_->GetCallingParticipant()) {
    callingName_ = calling->GetName();
    callingNumber_ = calling->GetNumber();
    callingTranslated_ = owner->translateWithDLR(callingNumber_);
  }
  std::vector<std::shared_ptr<IDPParticipant>> participants = call_->GetParticipants();
  // Keyed by number, so participants with the same number share one entry and the last name wins.
  // isConference counts these entries.
  for (auto& p : participants)
    if (p) participantMap_[p->GetNumber()] = p->GetName();
  // Only two outcomes are possible here: 2 for a secure call and 0 otherwise.
  security_ = call_->IsCallSecure() ? kSecurityAuthenticated : kSecurityNone;
  // Must be set before buildParticipants, which makes participant ids from it.
  instance_ = call_->GetCallID(e_cidLocal);
  // Reads the state, idle, device, mute, video and active-call fields, so it has to stay below all
  // of their assignments.
  generateCapabilities(call_);
  mediaStateAvailable_ = call_->IsMediaStateAvailable();
  conferenceHost_ = call_->IsHostInConference();
  // Comes after the calling party has been read, because it may fill in a calling name when both
  // name and number are empty.
  buildParticipants(call_, owner);
  // An ended call keeps the three video flags at false, whatever the data record still says.
  if (state_ != CC_CallStateEnum::OnHook && data_) {
    hasRemoteVideo_ = data_->getHasRemoteVideo();
    hasLocalVideo_ = data_->getHasLocalVideo();
    hasPresentationVideo_ = data_->getHasPresentationVideo();
    if (NUVLog_isEnabled(ecc(), NUVLogLevel_Debug))
      NUV_LOG(ecc(), NUVLogLevel_Debug,
              std::string("Video Window States: ") + (hasRemoteVideo_ ? "1" : "0") + (hasLocalVideo_ ? "1" : "0") +
                  (hasPresentationVideo_ ? "1" : "0"));
  }
}

// Splits the CTI participants into the local one, whose number equals the line's directory number,
// and the others. It leaves at least one entry in others_, so code showing the remote side of a
// filled snapshot has something to show.
void CC_DPCallInfo::buildParticipants(IDPCall* call, DPServiceHelper* owner) {
  IDPLine* line = call->GetLine();
  // Without a line this is empty, so any participant that has a number counts as another party.
  const std::string own = line ? line->GetDirectoryNumber() : std::string();
  std::vector<std::shared_ptr<IDPParticipant>> participants = call->GetParticipants();
  // Null entries count towards the three, although the loop skips them.
  const bool many = participants.size() >= 3;
  for (auto& p : participants) {
    if (!p) continue;
    const std::string number = p->GetNumber();
    // From three participants up, each id comes from the participant's UID: UID 5 gives "1000005".
    // Below that, the call instance serves: for instance 17 the other party is "17" and the local
    // one "17-1". The widening to long long comes before the addition, so the sum cannot overflow
    // an int.
    const std::string id = many ? std::to_string(static_cast<long long>(p->GetUID()) + 1000000)
                                : std::to_string(instance_);
    if (number != own) {
      others_.push_back(
          std::make_shared<CC_DPParticipantInfo>(p->GetName(), number, owner->translateWithDLR(number), id));
    } else {
      local_ = std::make_shared<CC_DPParticipantInfo>(p->GetName(), number, owner->translateWithDLR(number), id + "-1");
    }
  }
  // The CTI call may not list a remote party for such a call, so the address being connected to
  // stands in, with an empty name.
  if (zarvo_ && locallyInitiated_ && others_.empty()) {
    const std::string address = call->GetConnectAddress();
    others_.push_back(std::make_shared<CC_DPParticipantInfo>("", address, owner->translateWithDLR(address),
                                                             std::to_string(instance_)));
  }
  // Last resort, reached when neither the participant list nor the connect address supplied
  // anyone. The calling name is replaced only if the number is empty too, so a known number is
  // never labelled "Unknown".
  if (others_.empty()) {
    NUV_LOG(api(), NUVLogLevel_Debug, "Unknown participants. Faking participant " + std::to_string(instance_));
    others_.push_back(std::make_shared<CC_DPParticipantInfo>("Unknown", "", "", std::to_string(instance_)));
    if (callingName_.empty() && callingNumber_.empty()) callingName_ = "Unknown";
  }
}

// Works out what the host may offer by combining the CTI capability record with the fields already
// captured. A set that already has entries is left as it is.
void CC_DPCallInfo::generateCapabilities(IDPCall* call) {
  using C = CC_CallCapabilityEnum;
  using S = CC_CallStateEnum;
  if (!capabilities_.empty()) return;
  // Stands in for a null record, so the code below can read flags without checking. It has to live
  // as long as caps, which refers to it.
  DPCallCapability none;
  DPCallCapability* record = call->GetCapability();
  const DPCallCapability& caps = record ? *record : none;
  if (NUVLog_isEnabled(api(), NUVLogLevel_Debug)) {
    std::string flags;
    auto add = [&](bool set, const char* name) {
      if (set) flags += std::string("dpCap.") + name + ",";
    };
    add(caps.simu_canAnswer, "simu_canAnswer");
    add(caps.simu_canEnd, "simu_canEnd");
    add(caps.simu_canHold, "simu_canHold");
    add(caps.simu_canIDivert, "simu_canIDivert");
    add(caps.simu_canDialVoicemail, "simu_canDialVoicemail");
    add(caps.simu_canJoin, "simu_canJoin");
    add(caps.simu_canTransfer, "simu_canTransfer");
    add(caps.simu_canOverlapDial, "simu_canOverlapDial");
    add(caps.simu_canPark, "simu_canPark");
    add(caps.simu_canRetrieve, "simu_canRetrieve");
    add(caps.simu_canSendDTMF, "simu_canSendDTMF");
    add(caps.simu_canSendToMobile, "simu_canSendToMobile");
    add(caps.simu_canStartMonitoring, "simu_canStartMonitoring");
    NUV_LOG(api(), NUVLogLevel_Debug,
            "generateCapabilities() state=" + S::toString(state_) + ", isIdle=" + (idle_ ? "1" : "0") +
                ", underlyingCaps=" + flags);
  }
  auto addIf = [&](bool condition, C::CC_CallCapability c) {
    if (condition) capabilities_.insert(c);
  };
  const bool videoDevice = enhancedDevice_ || vurl_;
  // Adding and removing windows for remote and preview video go together, and only a device that
  // is enhanced or has VURL connected gets them.
  auto windows = [&] {
    if (!videoDevice) return;
    capabilities_.insert(
        {C::canAddRemoteWindow, C::canRemoveRemoteWindow, C::canAddPreviewWindow, C::canRemovePreviewWindow});
  };
  // An idle call maps to Initial, for which the switch adds nothing, so its capabilities have to
  // be added here.
  if (idle_) {
    capabilities_.insert(C::canOriginateCall);
    addIf(caps.simu_canDialVoicemail, C::canDialVoicemail);
  }
  // Shared by Hold and RemoteHold: the call can be resumed if the CTI record allows retrieving it.
  auto remoteHold = [&] {
    addIf(caps.simu_canRetrieve, C::canResume);
    windows();
  };
  switch (state_) {
    case S::OffHook:
      addIf(caps.simu_canEnd, C::canEndCall);
      addIf(caps.simu_canOverlapDial, C::canSendDigit);
      windows();
      break;
    case S::RingOut:
    case S::Proceed:
    case S::Dialing:
      addIf(caps.simu_canEnd, C::canEndCall);
      addIf(caps.simu_canOverlapDial, C::canSendDigit);
      addIf(caps.simu_canTransfer, C::canDirectTransfer);
      windows();
      break;
    case S::RingIn:
      // With zarvo_ set, answering is offered only while the line has another active call;
      // otherwise the CTI flag alone decides. The next line lets a locally initiated call be ended
      // while it rings in, without asking simu_canEnd.
      addIf(caps.simu_canAnswer && (!zarvo_ || otherActiveCalls_), C::canAnswerCall);
      addIf(zarvo_ && locallyInitiated_, C::canEndCall);
      addIf(caps.simu_canIDivert, C::canImmediateDivert);
      windows();
      break;
    case S::Connected:
      addIf(caps.simu_canEnd, C::canEndCall);
      addIf(caps.simu_canPark, C::canCallPark);
      addIf(caps.simu_canSendDTMF, C::canSendDigit);
      addIf(caps.simu_canHold, C::canHold);
      // Audio mute and sharing need an enhanced device; a VURL connection alone is not enough.
      if (enhancedDevice_) {
        capabilities_.insert(audioMuted_ ? C::canUnmuteAudio : C::canMuteAudio);
        addIf(caps.simu_canRequestShare, C::canRequestShare);
        addIf(caps.simu_canReleaseShare, C::canReleaseShare);
      }
      if (videoDevice) {
        // Video can be muted only while this side sends it. Just one of mute and unmute is
        // offered, according to the captured mute flag.
        if (videoDirection_ == CC_SDP_DIRECTION_SENDRECV || videoDirection_ == CC_SDP_DIRECTION_SENDONLY)
          capabilities_.insert(videoMuted_ ? C::canUnmuteVideo : C::canMuteVideo);
        // Unlike in the other states, windows in a connected call also depend on the owner's video
        // setting.
        if (videoEnabled_) {
          capabilities_.insert(C::canUpdateVideoCapability);
          windows();
        }
      }
      addIf(caps.simu_canJoin, C::canJoinAcrossLine);
      addIf(caps.simu_canTransfer, C::canDirectTransfer);
      addIf(caps.simu_canStartMonitoring, C::canStartMonitoring);
      break;
    case S::Hold:
      addIf(caps.simu_canJoin, C::canJoinAcrossLine);
      addIf(caps.simu_canTransfer, C::canDirectTransfer);
      remoteHold();
      break;
    case S::RemoteHold:
      remoteHold();
      break;
    case S::Busy:
    case S::Reorder:
      addIf(caps.simu_canEnd, C::canEndCall);
      windows();
      break;
    case S::OnHook:
    case S::Initial:
      break;
    // RemoteInUse, Parked and the -1 from mapState end up here: the call gets no capabilities and
    // the state is logged as an error.
    default:
      NUV_LOG(api(), NUVLogLevel_Error,
              "State " + S::toString(state_) + " not handled in generateCapabilities()");
      break;
  }
}

// ---- getters ----

std::shared_ptr<CC_Line> CC_DPCallInfo::getline() {
  trace("getline");
  return line_;
}
CC_CallStateEnum::CC_CallState CC_DPCallInfo::getCallState() {
  trace("getCallState");
  return state_;
}
cc_call_type_t CC_DPCallInfo::getCallType() {
  trace("getCallType");
  return type_;
}
int CC_DPCallInfo::getSecurity() {
  trace("getSecurity");
  return security_;
}
int CC_DPCallInfo::getCallInstance() {
  trace("getCallInstance");
  return instance_;
}
uint32_t CC_DPCallInfo::getCallDuration() {
  trace("getCallDuration");
  return static_cast<uint32_t>(duration_);
}
std::string CC_DPCallInfo::getCalledPartyName() {
  return traced("getCalledPartyName", "CalledPartyName: ", calledName_);
}
std::string CC_DPCallInfo::getCalledPartyNumber() {
  return traced("getCalledPartyNumber", "CalledPartyNumber: ", calledNumber_);
}
std::string CC_DPCallInfo::getCalledPartyTranslatedNumber() {
  return traced("getCalledPartyTranslatedNumber", "CalledPartyTranslatedNumber: ", calledTranslated_);
}
std::string CC_DPCallInfo::getCallingPartyName() {
  return traced("getCallingPartyName", "CallingPartyName: ", callingName_);
}
std::string CC_DPCallInfo::getCallingPartyNumber() {
  return traced("getCallingPartyNumber", "CallingPartyNumber: ", callingNumber_);
}
std::string CC_DPCallInfo::getCallingPartyTranslatedNumber() {
  return traced("getCallingPartyTranslatedNumber", "CallingPartyTranslatedNumber: ", callingTranslated_);
}
std::string CC_DPCallInfo::getCallingPartyUri() {
  NUV_LOG(api(), NUVLogLevel_Debug, "getCallingPartyUri(): unsupported");
  return std::string();
}
std::string CC_DPCallInfo::getCalledPartyUri() {
  NUV_LOG(api(), NUVLogLevel_Debug, "getCalledPartyUri(): unsupported");
  return std::string();
}

// Defines a getter that logs its own name, made into text by #name, and returns an empty string.
#define DP_EMPTY_TEXT(name)       \
  std::string CC_DPCallInfo::name() { \
    trace(#name);                 \
    return std::string();         \
  }
DP_EMPTY_TEXT(getAlternateNumber)
DP_EMPTY_TEXT(getOriginalCalledPartyName)
DP_EMPTY_TEXT(getOriginalCalledPartyNumber)
DP_EMPTY_TEXT(getLastRedirectingPartyName)
DP_EMPTY_TEXT(getLastRedirectingPartyNumber)
DP_EMPTY_TEXT(getPlacedCallPartyName)
DP_EMPTY_TEXT(getPlacedCallPartyNumber)
DP_EMPTY_TEXT(getStatus)
DP_EMPTY_TEXT(getGCID)
DP_EMPTY_TEXT(getParkSlot)
DP_EMPTY_TEXT(getINFOPack)
DP_EMPTY_TEXT(getINFOType)
DP_EMPTY_TEXT(getINFOBody)
DP_EMPTY_TEXT(getHuntName)
DP_EMPTY_TEXT(getHuntNumber)
#undef DP_EMPTY_TEXT

#define DP_CONSTANT(type, name, value) \
  type CC_DPCallInfo::name() {         \
    trace(#name);                      \
    return value;                      \
  }
DP_CONSTANT(bool, getRingerState, false)
DP_CONSTANT(bool, getIsRingOnce, false)
DP_CONSTANT(bool, isCallSelected, false)
DP_CONSTANT(bool, isAppDTMFNeeded, false)
DP_CONSTANT(int, getRingerMode, 0)
DP_CONSTANT(int, getOnhookReason, 0)
DP_CONSTANT(int, getPolicy, 0)
DP_CONSTANT(int, getPrivacy, 0)
DP_CONSTANT(intptr_t, getCallLogRef, 0)
DP_CONSTANT(int, getCallAttr, -1)
DP_CONSTANT(int, getMaxParticipants, -1)
DP_CONSTANT(int, getVolume, -1)
DP_CONSTANT(bool, isMediaStateAvailable, mediaStateAvailable_)
DP_CONSTANT(bool, isAudioMuted, audioMuted_)
DP_CONSTANT(bool, isVideoMuted, videoMuted_)
DP_CONSTANT(bool, isConferenceHost, conferenceHost_)
#undef DP_CONSTANT

bool CC_DPCallInfo::hasCapability(CC_CallCapabilityEnum::CC_CallCapability c) {
  if (NUVLog_isEnabled(api(), NUVLogLevel_Debug))
    NUV_LOG(api(), NUVLogLevel_Debug, "hasCapability(" + CC_CallCapabilityEnum::toString(c) + ")");
  return capabilities_.count(c) != 0;
}

CC_DPCallInfo::Capabilities CC_DPCallInfo::getCapabilitySet() {
  trace("getCapabilitySet");
  return capabilities_;
}

// Either count may reveal a conference. Two other parties sharing one number plus the local one
// give only 2 map entries, but 2 + 1 = 3 participants, so the second test catches them.
bool CC_DPCallInfo::isConference() {
  trace("isConference");
  return participantMap_.size() > 2 || others_.size() + (local_ ? 1 : 0) > 2;
}

CC_DPCallInfo::Participants CC_DPCallInfo::getOtherParticipants() {
  trace("getOtherParticipants");
  return others_;
}

// The local participant goes last, and is left out if none matched the line's number.
CC_DPCallInfo::Participants CC_DPCallInfo::getAllParticipants() {
  trace("getAllParticipants");
  Participants all = others_;
  if (local_) all.push_back(local_);
  return all;
}

// Before a call starts and after it ends the answer is inactive, whatever direction was captured.
cc_sdp_direction_t CC_DPCallInfo::getVideoDirection() {
  trace("getVideoDirection");
  if (state_ == CC_CallStateEnum::OnHook || state_ == CC_CallStateEnum::Initial) return CC_SDP_DIRECTION_INACTIVE;
  if (NUVLog_isEnabled(api(), NUVLogLevel_Debug))
    NUV_LOG(api(), NUVLogLevel_Debug, std::string("Returning ") + sdp_direction_getname(videoDirection_));
  return videoDirection_;
}

// Audio has no local media here, so callers get an empty record rather than null.
std::shared_ptr<CC_StreamInfo> CC_DPCallInfo::getAudioStreamInfo() { return std::make_shared<CC_DPStreamInfo>(); }

// After the call ends, or without a data record, the empty stream record is returned. Any type
// other than Video is treated as Presentation.
std::shared_ptr<CC_StreamInfo> CC_DPCallInfo::getVideoStreamInfo(VideoStreamTypeEnum::VideoStreamType type) {
  if (state_ == CC_CallStateEnum::OnHook || !data_) return std::make_shared<CC_DPStreamInfo>();
  return std::make_shared<CC_CallStreamInfo>(
      data_->getStreamInfoByType(type == VideoStreamTypeEnum::Video ? Video : Presentation));
}

// The data record is asked at each query, and without one the answer is -1, the same value that
// kbps lets through unchanged.
int CC_DPCallInfo::getTxMaxBandwidth() { return data_ ? kbps(data_->getTxMaxBandwidth()) : -1; }
int CC_DPCallInfo::getTxBandwidth() { return data_ ? kbps(data_->getTxBandwidth()) : -1; }
int CC_DPCallInfo::getRxMaxBandwidth() { return data_ ? kbps(data_->getRxMaxBandwidth()) : -1; }
int CC_DPCallInfo::getRxBandwidth() { return data_ ? kbps(data_->getRxBandwidth()) : -1; }
BandwidthReasonEnum::BandwidthReason CC_DPCallInfo::getTxMaxBandwidthReason() {
  return data_ ? data_->getTxMaxBandwidthReason() : BandwidthReasonEnum::NotSet;
}
BandwidthReasonEnum::BandwidthReason CC_DPCallInfo::getTxBandwidthReason() {
  return data_ ? data_->getTxBandwidthReason() : BandwidthReasonEnum::NotSet;
}

}  // namespace deskphone
}  // namespace ecc
}  // namespace nuv
