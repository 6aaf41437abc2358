/*
 * Carries out the operations on one softphone call by turning them into CCAPI requests for
 * callHandle_, and builds the snapshots that describe the call. A request takes ownerMutex_,
 * answers false when owner_ is null, checks any video direction and then asks the stack.
 * getCallInfo() joins the stack's call information, the media record and the call's own fields
 * into one record that the owner wraps. Media callbacks update the media record first and then
 * raise events carrying a new snapshot. Methods holding ownerMutex_ call others that lock it
 * again, so the mutex has to be re-entrant.
 */
#include "softphonewrapper/CC_TOVAKCall.h"

#include <ctime>

#include "callcontrol/src/callcontrol/enums/ccapi_names.h"
#include "media/src/bfcp/BfcpManager.h"
#include "media/src/media/contract/AudioTermination.h"
#include "media/src/media/contract/DTMF.h"
#include "media/src/media/contract/MediaProvider.h"
#include "media/src/media/contract/VideoTermination.h"
#include "sipstack/ccapp/ccapi_call.h"
#include "sipstack/ccapp/ccapi_call_info.h"
#include "softphonewrapper/CC_CallInfoData.h"
#include "softphonewrapper/CC_TOVAKCallInfo.h"
#include "softphonewrapper/CC_TOVAKParticipantInfo.h"
#include "softphonewrapper/TOVAKLog.h"

namespace nuv {
namespace ecc {
namespace softphone {

namespace {

const char* directionName(cc_sdp_direction_t direction) { return sdp_direction_getname(direction); }

// Digits are converted by arithmetic: '7' is 55 and '0' is 48, giving 7, so the DTMF::Digit values
// 0 to 9 have to stay the keys 0 to 9. Whatever is neither a digit nor listed in the switch, a
// lower-case 'a' for instance, becomes DTMF_FLASH.
DTMF::Digit dtmfDigit(cc_digit_t key) {
  const int character = static_cast<int>(key);
  if (character >= '0' && character <= '9') return static_cast<DTMF::Digit>(character - '0');
  switch (character) {
    case '*': return DTMF::DTMF_STAR;
    case '#': return DTMF::DTMF_POUND;
    case 'A': return DTMF::DTMF_A;
    case 'B': return DTMF::DTMF_B;
    case 'C': return DTMF::DTMF_C;
    case 'D': return DTMF::DTMF_D;
    default: return DTMF::DTMF_FLASH;
  }
}

// Gives seconds in the same width and from the same clock that CC_CallInfoData uses at capture
// time, so its duration rule can subtract these times directly.
int32_t now() { return static_cast<int32_t>(std::time(nullptr)); }

// Gives null both for a null call and for a CC_Call of another class. Callers have to test the
// result before they ask it for a handle.
std::shared_ptr<CC_TOVAKCall> asSoftphoneCall(const std::shared_ptr<CC_Call>& call) {
  return std::dynamic_pointer_cast<CC_TOVAKCall>(call);
}

}  // namespace

// One request of the usual shape: trace, call mutex, owner check, then the stack request;
// true when the stack accepted it.
#define CALL_REQUEST(entry, stackCall)                      \
  do {                                                      \
    SP_LOG(apiLog(), NUVLogLevel_Info, entry);              \
    ::Lock lock(&ownerMutex_);                              \
    if (owner_ == nullptr) return false;                    \
    return (stackCall) == 0;                                \
  } while (0)

// The same for a request that carries a video direction: refused directions send nothing;
// `store` keeps an accepted direction as the call's offered one.
#define CALL_REQUEST_WITH_DIRECTION(entry, direction, store, stackCall) \
  do {                                                                  \
    SP_LOG(apiLog(), NUVLogLevel_Info, entry);                          \
    ::Lock lock(&ownerMutex_);                                          \
    if (owner_ == nullptr) return false;                                \
    if (!checkIsSupportedVideoPref(direction)) return false;            \
    if (store) videoDirection_ = (direction);                           \
    return (stackCall) == 0;                                            \
  } while (0)

CC_TOVAKCall::CC_TOVAKCall(unsigned int callHandle) : callHandle_(callHandle) {
  SP_LOG(svcLog(), NUVLogLevel_Info, "Creating CC_TOVAKCall " << callHandle_);
}

CC_TOVAKCall::~CC_TOVAKCall() {}

std::string CC_TOVAKCall::toString() { return handleText(callHandle_); }

// The lock covers reading the pointer only and is released on return. The result is null while the
// call has no owner, so callers test it before raising events.
ServiceHelper* CC_TOVAKCall::getOwner() {
  ::Lock lock(&ownerMutex_);
  return owner_;
}

// The pointer is the handle number itself, not an address: handle 0x10002 becomes pointer value
// 0x10002, and it must not be dereferenced. Going through uintptr_t first widens the number to
// pointer size before the cast.
void* CC_TOVAKCall::getCallHandle() { return reinterpret_cast<void*>(static_cast<uintptr_t>(callHandle_)); }

// Valid here means attached to an owner; the stack is not asked. The transfer and join requests
// use it on the other call before they pass that call's handle on.
bool CC_TOVAKCall::isCallValid() {
  ::Lock lock(&ownerMutex_);
  return owner_ != nullptr;
}

// Reads owner_ without a null test, so the caller must hold ownerMutex_ and have checked owner_
// already. SENDONLY is refused whatever the settings. INACTIVE is refused only when BFCP and video
// are both enabled: with video on and BFCP off it passes.
bool CC_TOVAKCall::checkIsSupportedVideoPref(cc_sdp_direction_t direction) {
  if (direction == CC_SDP_DIRECTION_SENDONLY) {
    SP_LOG(apiLog(), NUVLogLevel_Error, "Offering " << directionName(direction) << " is not supported.");
    return false;
  }
  if (direction == CC_SDP_DIRECTION_INACTIVE && owner_->isBfcpEnabled() && owner_->isVideoEnabled()) {
    SP_LOG(apiLog(), NUVLogLevel_Error,
           "Offering " << directionName(direction) << " is not supported when Video and BFCP enabled.");
    return false;
  }
  return true;
}

// ---- requests ----

bool CC_TOVAKCall::originateCall(cc_sdp_direction_t video, const std::string& number) {
  SP_LOG(apiLog(), NUVLogLevel_Info, "originateCall(" << directionName(video) << ", " << number << ")");
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr) return false;
  if (!checkIsSupportedVideoPref(video)) return false;
  videoDirection_ = video;
  // The number goes to the stack in translated form, while the form the user typed is kept beside
  // it for the snapshot.
  const std::string dialled = owner_->translateWithADR(number);
  {
    // Both numbers change under one lock, and getCallData() reads them under the same lock, so a
    // snapshot never pairs the entered number of one attempt with the dialled number of another.
    std::lock_guard<std::mutex> numbers(numbersMutex_);
    enteredNumber_ = number;
    dialledNumber_ = dialled;
  }
  const std::string pilot = owner_->getVoicemailPilotNumber();
  if (!pilot.empty()) {
    // The pilot number goes through the same translation as the dialled one, so like is compared
    // with like. If the user enters 5000 and the pilot is also 5000, both translate alike and
    // match, even when the translation adds a prefix. An empty translation is not treated as a
    // match.
    const std::string translatedPilot = owner_->translateWithADR(pilot);
    if (!translatedPilot.empty() && translatedPilot == dialled) {
      // This comes after checkIsSupportedVideoPref(), so a voicemail call goes out INACTIVE even
      // where BFCP and video together would refuse that direction from a caller.
      videoDirection_ = CC_SDP_DIRECTION_INACTIVE;
      SP_LOG(svcLog(), NUVLogLevel_Warning,
             "User calling voicemail. Changing offered video direction to "
                 << directionName(CC_SDP_DIRECTION_INACTIVE));
    }
  }
  // Read back from the member rather than from the parameter, because the voicemail test above may
  // have replaced the requested direction.
  const cc_sdp_direction_t offered = videoDirection_;
  SP_LOG(apiLog(), NUVLogLevel_Debug,
         "Calling CCAPI_Call_originateCall(" << directionName(offered) << ", " << dialled << ")");
  return CCAPI_Call_originateCall(callHandle_, offered, dialled.c_str()) == 0;
}

// Unlike originateCall(), the URI is passed on untranslated, is not compared with the voicemail
// pilot, and leaves the dialled and entered numbers as they were.
bool CC_TOVAKCall::originateUriCall(cc_sdp_direction_t video, const std::string& uri) {
  SP_LOG(apiLog(), NUVLogLevel_Info, "originateUriCall(" << directionName(video) << ", " << uri << ")");
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr) return false;
  if (!checkIsSupportedVideoPref(video)) return false;
  videoDirection_ = video;
  SP_LOG(apiLog(), NUVLogLevel_Debug,
         "Calling CCAPI_Call_originateUriCall(" << directionName(video) << ", " << uri << ")");
  return CCAPI_Call_originateUriCall(callHandle_, video, uri.c_str()) == 0;
}

bool CC_TOVAKCall::answerCall(cc_sdp_direction_t video) {
  // The macro returns on each of its paths, so the body needs no return of its own. With true for
  // `store`, videoDirection_ is written before the stack is asked and keeps the new value even if
  // the stack then refuses.
  CALL_REQUEST_WITH_DIRECTION("answerCall(" << directionName(video) << ")", video, true,
                              CCAPI_Call_answerCall(callHandle_, video));
}

bool CC_TOVAKCall::hold(cc_hold_reason_t reason) {
  // The stack call is handed over as an expression and evaluated inside the macro, after the lock
  // and the owner check. Without an owner it does not run at all.
  CALL_REQUEST("hold(" << hold_reason_getname(reason) << ")", CCAPI_Call_hold(callHandle_, reason));
}

bool CC_TOVAKCall::resume(cc_sdp_direction_t video) {
  CALL_REQUEST_WITH_DIRECTION("resume(" << directionName(video) << ")", video, true,
                              CCAPI_Call_resume(callHandle_, video));
}

bool CC_TOVAKCall::endCall() { CALL_REQUEST("endCall()", CCAPI_Call_endCall(callHandle_)); }

bool CC_TOVAKCall::abbreviatedDial(cc_sdp_direction_t video, unsigned int speedDialIndex) {
  CALL_REQUEST_WITH_DIRECTION("abbreviatedDial(" << directionName(video) << ", " << speedDialIndex << ")", video,
                              true, CCAPI_Call_abbreviatedDial(callHandle_, video, speedDialIndex));
}

bool CC_TOVAKCall::sendDigit(cc_digit_t digit) {
  SP_LOG(apiLog(), NUVLogLevel_Info, "sendDigit()");
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr) return false;
  // audioTermination() reads owner_, so it has to follow the lock and the null check.
  AudioTermination* audio = audioTermination();
  const CC_CallStreamInfo stream = getMediaInfo().getStreamInfoByType(Audio);
  // Stream id -1 means the call has no audio stream. The local tone is then skipped, but the digit
  // still goes to the stack. A failed local tone is only logged as well: the result depends on the
  // stack request alone.
  if (audio && stream.getStreamId() != -1) {
    // Played into the call locally as well; the stack decides how the digit goes out.
    if (!audio->sendDtmf(stream.getGroupId(), stream.getStreamId(), dtmfDigit(digit)))
      SP_LOG(apiLog(), NUVLogLevel_Warning, "pAudio->sendDtmf() failed.");
  }
  return CCAPI_Call_sendDigit(callHandle_, digit) == 0;
}

bool CC_TOVAKCall::backspace() { CALL_REQUEST("backspace()", CCAPI_Call_backspace(callHandle_)); }

bool CC_TOVAKCall::callPark() { CALL_REQUEST("callPark()", CCAPI_Call_callPark(callHandle_)); }

bool CC_TOVAKCall::directedCallPark(const std::string& target) {
  CALL_REQUEST("directedCallPark(" << target << ")", CCAPI_Call_directedCallPark(callHandle_, target.c_str()));
}

bool CC_TOVAKCall::redial(cc_sdp_direction_t video) {
  CALL_REQUEST_WITH_DIRECTION("redial(" << directionName(video) << ")", video, true,
                              CCAPI_Call_redial(callHandle_, video));
}

bool CC_TOVAKCall::endConsultativeCall() {
  CALL_REQUEST("endConsultativeCall()", CCAPI_Call_endConsultativeCall(callHandle_));
}

bool CC_TOVAKCall::initiateMeetMeConference(cc_sdp_direction_t video) {
  CALL_REQUEST_WITH_DIRECTION("initiateMeetMeConference(" << directionName(video) << ")", video, true,
                              CCAPI_Call_initiateMeetMeConference(callHandle_, video));
}

bool CC_TOVAKCall::immediateDivert() { CALL_REQUEST("immediateDivert()", CCAPI_Call_immediateDivert(callHandle_)); }

bool CC_TOVAKCall::invokeWAMB() { CALL_REQUEST("invokeWAMB()", CCAPI_Call_invokeWAMB(callHandle_)); }

bool CC_TOVAKCall::callPickup(cc_sdp_direction_t video) {
  CALL_REQUEST_WITH_DIRECTION("callPickup(" << directionName(video) << ")", video, true,
                              CCAPI_Call_callPickup(callHandle_, video));
}

bool CC_TOVAKCall::groupCallPickup(cc_sdp_direction_t video) {
  CALL_REQUEST_WITH_DIRECTION("groupCallPickup(" << directionName(video) << ")", video, true,
                              CCAPI_Call_groupCallPickup(callHandle_, video));
}

bool CC_TOVAKCall::otherCallPickup(cc_sdp_direction_t video) {
  CALL_REQUEST_WITH_DIRECTION("otherCallPickup(" << directionName(video) << ")", video, true,
                              CCAPI_Call_otherCallPickup(callHandle_, video));
}

bool CC_TOVAKCall::blfCallPickup(cc_sdp_direction_t video, const std::string& target) {
  CALL_REQUEST_WITH_DIRECTION("blfCallPickup(" << directionName(video) << ", " << target << ")", video, true,
                              CCAPI_Call_blfCallPickup(callHandle_, video, target.c_str()));
}

bool CC_TOVAKCall::startRecord() { CALL_REQUEST("startRecord()", CCAPI_Call_startRecord(callHandle_)); }

bool CC_TOVAKCall::startMonitoring(std::string, std::string, int) {
  SP_LOG(apiLog(), NUVLogLevel_Info, "startMonitoring()");
  ::Lock lock(&ownerMutex_);
  return false;
}

bool CC_TOVAKCall::barge() { CALL_REQUEST("barge()", CCAPI_Call_barge(callHandle_)); }

bool CC_TOVAKCall::conferenceBarge(cc_sdp_direction_t video) {
  CALL_REQUEST_WITH_DIRECTION("conferenceBarge(" << directionName(video) << ")", video, true,
                              CCAPI_Call_conferenceBarge(callHandle_, video));
}

bool CC_TOVAKCall::callback() { CALL_REQUEST("callback()", CCAPI_Call_callback(callHandle_)); }

bool CC_TOVAKCall::invokeMCID() { CALL_REQUEST("invokeMCID()", CCAPI_Call_invokeMCID(callHandle_)); }

bool CC_TOVAKCall::updateVideoCapability(cc_sdp_direction_t video) {
  SP_LOG(apiLog(), NUVLogLevel_Info, "updateVideoCapability(" << directionName(video) << ")");
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr) return false;
  if (!checkIsSupportedVideoPref(video)) return false;
  // A change to video in a running call needs a definite direction, so NO_PREFERENCE is refused
  // although the general check lets it through. The test stands before the assignment, so a
  // refused value leaves videoDirection_ untouched.
  if (video == CC_SDP_DIRECTION_NO_PREFERENCE) {
    SP_LOG(apiLog(), NUVLogLevel_Error,
           "Offering " << directionName(video) << " is not a supported esclatate/de-escalate video preference.");
    return false;
  }
  videoDirection_ = video;
  return CCAPI_Call_updateVideoCapability(callHandle_, video) == 0;
}

bool CC_TOVAKCall::sendInfo(const std::string& infoPackage, const std::string& contentType,
                            const std::string& body) {
  CALL_REQUEST("sendInfo(" << infoPackage << ", " << contentType << ", " << body << ")",
               CCAPI_Call_sendInfo(callHandle_, infoPackage.c_str(), contentType.c_str(), body.c_str()));
}

bool CC_TOVAKCall::conferenceStart(cc_sdp_direction_t video) {
  CALL_REQUEST_WITH_DIRECTION("conferenceStart(" << directionName(video) << ")", video, true,
                              CCAPI_Call_conferenceStart(callHandle_, video));
}

bool CC_TOVAKCall::transferStart(cc_sdp_direction_t video) {
  // Passes false for `store`: the direction applies to this request only. If the call has been
  // offering SENDRECV and the transfer starts with RECVONLY, videoDirection_ still says SENDRECV
  // afterwards.
  CALL_REQUEST_WITH_DIRECTION("transferStart(" << directionName(video) << ")", video, false,
                              CCAPI_Call_transferStart(callHandle_, video));
}

bool CC_TOVAKCall::cancelTransferOrConferenceFeature() {
  CALL_REQUEST("cancelTransferOrConferenceFeature()", CCAPI_Call_cancelTransferOrConferenceFeature(callHandle_));
}

bool CC_TOVAKCall::conferenceComplete(std::shared_ptr<CC_Call> other, cc_sdp_direction_t video) {
  SP_LOG(apiLog(), NUVLogLevel_Info,
         "conferenceComplete(0x" << Hex(other.get()) << ", " << directionName(video) << ")");
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr) return false;
  if (!checkIsSupportedVideoPref(video)) return false;
  // The stack needs the other call's handle, which only a CC_TOVAKCall provides. The test comes
  // before videoDirection_ is written, so an unusable partner changes nothing.
  std::shared_ptr<CC_TOVAKCall> target = asSoftphoneCall(other);
  if (!target) return false;
  videoDirection_ = video;
  return CCAPI_Call_conferenceComplete(callHandle_, target->getHandle(), video) == 0;
}

bool CC_TOVAKCall::transferComplete(std::shared_ptr<CC_Call> other, cc_sdp_direction_t video) {
  SP_LOG(apiLog(), NUVLogLevel_Info,
         "transferComplete(0x" << Hex(other.get()) << ", " << directionName(video) << ")");
  std::shared_ptr<CC_TOVAKCall> target = asSoftphoneCall(other);
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr) return false;
  // The partner must still have an owner of its own. isCallValid() takes the partner's mutex while
  // this call's is held.
  if (!target || !target->isCallValid()) return false;
  if (!checkIsSupportedVideoPref(video)) return false;
  videoDirection_ = video;
  return CCAPI_Call_transferComplete(callHandle_, target->getHandle(), video) == 0;
}

bool CC_TOVAKCall::blindTransfer(const std::string& number) {
  SP_LOG(apiLog(), NUVLogLevel_Info, "blindTransfer(" << number << ")");
  SP_LOG(apiLog(), NUVLogLevel_Error, "blindTransfer - NOT SUPPORTED.");
  return false;
}

bool CC_TOVAKCall::directTransfer(std::shared_ptr<CC_Call> other) {
  SP_LOG(apiLog(), NUVLogLevel_Info, "directTransfer(0x" << Hex(other.get()) << ")");
  std::shared_ptr<CC_TOVAKCall> target = asSoftphoneCall(other);
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr || !target || !target->isCallValid()) return false;
  // The order of the two handles depends on the target's state, so a snapshot of the target is
  // needed. It is null when the target has lost its owner since the check above.
  std::shared_ptr<CC_CallInfo> targetInfo = target->getCallInfo();
  if (!targetInfo) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "cannot directTransfer - target call info is NULL");
    return false;
  }
  // The stack transfers the first call to the far end of the second: a target that is still
  // ringing out or already connected is the consultation, so it goes first.
  const CC_CallStateEnum::CC_CallState state = targetInfo->getCallState();
  // With this call as handle 5 and a connected target as 7, the stack is asked for (7, 5). If the
  // target is in a state not listed here, the request is (5, 7).
  if (state == CC_CallStateEnum::RingOut || state == CC_CallStateEnum::SpoofRingOut ||
      state == CC_CallStateEnum::Connected)
    return CCAPI_Call_directTransfer(target->getHandle(), callHandle_) == 0;
  return CCAPI_Call_directTransfer(callHandle_, target->getHandle()) == 0;
}

bool CC_TOVAKCall::joinAcrossLine(std::shared_ptr<CC_Call> other) {
  SP_LOG(apiLog(), NUVLogLevel_Info, "joinAcrossLine(0x" << Hex(other.get()) << ")");
  std::shared_ptr<CC_TOVAKCall> target = asSoftphoneCall(other);
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr || !target || !target->isCallValid()) return false;
  std::shared_ptr<CC_CallInfo> own = getCallInfo();
  if (!own) {
    SP_LOG(apiLog(), NUVLogLevel_Error, "cannot joinAcrossLine - call info is NULL");
    return false;
  }
  std::shared_ptr<CC_CallInfo> theirs = target->getCallInfo();
  if (!theirs) {
    SP_LOG(apiLog(), NUVLogLevel_Error, "cannot joinAcrossLine - target call info is NULL");
    return false;
  }
  // The connected call goes first. With this call as handle 5 and the other as 7, the request is
  // (5, 7) when this call is Connected and (7, 5) otherwise; the other call's state is not looked
  // at.
  if (own->getCallState() == CC_CallStateEnum::Connected)
    return CCAPI_Call_joinAcrossLine(callHandle_, target->getHandle()) == 0;
  return CCAPI_Call_joinAcrossLine(target->getHandle(), callHandle_) == 0;
}

bool CC_TOVAKCall::dialVoicemail() {
  SP_LOG(apiLog(), NUVLogLevel_Info, "dialVoicemail()");
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr) return false;
  // hasCapability() builds a snapshot and so locks ownerMutex_ a second time on this thread. It
  // also answers false when no snapshot can be made, which ends the request before any field
  // changes.
  if (!hasCapability(CC_CallCapabilityEnum::canDialVoicemail)) return false;
  videoDirection_ = CC_SDP_DIRECTION_INACTIVE;
  // Set before the request, so a snapshot taken while the stack is dialling already shows a
  // voicemail call without video.
  voicemailCall_ = true;
  return CCAPI_Call_dialVoicemail(callHandle_) == 0;
}

bool CC_TOVAKCall::removeConferenceParticipant(std::shared_ptr<CC_ParticipantInfo> participant) {
  SP_LOG(apiLog(), NUVLogLevel_Info, "removeConferenceParticipant()");
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr || !participant) return false;
  // This reference belongs to this method and must be released exactly once. The null case below
  // returns without a release because there is nothing to give back.
  cc_callinfo_ref_t ref = CCAPI_Call_getCallInfo(callHandle_);
  if (ref == nullptr) {
    SP_LOG(apiLog(), NUVLogLevel_Warning,
           "CCAPI_Call_getCallInfo(" << callHandle_ << ") returned NULL. Call is CC_CallStateEnum::OnHook");
    return false;
  }
  // Both answers are copied into plain flags before the release, because the reference must not be
  // used after it. The later refusals can then return without any cleaning up.
  const bool conference = CCAPI_CallInfo_getIsConference(ref) != 0;
  const bool mayRemove = conference && CCAPI_CallInfo_selfHasRemoveConfParticipantCapability(ref) != 0;
  CCAPI_Call_releaseCallInfo(ref);
  if (!conference) {
    SP_LOG(apiLog(), NUVLogLevel_Warning, "Call is not a conference");
    return false;
  }
  if (!mayRemove) {
    SP_LOG(apiLog(), NUVLogLevel_Warning, "Conference doesn't have remove participant capability");
    return false;
  }
  // Only the wrapper's own participant class carries the stack's participant reference. Any other
  // CC_ParticipantInfo is refused.
  std::shared_ptr<CC_TOVAKParticipantInfo> member = std::dynamic_pointer_cast<CC_TOVAKParticipantInfo>(participant);
  if (!member) return false;
  if (member->getParticipantRef() == nullptr) {
    SP_LOG(apiLog(), NUVLogLevel_Error, "no participant_ref in conference");
    return false;
  }
  return CCAPI_Call_removeConfParticipant(callHandle_, static_cast<cc_participant_ref_t>(member->getParticipantRef())) !=
         0;
}

// ---- snapshot and records ----

std::shared_ptr<CC_CallInfo> CC_TOVAKCall::getCallInfo() {
  SP_LOG(apiLog(), NUVLogLevel_Debug, "getCallInfo()");
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr) return nullptr;
  cc_callinfo_ref_t ref = callHandle_ != 0 ? CCAPI_Call_getCallInfo(callHandle_) : nullptr;
  std::shared_ptr<CC_CallInfoData> record = std::make_shared<CC_CallInfoData>(ref, getMediaData(ref), getCallData());
  std::shared_ptr<CC_CallInfo> info = owner_->wrapCallInfo(record);
  // Gives back the reference obtained above. CC_CallInfoData took one of its own in its
  // constructor, so the snapshot stays usable; releasing before the record was built could leave
  // it with a dead reference.
  if (ref) CCAPI_Call_releaseCallInfo(ref);
  return info;
}

// The order matters: updateHasVideo() writes the remote, local and presentation flags into the
// media record, and the snapshot taken next has to contain them.
CC_CallMediaData CC_TOVAKCall::getMediaData(void* callInfoRef) {
  updateHasVideo(callInfoRef);
  return getMediaInfo().getSnapshot();
}

CC_TOVAKCallData CC_TOVAKCall::getCallData() {
  std::string dialled;
  std::string entered;
  {
    std::lock_guard<std::mutex> numbers(numbersMutex_);
    dialled = dialledNumber_;
    entered = enteredNumber_;
  }
  // The numbers come from the copies made above, so numbersMutex_ is no longer held while the
  // record is built.
  return CC_TOVAKCallData(callState_, videoDirection_, fakingCreatedEvent_, preservationMode_, featureCall_,
                          localSharing_, remoteSharing_, bfcpNegotiated_, dialled, entered, callHandle_, startTime_,
                          endTime_, voicemailCall_, renegotiatingMedia_);
}

// Each question builds a complete snapshot, with the refresh of the video flags that goes with it.
// A call without an owner has no snapshot and therefore no capability.
bool CC_TOVAKCall::hasCapability(CC_CallCapabilityEnum::CC_CallCapability capability) {
  std::shared_ptr<CC_CallInfo> info = getCallInfo();
  return info && info->hasCapability(capability);
}

void CC_TOVAKCall::initStartTime() {
  int32_t unset = 0;
  // Zero means unset, and the exchange succeeds only from zero, so the first caller fixes the
  // time. If it stored 1000, a call at 1005 leaves 1000 in place, and the duration keeps counting
  // from there.
  startTime_.compare_exchange_strong(unset, now());
}

void CC_TOVAKCall::initEndTime() {
  int32_t unset = 0;
  // Works like the start time: the first end recorded stays. Once it is set, a duration no longer
  // grows; start 1000 and end 1060 give 60 in every later snapshot.
  endTime_.compare_exchange_strong(unset, now());
}

void CC_TOVAKCall::setFeatureCall(bool value) {
  // Stored before the owner is told, so a snapshot taken from inside onFeatureCallStarted()
  // already shows it. The flag is kept without an owner too, and clearing it notifies nobody.
  featureCall_ = value;
  ::Lock lock(&ownerMutex_);
  if (owner_ != nullptr && value) {
    SP_LOG(svcLog(), NUVLogLevel_Info, "setFeatureCall(true) on call " << callHandle_);
    owner_->onFeatureCallStarted();
  }
}

void CC_TOVAKCall::setCreatedEventRaised(bool value) {
  createdEventRaised_ = value;
  if (value) SP_LOG(svcLog(), NUVLogLevel_Info, "setCreatedEventRaised(true) on call " << callHandle_);
}

void CC_TOVAKCall::resetNumberCache() {
  // Both numbers are cleared under one lock, so a snapshot sees either the old pair or two empty
  // strings.
  std::lock_guard<std::mutex> numbers(numbersMutex_);
  dialledNumber_.clear();
  enteredNumber_.clear();
}

// ---- wrapper hooks ----

void CC_TOVAKCall::onSetOwner(TOVAKServiceHelper* owner) {
  // A null owner leaves the settings already taken over as they are; they are replaced only when a
  // real owner is set.
  if (owner == nullptr) return;
  // This is the offered direction until a request stores another one.
  videoDirection_ = owner->getDefaultVideoOffer();
  getMediaInfo().setClientTxMaxBandwidth(owner->getClientTxMaxBandwidth());
  getMediaInfo().setClientRxMaxBandwidth(owner->getClientRxMaxBandwidth());
  MediaProvider* provider = owner->getMediaProvider();
  // The volume starts from the audio termination's default. Without a media provider or an audio
  // termination the media record keeps the volume it had.
  if (AudioTermination* audio = provider ? provider->getAudioTermination() : nullptr)
    getMediaInfo().setVolume(audio->getDefaultVolume());
}

void CC_TOVAKCall::doEarlyInvalidate() {
  setCallState(CC_CallStateEnum::OnHook);
  removePreviewWindows();
}

// ---- media ----

AudioTermination* CC_TOVAKCall::audioTermination() {
  MediaProvider* provider = owner_ ? owner_->getMediaProvider() : nullptr;
  return provider ? provider->getAudioTermination() : nullptr;
}

VideoTermination* CC_TOVAKCall::videoTermination() {
  MediaProvider* provider = owner_ ? owner_->getMediaProvider() : nullptr;
  return provider ? provider->getVideoTermination() : nullptr;
}

bool CC_TOVAKCall::muteAudio() {
  SP_LOG(apiLog(), NUVLogLevel_Info, "muteAudio()");
  ::Lock lock(&ownerMutex_);
  // The owner test has to come first: setAudioMute() uses owner_ without testing it when it raises
  // its events.
  return owner_ != nullptr && setAudioMute(true);
}

bool CC_TOVAKCall::unmuteAudio() {
  SP_LOG(apiLog(), NUVLogLevel_Info, "unmuteAudio()");
  ::Lock lock(&ownerMutex_);
  return owner_ != nullptr && setAudioMute(false);
}

bool CC_TOVAKCall::muteVideo() {
  SP_LOG(apiLog(), NUVLogLevel_Info, "muteVideo()");
  ::Lock lock(&ownerMutex_);
  return owner_ != nullptr && setVideoMute(true);
}

bool CC_TOVAKCall::unmuteVideo() {
  SP_LOG(apiLog(), NUVLogLevel_Info, "unmuteVideo()");
  ::Lock lock(&ownerMutex_);
  return owner_ != nullptr && setVideoMute(false);
}

// Called with ownerMutex_ held and owner_ not null. One audio stream that takes the setting is
// enough: of two streams with one failing, the result is still good. No audio termination also
// counts as good, but a termination without any audio stream does not, and then no event is
// raised.
bool CC_TOVAKCall::setAudioMute(bool mute) {
  AudioTermination* audio = audioTermination();
  // Recorded before any stream is touched and whatever they answer, so the snapshot below carries
  // the requested state.
  getMediaInfo().setAudioMute(mute);
  bool ok = false;
  if (audio) {
    for (const auto& entry : getMediaInfo().getStreams()) {
      const CC_CallStreamInfo& stream = entry.second;
      if (stream.getStreamType() != Audio) continue;
      if (audio->setMute(stream.getGroupId(), stream.getStreamId(), mute)) {
        ok = true;
      } else {
        SP_LOG(apiLog(), NUVLogLevel_Warning,
               "call to pAudio->setMute(" << stream.getGroupId() << ", " << stream.getStreamId() << ", "
                                          << bit(mute) << ") failed.");
      }
    }
  } else {
    SP_LOG(svcLog(), NUVLogLevel_Warning, "pAudio is NULL.");
    ok = true;
  }
  // The stack call stands on the left of && so that it runs even when no stream was muted. With
  // the operands swapped, a failed stream would keep the stack from learning the setting.
  ok = (CCAPI_Call_storeAudioMute(callHandle_, mute) == 0) && ok;
  if (ok) {
    // Taken after the changes, and shared by both events so that their receivers see the same
    // state.
    std::shared_ptr<CC_CallInfo> info = getCallInfo();
    SP_LOG(apiLog(), NUVLogLevel_Debug, "Raising evInfoChanged to notify that audio mute status has changed.");
    owner_->raiseCallEvent(CC_CallEventEnum::evInfoChanged, getCall(), info);
    owner_->raiseYoxaEvent(yoxa::AUDIO_MUTE, getCall(), info);
  }
  return ok;
}

bool CC_TOVAKCall::setVideoMute(bool mute) {
  VideoTermination* video = videoTermination();
  // Unlike the audio case, a missing termination is a failure here, and it returns before the mute
  // state is recorded or the stack is told.
  if (!video) {
    SP_LOG(apiLog(), NUVLogLevel_Error, "provider->getVideoTermination() returned NULL.");
    return false;
  }
  getMediaInfo().setVideoMute(mute);
  bool muted = false;
  for (const auto& entry : getMediaInfo().getStreams()) {
    const CC_CallStreamInfo& stream = entry.second;
    if (stream.getStreamType() != Video) continue;
    if (video->setMute(stream.getGroupId(), stream.getStreamId(), mute)) {
      muted = true;
    } else {
      SP_LOG(apiLog(), NUVLogLevel_Warning,
             "call to pVideo->setMute(" << stream.getGroupId() << ", " << stream.getStreamId() << ", " << bit(mute)
                                        << ") failed.");
    }
  }
  // The stack is told even if no video stream took the setting. Success and the events need both:
  // at least one muted stream and a zero result here.
  const int stored = CCAPI_Call_storeVideoMute(callHandle_, mute);
  if (muted && stored == 0) {
    std::shared_ptr<CC_CallInfo> info = getCallInfo();
    SP_LOG(apiLog(), NUVLogLevel_Debug, "Raising evInfoChanged to notify that video mute status has changed.");
    owner_->raiseCallEvent(CC_CallEventEnum::evInfoChanged, getCall(), info);
    owner_->raiseYoxaEvent(yoxa::VIDEO_MUTE, getCall(), info);
  }
  return muted && stored == 0;
}

bool CC_TOVAKCall::setVolume(int volume) {
  SP_LOG(apiLog(), NUVLogLevel_Info, "setVolume(" << volume << ")");
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr) return false;
  AudioTermination* audio = audioTermination();
  if (!audio) return false;
  bool result = false;
  for (const auto& entry : getMediaInfo().getStreams()) {
    const CC_CallStreamInfo& stream = entry.second;
    if (stream.getStreamType() != Audio) continue;
    if (audio->setVolume(stream.getGroupId(), stream.getStreamId(), volume)) {
      // Recorded only once a stream has accepted it. If all streams refuse, the former volume
      // stays in the media record and no event is raised.
      getMediaInfo().setVolume(volume);
      result = true;
    } else {
      SP_LOG(apiLog(), NUVLogLevel_Warning, "setVolume:set volume on stream " << stream.getStreamId() << " returned fail");
    }
  }
  if (result) {
    SP_LOG(apiLog(), NUVLogLevel_Debug, "Raising evInfoChanged to notify setVolume().");
    owner_->raiseCallEvent(CC_CallEventEnum::evInfoChanged, getCall(), getCallInfo());
  }
  return result;
}

bool CC_TOVAKCall::addShareWindow(void* window, VideoRenderObserver* observer) {
  SP_LOG(apiLog(), NUVLogLevel_Info, "addShareWindow(0x" << Hex(window) << ")");
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr) return false;
  VideoTermination* video = videoTermination();
  if (!video) {
    SP_LOG(apiLog(), NUVLogLevel_Warning, "no video provider found");
    return false;
  }
  // The window is entered in the list before a stream is looked for, so it is remembered even when
  // no presentation is running. In that case the method answers true without calling the video
  // termination.
  getMediaInfo().shareWindows().put(window, observer);
  const CC_CallStreamInfo presentation = getMediaInfo().getStreamInfoByType(Presentation);
  if (presentation.getStreamId() == -1) {
    SP_LOG(apiLog(), NUVLogLevel_Info, "no video stream of type presentation found in call " << callHandle_);
    return true;
  }
  return video->addRemoteWindow(presentation.getGroupId(), presentation.getStreamId(), window, observer);
}

bool CC_TOVAKCall::removeShareWindow(void* window) {
  SP_LOG(apiLog(), NUVLogLevel_Info, "removeShareWindow(0x" << Hex(window) << ")");
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr) return false;
  VideoTermination* video = videoTermination();
  if (!video) {
    SP_LOG(apiLog(), NUVLogLevel_Warning, "no video provider found");
    return false;
  }
  const CC_CallStreamInfo presentation = getMediaInfo().getStreamInfoByType(Presentation);
  if (presentation.getStreamId() != -1)
    video->removeRemoteWindow(presentation.getGroupId(), presentation.getStreamId(), window);
  // The answer comes from the list of windows, not from the video termination. A window added
  // while no presentation was running can therefore be removed as well.
  return getMediaInfo().shareWindows().forget(window);
}

// The manager is copied as a shared pointer under the lock and returned after it is released.
// startShare() and stopShare() therefore run without this method's hold on ownerMutex_, and the
// manager stays alive until they finish.
std::shared_ptr<BfcpManager> CC_TOVAKCall::shareManager() {
  std::shared_ptr<BfcpManager> manager;
  {
    ::Lock lock(&ownerMutex_);
    if (owner_ == nullptr) return nullptr;
    manager = owner_->getBfcpManager();
  }
  if (!manager) SP_LOG(apiLog(), NUVLogLevel_Warning, "No BFCP support");
  return manager;
}

bool CC_TOVAKCall::requestShare() {
  SP_LOG(apiLog(), NUVLogLevel_Info, "requestShare()");
  std::shared_ptr<BfcpManager> manager = shareManager();
  return manager && manager->startShare();
}

bool CC_TOVAKCall::releaseShare() {
  SP_LOG(apiLog(), NUVLogLevel_Info, "releaseShare()");
  std::shared_ptr<BfcpManager> manager = shareManager();
  return manager && manager->stopShare();
}

void CC_TOVAKCall::onTxState(int, int streamId, MediaState::MediaStateType state, MediaError::MediaErrorCode error) {
  // Stored first, because onStreamStateChanged() reads the states back from the media record.
  // States are recorded for all stream types, though only video goes on to raise an event.
  getMediaInfo().setStreamTxState(streamId, state, error);
  onStreamStateChanged(streamId, true);
}

void CC_TOVAKCall::onRxState(int, int streamId, MediaState::MediaStateType state, MediaError::MediaErrorCode error) {
  getMediaInfo().setStreamRxState(streamId, state, error);
  onStreamStateChanged(streamId, false);
}

void CC_TOVAKCall::onStreamStateChanged(int streamId, bool transmit) {
  if (getMediaInfo().getStreamType(streamId) != Video) return;
  std::shared_ptr<CC_CallInfo> info = getCallInfo();
  if (!info) return;
  // Has to run between the two snapshots: it needs the first one's direction and call state, and
  // it sets renegotiatingMedia_, which the second copies. Reusing the first snapshot for the event
  // would report the old value.
  updateMediaRenegotiation(info);
  ServiceHelper* owner = getOwner();
  if (!owner) return;
  SP_LOG(apiLog(), NUVLogLevel_Debug,
         "Raising evInfoChanged to notify " << (transmit ? "onTxState()" : "onRxState()") << " change.");
  owner->raiseCallEvent(CC_CallEventEnum::evInfoChanged, getCall(), getCallInfo());
}

bool CC_TOVAKCall::updateMediaRenegotiation(const std::shared_ptr<CC_CallInfo>& info) {
  const CC_CallStreamInfo video = getMediaInfo().getStreamInfoByType(Video);
  const bool rxStarted = video.getRxState() == MediaState::STARTED;
  const bool txStarted = video.getTxState() == MediaState::STARTED;
  bool renegotiating = false;
  // Renegotiation lasts while a direction the call calls for has not started. With SENDRECV,
  // receiving STARTED but sending not yet, the result is true; with RECVONLY the same states give
  // false, because sending does not matter.
  switch (info->getVideoDirection()) {
    case CC_SDP_DIRECTION_SENDRECV: renegotiating = !rxStarted || !txStarted; break;
    case CC_SDP_DIRECTION_RECVONLY: renegotiating = !rxStarted; break;
    case CC_SDP_DIRECTION_SENDONLY: renegotiating = !txStarted; break;
    default: renegotiating = false; break;
  }
  // Overrides the stream states: a call that is not connected is expected to have streams that are
  // not running.
  if (info->getCallState() != CC_CallStateEnum::Connected) renegotiating = false;
  if (renegotiating != renegotiatingMedia_.load())
    SP_LOG(svcLog(), NUVLogLevel_Info, "Setting isRenegotiating to: " << bit(renegotiating));
  renegotiatingMedia_ = renegotiating;
  return renegotiating;
}

void CC_TOVAKCall::onRxBandwidthChange(int, int bandwidthKbps) {
  const CC_CallMediaInfo::Bandwidth recorded = getMediaInfo().getRxBandwidth();
  // Compared in whole kbps: a recorded 1,000,999 bps counts as 1000, so a report of 1000 is no
  // change and ends here. An unset bandwidth becomes -1, which differs from any real rate.
  const int recordedKbps = recorded.isSet() ? recorded.value() / 1000 : -1;
  if (bandwidthKbps == recordedKbps) return;
  const CC_CallMediaInfo::Bandwidth maximum = getMediaInfo().getRxMaxBandwidth();
  const int maximumKbps = maximum.isSet() ? maximum.value() / 1000 : -1;
  // A rate above the maximum is ignored: with 1500 kbps allowed, 2000 returns here and 1500 goes
  // on. An unset maximum is -1, so any rate of 0 or more is ignored.
  if (maximumKbps < bandwidthKbps) return;
  SP_LOG(svcLog(), NUVLogLevel_Info,
         "bandwidthInKbps=" << bandwidthKbps << ", old value=" << recordedKbps
                            << " Resignaling with VideoDirection=" << directionName(videoDirection_));
  // Recording the new rate is what stops a repeated report: when the same value arrives again, the
  // comparison at the top ends the method.
  const bool changed = getMediaInfo().setRxBandwidth(kbpsToBps(bandwidthKbps));
  // Marked before the stack is asked, because the streams may restart at once and updateHasVideo()
  // keeps the video flags up only while renegotiation is marked.
  setRenegotiatingMedia(true);
  CCAPI_Call_renegotiateMediaCapability(callHandle_, 1, 1);
  ServiceHelper* owner = getOwner();
  if (!owner) return;
  const CC_CallMediaInfo::Streams streams = getMediaInfo().getStreams();
  // The group id comes from the first stream of a local copy, so the empty test has to come before
  // begin() is used. An unchanged bandwidth skips this step but still raises the event.
  if (changed && !streams.empty())
    owner->setMediaStartingRxBandwidth(getCallHandle(), streams.begin()->second.getGroupId(),
                                       kbpsToBps(bandwidthKbps));
  owner->raiseCallEvent(CC_CallEventEnum::evMediaBandwidthRenegotiation, getCall(), getCallInfo());
}

void CC_TOVAKCall::onVideoRxResolutionUpdated() {
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr) return;
  owner_->raiseYoxaEvent(yoxa::VIDEO_RESOLUTION_EVENT, getCall(), getCallInfo());
}

void CC_TOVAKCall::onVideoTxResolutionUpdated() {
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr) return;
  owner_->raiseYoxaEvent(yoxa::VIDEO_RESOLUTION_EVENT_LOCAL, getCall(), getCallInfo());
}

// Works out the three video flags afresh and writes them to the media record, using the former
// flags to bridge renegotiation and to notice video that has just begun. Without an owner nothing
// is touched. A null reference is allowed.
void CC_TOVAKCall::updateHasVideo(void* callInfoRef) {
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr) return;
  // Read once into a local, so that all the tests below judge the same state even if it changes
  // meanwhile.
  const CC_CallStateEnum::CC_CallState state = callState_;
  // A preserved call keeps the flags it had, whereas any other state but Connected sets all three
  // to false.
  if (state == CC_CallStateEnum::Preservation) return;
  CC_CallMediaInfo& media = getMediaInfo();
  const bool previousRemote = media.getHasRemoteVideo();
  const bool previousLocal = media.getHasLocalVideo();
  const bool previousPresentation = media.getHasPresentationVideo();
  bool remote = false;
  bool local = false;
  bool presentation = false;
  if (state == CC_CallStateEnum::Connected) {
    // Without call information the direction counts as INACTIVE, which rules out remote and local
    // video. Only the renegotiation rule below can then keep them.
    const cc_sdp_direction_t direction =
        callInfoRef ? CCAPI_CallInfo_getVideoDirection(static_cast<cc_callinfo_ref_t>(callInfoRef))
                    : CC_SDP_DIRECTION_INACTIVE;
    const CC_CallStreamInfo video = media.getStreamInfoByType(Video);
    const CC_CallStreamInfo shared = media.getStreamInfoByType(Presentation);
    // Wider than STARTED: any receive state but NONE and ERRORSTATE passes. The frame width tested
    // with it is what shows that a picture has arrived.
    auto receiving = [](const CC_CallStreamInfo& stream) {
      return stream.getRxState() != MediaState::NONE && stream.getRxState() != MediaState::ERRORSTATE;
    };
    // The remote resolution as reported, not the statistics' copy: the window opens with the
    // first decoded picture rather than with the first statistics sample after it.
    remote = receiving(video) &&
             (direction == CC_SDP_DIRECTION_RECVONLY || direction == CC_SDP_DIRECTION_SENDRECV) &&
             video.getReceiveFrameWidth() > 0;
    // Local video has to be STARTED exactly, and no frame size is asked for. With RECVONLY it is
    // false even if the sending stream is running.
    local = video.getTxState() == MediaState::STARTED &&
            (direction == CC_SDP_DIRECTION_SENDONLY || direction == CC_SDP_DIRECTION_SENDRECV);
    // Presentation does not depend on the call's video direction. It needs the far end to be
    // sharing and a picture of known width.
    presentation = receiving(shared) && remoteSharing_ && shared.getReceiveFrameWidth() > 0;
    // While media is renegotiated the streams restart: keep the windows open meanwhile.
    if (previousRemote && !remote && renegotiatingMedia_) {
      SP_LOG(svcLog(), NUVLogLevel_Debug, "No Remote Video, but renegotiating, so preventing media window close");
      remote = true;
    }
    if (previousLocal && !local && renegotiatingMedia_) {
      SP_LOG(svcLog(), NUVLogLevel_Debug, "No Local Video, but renegotiating, so preventing media window close");
      local = true;
    }
    // Also asks for remoteSharing_, unlike the two cases above: once the far end has stopped
    // sharing, the presentation flag drops even in the middle of a renegotiation.
    if (previousPresentation && !presentation && renegotiatingMedia_ && remoteSharing_) {
      SP_LOG(svcLog(), NUVLogLevel_Debug,
             "No Presentation Video, but renegotiating, so preventing media window close");
      presentation = true;
    }
    // Only a change from off to on asks for a resolution event. Video held through a renegotiation
    // was on before, so it does not ask again.
    if (!previousRemote && remote) yoxaResolutionEventRequired_ = true;
    if (!previousLocal && local) localYoxaResolutionEventRequired_ = true;
  } else {
    SP_LOG(svcLog(), NUVLogLevel_Debug, "Call is not Connected. Forcing Window Close");
  }
  media.setHasRemoteVideo(remote);
  media.setHasLocalVideo(local);
  media.setHasPresentationVideo(presentation);
}

#undef CALL_REQUEST
#undef CALL_REQUEST_WITH_DIRECTION

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
