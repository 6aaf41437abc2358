/*
 * Answers questions about one call by combining three sources: the application's own record in
 * data_, the stack's record reached through ref_, and values worked out once from the service
 * owner. useOwner does that working out: it takes the owner's settings, then the line, the
 * numbers, the party or conference roster and the video flags, and the matching getters only
 * return what it stored. It should therefore run before those getters and before the first
 * capability query, because the capability set is built on demand from the same settings and then
 * kept. Without a stack reference the getters fall back to fixed values.
 */
#include "softphonewrapper/CC_TOVAKCallInfo.h"

#include "callcontrol/src/callcontrol/enums/ccapi_names.h"
#include "media/src/media/contract/CC_CallStreamInfo.h"
#include "sipstack/ccapp/ccapi_call_info.h"
#include "sipstack/ccapp/ccapi_line.h"
#include "softphonewrapper/CC_TOVAKLine.h"
#include "softphonewrapper/TOVAKLog.h"

namespace nuv {
namespace ecc {
namespace softphone {

namespace {

using Capability = CC_CallCapabilityEnum::CC_CallCapability;
using State = CC_CallStateEnum::CC_CallState;

// Gives the untyped reference the type the stack's C functions expect. It checks nothing, so
// callers test ref_ first and choose their own fallback.
cc_callinfo_ref_t stackRef(void* ref) { return static_cast<cc_callinfo_ref_t>(ref); }

void trace(const char* operation) { SP_LOG(apiLog(), NUVLogLevel_Debug, operation << "()"); }

// Turns a C string from the stack into an owned copy. The null test matters because building a
// std::string from a null pointer is undefined behaviour; null and empty text become
// indistinguishable to callers.
std::string text(const char* value) { return value ? value : ""; }

// bit/s as the snapshot reports it: kbit/s, unset stays -1.
int kbps(Units<int, -1> bps) { return bps.isSet() ? bps.value() / 1000 : -1; }

}  // namespace

// A string getter: traced, then the stack's text (empty without a reference).
#define STACK_TEXT(operation, label, getter)                                  \
  std::string CC_TOVAKCallInfo::operation() {                                 \
    trace(#operation);                                                        \
    std::string value = ref_ ? text(getter(stackRef(ref_))) : std::string(); \
    SP_LOG(apiLog(), NUVLogLevel_Debug, label << value);                      \
    return value;                                                             \
  }

// ref_ is read from data_ and not from the parameter, which has already been moved from at that
// point. This relies on data_ being declared before ref_ in the class, since members are
// initialised in declaration order. Keeping data_ as a shared pointer holds the owner of the
// reference for as long as this object exists.
CC_TOVAKCallInfo::CC_TOVAKCallInfo(std::shared_ptr<CC_CallInfoData> data)
    : data_(std::move(data)), ref_(data_ ? data_->getCallInfoRef() : nullptr) {}

// Gives back the line stored by useOwner, which sets it only when the stack reports a line id
// other than 0.
std::shared_ptr<CC_Line> CC_TOVAKCallInfo::getline() {
  trace("getline");
  return line_;
}

// Comes from the application's record and not from the stack, so it also works without a
// reference. The capability rules and the video flags use this same field, which keeps them
// consistent with what is returned here.
CC_CallStateEnum::CC_CallState CC_TOVAKCallInfo::getCallState() {
  const State state = data_->callData.callState;
  SP_LOG(apiLog(), NUVLogLevel_Debug, "getCallState() : " << CC_CallStateEnum::toString(state));
  return state;
}

// The reference is tested first, so a call without one reads as not ringing and the stack is not
// asked. The other yes/no getters that query the stack follow the same pattern.
bool CC_TOVAKCallInfo::getRingerState() {
  trace("getRingerState");
  return ref_ && CCAPI_CallInfo_getRingerState(stackRef(ref_)) != 0;
}

// Here -1 stands for "no reference", unlike the getters further down that fall back to 0, so the
// two cases need different handling by a caller.
int CC_TOVAKCallInfo::getCallAttr() {
  trace("getCallAttr");
  return ref_ ? CCAPI_CallInfo_getCallAttr(stackRef(ref_)) : -1;
}

cc_call_type_t CC_TOVAKCallInfo::getCallType() {
  trace("getCallType");
  return ref_ ? CCAPI_CallInfo_getCallType(stackRef(ref_)) : CC_CALL_TYPE_NONE;
}

// Each of these asks the stack again on every call and keeps nothing. The called party's number is
// absent from the list because it may have to be replaced by the dialled number, so fillNumbers
// works it out once and stores it.
STACK_TEXT(getCalledPartyName, "CalledPartyName: ", CCAPI_CallInfo_getCalledPartyName)
STACK_TEXT(getCallingPartyUri, "CallingPartyUri: ", CCAPI_CallInfo_getCallingPartyUri)
STACK_TEXT(getCalledPartyUri, "CalledPartyUri: ", CCAPI_CallInfo_getCalledPartyUri)
STACK_TEXT(getCallingPartyName, "CallingPartyName: ", CCAPI_CallInfo_getCallingPartyName)
STACK_TEXT(getCallingPartyNumber, "CallingPartyNumber: ", CCAPI_CallInfo_getCallingPartyNumber)
STACK_TEXT(getAlternateNumber, "AlternateNumber: ", CCAPI_CallInfo_getAlternateNumber)
STACK_TEXT(getOriginalCalledPartyName, "OriginalCalledPartyName: ", CCAPI_CallInfo_getOriginalCalledPartyName)
STACK_TEXT(getOriginalCalledPartyNumber, "OriginalCalledPartyNumber: ", CCAPI_CallInfo_getOriginalCalledPartyNumber)
STACK_TEXT(getLastRedirectingPartyName, "LastRedirectingPartyName: ", CCAPI_CallInfo_getLastRedirectingPartyName)
STACK_TEXT(getLastRedirectingPartyNumber, "LastRedirectingPartyNumber: ",
           CCAPI_CallInfo_getLastRedirectingPartyNumber)
STACK_TEXT(getPlacedCallPartyName, "PlacedCallPartyName: ", CCAPI_CallInfo_getPlacedCallPartyName)
STACK_TEXT(getPlacedCallPartyNumber, "PlacedCallPartyNumber: ", CCAPI_CallInfo_getPlacedCallPartyNumber)
STACK_TEXT(getStatus, "status: ", CCAPI_CallInfo_getStatus)
STACK_TEXT(getGCID, "gcid: ", CCAPI_CallInfo_getGCID)
STACK_TEXT(getParkSlot, "parkSlot: ", CCAPI_CallInfo_getParkSlot)
STACK_TEXT(getINFOPack, "infoPack: ", CCAPI_CallInfo_getINFOPack)
STACK_TEXT(getINFOType, "infoType: ", CCAPI_CallInfo_getINFOType)
STACK_TEXT(getINFOBody, "infoBody: ", CCAPI_CallInfo_getINFOBody)
STACK_TEXT(getHuntName, "huntName: ", CCAPI_CallInfo_getHuntName)
STACK_TEXT(getHuntNumber, "huntNumber: ", CCAPI_CallInfo_getHuntNumber)

#undef STACK_TEXT

std::string CC_TOVAKCallInfo::getCalledPartyNumber() {
  trace("getCalledPartyNumber");
  return calledPartyNumber_;
}

// The translation needs the owner, which is not kept here, so it is done ahead of time in
// fillNumbers and only returned by this getter.
std::string CC_TOVAKCallInfo::getCalledPartyTranslatedNumber() {
  trace("getCalledPartyTranslatedNumber");
  return calledPartyTranslatedNumber_;
}

std::string CC_TOVAKCallInfo::getCallingPartyTranslatedNumber() {
  trace("getCallingPartyTranslatedNumber");
  return callingPartyTranslatedNumber_;
}

int CC_TOVAKCallInfo::getCallInstance() {
  trace("getCallInstance");
  return ref_ ? CCAPI_CallInfo_getCallInstance(stackRef(ref_)) : 0;
}

int CC_TOVAKCallInfo::getSecurity() {
  trace("getSecurity");
  return ref_ ? CCAPI_CallInfo_getSecurity(stackRef(ref_)) : 0;
}

int CC_TOVAKCallInfo::getPrivacy() {
  trace("getPrivacy");
  return ref_ ? CCAPI_CallInfo_getPrivacy(stackRef(ref_)) : 0;
}

int CC_TOVAKCallInfo::getPolicy() {
  trace("getPolicy");
  return ref_ ? CCAPI_CallInfo_getPolicy(stackRef(ref_)) : 0;
}

bool CC_TOVAKCallInfo::getIsRingOnce() {
  trace("getIsRingOnce");
  return ref_ && CCAPI_CallInfo_getIsRingOnce(stackRef(ref_)) != 0;
}

int CC_TOVAKCallInfo::getRingerMode() {
  trace("getRingerMode");
  return ref_ ? CCAPI_CallInfo_getRingerMode(stackRef(ref_)) : 1;
}

int CC_TOVAKCallInfo::getOnhookReason() {
  trace("getOnhookReason");
  return ref_ ? CCAPI_CallInfo_getOnhookReason(stackRef(ref_)) : 5;
}

bool CC_TOVAKCallInfo::isConference() {
  trace("isConference");
  return ref_ && CCAPI_CallInfo_getIsConference(stackRef(ref_)) != 0;
}

// The value is narrowed to 16 bits before it is widened to int, so a result from the stack lies
// between 0 and 65535 and -1 can only mean that there is no reference.
int CC_TOVAKCallInfo::getMaxParticipants() {
  trace("getMaxParticipants");
  return ref_ ? static_cast<int>(static_cast<uint16_t>(CCAPI_CallInfo_getConfParticipantMax(stackRef(ref_)))) : -1;
}

bool CC_TOVAKCallInfo::isCallSelected() {
  trace("isCallSelected");
  return ref_ && CCAPI_CallInfo_isCallSelected(stackRef(ref_)) != 0;
}

// The stack's log reference is handed out as a plain integer, with 0 for no reference. It carries
// no ownership.
intptr_t CC_TOVAKCallInfo::getCallLogRef() {
  trace("getCallLogRef");
  return ref_ ? reinterpret_cast<intptr_t>(CCAPI_CallInfo_getCallLogRef(stackRef(ref_))) : 0;
}

// The direction the stack reports for the call, which can differ from the one the application
// offered; see getOfferedVideoDirection. Capability rules for muting video use the stack's value.
cc_sdp_direction_t CC_TOVAKCallInfo::getVideoDirection() {
  trace("getVideoDirection");
  const cc_sdp_direction_t direction = ref_ ? CCAPI_CallInfo_getVideoDirection(stackRef(ref_)) : CC_SDP_DIRECTION_INACTIVE;
  SP_LOG(apiLog(), NUVLogLevel_Debug, "Returning " << sdp_direction_getname(direction));
  return direction;
}

cc_sdp_direction_t CC_TOVAKCallInfo::getOfferedVideoDirection() {
  trace("getOfferedVideoDirection");
  const cc_sdp_direction_t direction = data_->callData.videoDirection;
  SP_LOG(apiLog(), NUVLogLevel_Debug, "Returning " << sdp_direction_getname(direction));
  return direction;
}

// Decided by call state alone, without asking the stack or the media data. States not listed count
// as having media state, so a newly added state is reported as available unless it is put in the
// list.
bool CC_TOVAKCallInfo::isMediaStateAvailable() {
  trace("isMediaStateAvailable");
  switch (data_->callData.callState) {
    case CC_CallStateEnum::OnHook:
    case CC_CallStateEnum::RemoteHold:
    case CC_CallStateEnum::RemoteInUse:
    case CC_CallStateEnum::Initial:
      return false;
    default:
      return true;
  }
}

bool CC_TOVAKCallInfo::isAudioMuted() {
  trace("isAudioMuted");
  return ref_ && CCAPI_CallInfo_isAudioMuted(stackRef(ref_)) != 0;
}

bool CC_TOVAKCallInfo::isVideoMuted() {
  trace("isVideoMuted");
  return ref_ && CCAPI_CallInfo_isVideoMuted(stackRef(ref_)) != 0;
}

int CC_TOVAKCallInfo::getVolume() {
  trace("getVolume");
  return data_->mediaData.getVolume();
}

bool CC_TOVAKCallInfo::isLocalSharing() { return data_->callData.localSharing; }
bool CC_TOVAKCallInfo::isRemoteSharing() { return data_->callData.remoteSharing; }
bool CC_TOVAKCallInfo::isBfcpNegotiated() { return data_->callData.bfcpNegotiated; }
bool CC_TOVAKCallInfo::isPreservationMode() { return data_->callData.preservationMode; }

// The renegotiating flag counts only while the call is connected; if the call is held with the
// flag still set, the answer is false.
bool CC_TOVAKCallInfo::isNegotiatingMedia() {
  return data_->callData.renegotiatingMedia && data_->callData.callState == CC_CallStateEnum::Connected;
}

// Works in two steps: the stack first names the participant that stands for this side, then says
// whether that participant is the host.
bool CC_TOVAKCallInfo::isConferenceHost() {
  trace("isConferenceHost");
  if (!ref_) return false;
  return CCAPI_CallInfo_isConfHostParticipant(stackRef(ref_), CCAPI_CallInfo_getConfSelfParticipant(stackRef(ref_))) !=
         0;
}

bool CC_TOVAKCallInfo::isAppDTMFNeeded() { return ref_ && CCAPI_CallInfo_isAppDTMFNeeded(stackRef(ref_)) != 0; }

std::shared_ptr<CC_StreamInfo> CC_TOVAKCallInfo::getAudioStreamInfo() {
  return std::make_shared<CC_CallStreamInfo>(data_->mediaData.getStreamInfoByType(Audio));
}

// Only Video selects the main video stream; every other value of the enum is answered with the
// presentation stream.
std::shared_ptr<CC_StreamInfo> CC_TOVAKCallInfo::getVideoStreamInfo(VideoStreamTypeEnum::VideoStreamType type) {
  const StreamType wanted = type == VideoStreamTypeEnum::Video ? Video : Presentation;
  return std::make_shared<CC_CallStreamInfo>(data_->mediaData.getStreamInfoByType(wanted));
}

// These three flags are copies taken by useOwner, so they do not follow later changes in the media
// data.
bool CC_TOVAKCallInfo::hasRemoteVideo() { return remoteVideo_; }
bool CC_TOVAKCallInfo::hasLocalVideo() { return localVideo_; }
bool CC_TOVAKCallInfo::hasPresentationVideo() { return presentationVideo_; }

// The conversion is an integer division that drops the remainder: 2500000 bit/s gives 2500, 1500
// gives 1 and 999 gives 0. A result of 0 therefore differs from -1, which marks a value that was
// not set.
int CC_TOVAKCallInfo::getTxMaxBandwidth() { return kbps(data_->mediaData.getTxMaxBandwidth()); }
int CC_TOVAKCallInfo::getTxBandwidth() { return kbps(data_->mediaData.getTxBandwidth()); }
int CC_TOVAKCallInfo::getRxMaxBandwidth() { return kbps(data_->mediaData.getRxMaxBandwidth()); }
int CC_TOVAKCallInfo::getRxBandwidth() { return kbps(data_->mediaData.getRxBandwidth()); }

BandwidthReasonEnum::BandwidthReason CC_TOVAKCallInfo::getTxMaxBandwidthReason() {
  return data_->mediaData.getTxMaxBandwidthReason();
}

BandwidthReasonEnum::BandwidthReason CC_TOVAKCallInfo::getTxBandwidthReason() {
  return data_->mediaData.getTxBandwidthReason();
}

uint32_t CC_TOVAKCallInfo::getCallDuration() {
  trace("getCallDuration");
  return static_cast<uint32_t>(data_->getDuration());
}

// ---- completion ----

void CC_TOVAKCallInfo::useOwner(TOVAKServiceHelper* owner) {
  // Without an owner nothing is filled in. Call this once per object: the roster is built by
  // appending, and nothing here clears it, so a second run would list the parties twice.
  if (!owner) return;
  // The three settings are taken before the reference is checked, so capabilities reflect the
  // owner's configuration even for a call the stack does not know yet.
  voicemailConfigured_ = owner->isVoicemailConfigured();
  bocqMode_ = owner->isBocq();
  // A voicemail call counts as having no video even when the owner has video enabled, which
  // removes the window capabilities and canUpdateVideoCapability.
  videoEnabled_ = owner->isVideoEnabled() && !data_->callData.voicemailCall;
  if (!ref_) return;
  const uint16_t lineId = static_cast<uint16_t>(CCAPI_CallInfo_getLine(stackRef(ref_)));
  // Line id 0 is treated as no line: the settings above stay in place, but line, numbers, roster
  // and video flags are left as they were.
  if (lineId == 0) return;
  line_ = owner->wrapLine(lineId);
  // Must come before fillParties, which reads the called and translated numbers through the
  // getters and would otherwise copy them before they are set.
  fillNumbers(owner);
  // From a non-null result onwards the record has to be given back at the end of this method. The
  // helpers below return here on their own early exits, so a new return added between this point
  // and the release would leak the record.
  cc_lineinfo_ref_t lineRecord = CCAPI_Line_getLineInfo(lineId);
  if (!lineRecord) return;
  if (isConference()) {
    fillConferenceRoster(owner, lineRecord);
  } else {
    fillParties(owner);
  }
  SP_LOG(svcLog(), NUVLogLevel_Debug, "Deciding whether to check the windows");
  const State state = data_->callData.callState;
  // For a call on hook the media data is not consulted and the three video flags keep their
  // earlier values.
  if (state != CC_CallStateEnum::OnHook) {
    remoteVideo_ = data_->mediaData.getHasRemoteVideo();
    localVideo_ = data_->mediaData.getHasLocalVideo();
    presentationVideo_ = data_->mediaData.getHasPresentationVideo();
    SP_LOG(svcLog(), NUVLogLevel_Debug,
           "Video Window States: " << bit(remoteVideo_) << bit(localVideo_) << bit(presentationVideo_));
  } else {
    SP_LOG(svcLog(), NUVLogLevel_Debug, "Not checking because state is " << CC_CallStateEnum::toString(state));
  }
  // Released last because fillConferenceRoster may still read the line's number from the record;
  // it copies that text, so nothing points into the record afterwards.
  CCAPI_Line_releaseLineInfo(lineRecord);
}

// Chooses the called number and both translations. For example, if the stack has no called number,
// the application dialled 95551234 and the user entered 5551234, the called number becomes
// 95551234; should translation leave that unchanged, the translated number becomes 5551234.
void CC_TOVAKCallInfo::fillNumbers(TOVAKServiceHelper* owner) {
  calledPartyNumber_ = text(CCAPI_CallInfo_getCalledPartyNumber(stackRef(ref_)));
  const std::string& dialled = data_->callData.dialledNumber;
  // The stack's number wins whenever it has one. With neither a stack number nor a dialled one
  // there is nothing to substitute, so the empty text goes through the same branch.
  if (!calledPartyNumber_.empty() || dialled.empty()) {
    calledPartyTranslatedNumber_ = owner->translateWithDLR(calledPartyNumber_);
  } else {
    // The stack does not know the called number yet, but this side dialled it.
    SP_LOG(svcLog(), NUVLogLevel_Debug, "Returning cached dialled number");
    calledPartyNumber_ = dialled;
    calledPartyTranslatedNumber_ = owner->translateWithDLR(calledPartyNumber_);
    // An unchanged result means translation found nothing to rewrite, so what the user entered is
    // shown in place of the number produced by the dial rules.
    if (calledPartyTranslatedNumber_ == calledPartyNumber_)
      calledPartyTranslatedNumber_ = data_->callData.enteredNumber;
  }
  callingPartyTranslatedNumber_ = owner->translateWithDLR(text(CCAPI_CallInfo_getCallingPartyNumber(stackRef(ref_))));
}

// Splits the conference list into this side and the others. The stack's own marking of self is
// used first; only if no entry carries it is self looked for by the line's number.
void CC_TOVAKCallInfo::fillConferenceRoster(TOVAKServiceHelper* owner, void* lineRecord) {
  const uint16_t maximum = CCAPI_CallInfo_getConfParticipantMax(stackRef(ref_));
  if (maximum == 0) return;
  // Sized to the stack's maximum and filled with null, so slots the stack leaves untouched can be
  // recognised and skipped in the loop.
  std::vector<cc_participant_ref_t> ids(maximum, nullptr);
  // Passed by address: it goes in as the room available and comes back as the number of entries.
  int count = maximum;
  CCAPI_CallInfo_getConfParticipants(stackRef(ref_), ids.data(), &count);
  // The returned count is capped at the vector's size, since a larger one would make the loop read
  // past its end.
  if (count > maximum) count = maximum;
  bool selfFound = false;
  for (int i = 0; i < count; ++i) {
    cc_participant_ref_t id = ids[i];
    if (!id) continue;
    const std::string name = text(CCAPI_CallInfo_getConfParticipantName(stackRef(ref_), id));
    const std::string number = text(CCAPI_CallInfo_getConfParticipantNumber(stackRef(ref_), id));
    const std::string uri = text(CCAPI_CallInfo_getConfParticipantUri(stackRef(ref_), id));
    CC_TOVAKParticipantInfoData record(name, number, owner->translateWithDLR(number), uri, id, id);
    // Self is tested before the status, so this side is kept whatever its status, while other
    // participants with status 5 are left out of the roster.
    if (CCAPI_CallInfo_isConfSelfParticipant(stackRef(ref_), id)) {
      selfParticipant_ = std::make_shared<CC_TOVAKParticipantInfoData>(record);
      selfFound = true;
    } else if (CCAPI_CallInfo_getConfParticipantStatus(stackRef(ref_), id) != 5) {
      otherParticipants_.push_back(record);
    }
  }
  if (selfFound) return;
  const std::string lineNumber = text(CCAPI_lineInfo_getNumber(static_cast<cc_lineinfo_ref_t>(lineRecord)));
  SP_LOG(svcLog(), NUVLogLevel_Debug, "Attempting to remove self from conference roster by DN: " << lineNumber);
  // Only the first entry with the line's number is taken as self. It is copied before being
  // erased, and the loop must stop right there because erase invalidates the iterator. If nothing
  // matches, the participant for self is not set here.
  for (auto it = otherParticipants_.begin(); it != otherParticipants_.end(); ++it) {
    if (it->number == lineNumber) {
      selfParticipant_ = std::make_shared<CC_TOVAKParticipantInfoData>(*it);
      otherParticipants_.erase(it);
      break;
    }
  }
}

// Builds the two-party roster of an ordinary call from the called and calling details, with the
// call type deciding which of them is this side.
void CC_TOVAKCallInfo::fillParties(TOVAKServiceHelper*) {
  // Both records start with the call handle as their id, and the one for this side then gets "-1"
  // appended so that the two differ. For handle 42 the other party is "42" and self is "42-1".
  const std::string id = std::to_string(data_->callData.callHandle);
  CC_TOVAKParticipantInfoData called(getCalledPartyName(), getCalledPartyNumber(), getCalledPartyTranslatedNumber(),
                                     getCalledPartyUri(), id, nullptr);
  CC_TOVAKParticipantInfoData calling(getCallingPartyName(), getCallingPartyNumber(),
                                      getCallingPartyTranslatedNumber(), getCallingPartyUri(), id, nullptr);
  switch (getCallType()) {
    case CC_CALL_TYPE_OUTGOING:
    // A call with no type yet is treated like an outgoing one: the called party is the other side.
    case CC_CALL_TYPE_NONE:
      calling.participantId = id + "-1";
      otherParticipants_.push_back(called);
      selfParticipant_ = std::make_shared<CC_TOVAKParticipantInfoData>(calling);
      break;
    case CC_CALL_TYPE_INCOMING:
    case CC_CALL_TYPE_FORWARDED:
      called.participantId = id + "-1";
      otherParticipants_.push_back(calling);
      selfParticipant_ = std::make_shared<CC_TOVAKParticipantInfoData>(called);
      break;
    // Any other call type adds nobody, so the roster is left unchanged.
    default:
      break;
  }
}

std::vector<std::shared_ptr<CC_ParticipantInfo>> CC_TOVAKCallInfo::participants(bool withSelf) {
  // Each participant handed out receives a shared pointer to this object. shared_from_this needs
  // the object to be already owned by a shared_ptr, so this cannot be called on one created on the
  // stack.
  std::shared_ptr<CC_TOVAKCallInfo> self = shared_from_this();
  std::vector<std::shared_ptr<CC_ParticipantInfo>> list;
  // Self, when known and wanted, comes first in the list, followed by the others in roster order.
  if (withSelf && selfParticipant_) list.push_back(std::make_shared<CC_TOVAKParticipantInfo>(*selfParticipant_, self));
  for (const auto& record : otherParticipants_) list.push_back(std::make_shared<CC_TOVAKParticipantInfo>(record, self));
  return list;
}

std::vector<std::shared_ptr<CC_ParticipantInfo>> CC_TOVAKCallInfo::getOtherParticipants() {
  trace("getOtherParticipants");
  return participants(false);
}

std::vector<std::shared_ptr<CC_ParticipantInfo>> CC_TOVAKCallInfo::getAllParticipants() {
  trace("getAllParticipants");
  return participants(true);
}

// ---- capabilities ----

bool CC_TOVAKCallInfo::hasCapability(Capability capability) {
  SP_LOG(apiLog(), NUVLogLevel_Debug, "hasCapability(" << CC_CallCapabilityEnum::toString(capability) << ")");
  // The lock covers both building and reading the set, so two threads asking at once cannot fill
  // it together.
  std::lock_guard<std::mutex> lock(capabilitiesMutex_);
  generateCapabilities();
  return capabilities_.count(capability) != 0;
}

std::set<Capability> CC_TOVAKCallInfo::getCapabilitySet() {
  trace("getCapabilitySet");
  std::lock_guard<std::mutex> lock(capabilitiesMutex_);
  generateCapabilities();
  // The return value is a copy made while the lock is still held, so the caller can go through it
  // without locking.
  return capabilities_;
}

// Without a reference nothing is granted, so capabilities that depend on the stack drop out while
// those based on state alone remain.
bool CC_TOVAKCallInfo::stackGrants(int capability) {
  return ref_ && CCAPI_CallInfo_hasCapability(stackRef(ref_), capability) != 0;
}

// Translates state, preservation mode, owner settings and the stack's grants into the
// application's capabilities. The caller must hold capabilitiesMutex_. Nothing called from here
// may take that mutex again, so use stackGrants and not hasCapability inside this method.
void CC_TOVAKCallInfo::generateCapabilities() {
  // A filled set is never rebuilt, so changes to mute state or owner settings after the first
  // query are not seen. A set that came out empty, as it can for OnHook, is worked out again on
  // every query.
  if (!capabilities_.empty()) return;
  const State state = data_->callData.callState;
  const bool preservation = data_->callData.preservationMode;
  const bool faking = data_->callData.fakingCreatedEvent;
  // The stack is asked about its whole capability range only for the log line, so the loop is
  // skipped when debug logging is off. Nothing gathered here affects the result.
  if (NUVLog_isDebugEnabled(apiLog())) {
    std::string underlying;
    for (int capability = CCAPI_CALL_CAP_NEWCALL; capability <= CCAPI_CALL_CAP_CNFLIST; ++capability) {
      if (capability == CCAPI_CALL_CAP_OPICKUP || capability == CCAPI_CALL_CAP_GPICKUP) continue;
      if (stackGrants(capability)) underlying += std::string(call_capability_getname(capability)) + ",";
    }
    SP_LOG(apiLog(), NUVLogLevel_Debug,
           "generateCapabilities() state=" << static_cast<int>(state) << " haveFakedFirstEvent=" << bit(faking)
                                           << " preservationMode=" << bit(preservation) << " isBocq="
                                           << bit(bocqMode_) << " underlyingCaps=" << underlying);
  }
  auto add = [this](Capability capability) { capabilities_.insert(capability); };
  // Shared by the states that allow video windows. It adds the four together or, with video
  // disabled, none of them.
  auto windows = [&]() {
    if (!videoEnabled_) return;
    add(CC_CallCapabilityEnum::canAddRemoteWindow);
    add(CC_CallCapabilityEnum::canRemoveRemoteWindow);
    add(CC_CallCapabilityEnum::canAddPreviewWindow);
    add(CC_CallCapabilityEnum::canRemovePreviewWindow);
  };
  // A call made by the application but not yet reported by the stack can still be dialled,
  // whatever its state and without a grant from the stack. If the OffHook case adds the same
  // entries, the set keeps one of each.
  if (!preservation && faking) {
    add(CC_CallCapabilityEnum::canOriginateCall);
    if (voicemailConfigured_) add(CC_CallCapabilityEnum::canDialVoicemail);
  }
  switch (state) {
    case CC_CallStateEnum::OffHook:
      if (!preservation && stackGrants(CCAPI_CALL_CAP_NEWCALL)) {
        add(CC_CallCapabilityEnum::canOriginateCall);
        if (voicemailConfigured_) add(CC_CallCapabilityEnum::canDialVoicemail);
      }
      if (stackGrants(CCAPI_CALL_CAP_ENDCALL)) add(CC_CallCapabilityEnum::canEndCall);
      windows();
      break;
    case CC_CallStateEnum::RingOut:
    case CC_CallStateEnum::Proceed:
    case CC_CallStateEnum::Dialing:
      if (stackGrants(CCAPI_CALL_CAP_ENDCALL)) add(CC_CallCapabilityEnum::canEndCall);
      // In preservation mode an outgoing call that has not connected can still be ended if the
      // stack allows it, but digits and transfer are withheld.
      if (!preservation) {
        add(CC_CallCapabilityEnum::canSendDigit);
        if (!bocqMode_) add(CC_CallCapabilityEnum::canDirectTransfer);
      }
      windows();
      break;
    case CC_CallStateEnum::RingIn:
      if (!preservation) {
        if (stackGrants(CCAPI_CALL_CAP_ANSWER)) add(CC_CallCapabilityEnum::canAnswerCall);
        // Diverting depends on the owner's voicemail setting and not on a grant from the stack,
        // unlike answering just above.
        if (voicemailConfigured_ && !bocqMode_) add(CC_CallCapabilityEnum::canImmediateDivert);
      }
      windows();
      break;
    case CC_CallStateEnum::Connected: {
      // Ending, sending to mobile, digits, volume and muting stay outside the preservation check
      // below, so they remain on offer in that mode.
      if (stackGrants(CCAPI_CALL_CAP_ENDCALL)) add(CC_CallCapabilityEnum::canEndCall);
      if (stackGrants(CCAPI_CALL_CAP_MOBILITY) && !bocqMode_) add(CC_CallCapabilityEnum::canSendToMobile);
      add(CC_CallCapabilityEnum::canSendDigit);
      add(CC_CallCapabilityEnum::canSetVolume);
      // Exactly one of the pair is added, so the application sees the action that changes the
      // current state.
      add(isAudioMuted() ? CC_CallCapabilityEnum::canUnmuteAudio : CC_CallCapabilityEnum::canMuteAudio);
      if (ref_) {
        const cc_sdp_direction_t direction = CCAPI_CallInfo_getVideoDirection(stackRef(ref_));
        // Muting video makes sense only while this side sends it, so receive-only and inactive
        // calls get neither the mute nor the unmute capability.
        if (direction == CC_SDP_DIRECTION_SENDRECV || direction == CC_SDP_DIRECTION_SENDONLY) {
          if (isVideoMuted()) {
            SP_LOG(apiLog(), NUVLogLevel_Debug, "Adding cap canUnmuteVideo");
            add(CC_CallCapabilityEnum::canUnmuteVideo);
          } else {
            SP_LOG(apiLog(), NUVLogLevel_Debug, "Adding cap canMuteVideo");
            add(CC_CallCapabilityEnum::canMuteVideo);
          }
        }
      }
      if (!preservation) {
        if (stackGrants(CCAPI_CALL_CAP_HOLD)) add(CC_CallCapabilityEnum::canHold);
        if (!bocqMode_) {
          add(CC_CallCapabilityEnum::canDirectTransfer);
          add(CC_CallCapabilityEnum::canJoinAcrossLine);
          add(CC_CallCapabilityEnum::canCallPark);
          add(CC_CallCapabilityEnum::canDirectedCallPark);
          if (videoEnabled_) add(CC_CallCapabilityEnum::canUpdateVideoCapability);
          // Removing a participant takes both a conference and the stack's consent for this side;
          // the reference is tested first because it is passed directly to the stack.
          if (ref_ && isConference() && CCAPI_CallInfo_selfHasRemoveConfParticipantCapability(stackRef(ref_)))
            add(CC_CallCapabilityEnum::canRemoveConferenceParticipant);
        }
      }
      windows();
      // Sharing depends on negotiated BFCP and not on videoEnabled_, so the share window can be
      // offered with video disabled. Either release or request is added, depending on whether this
      // side is sharing.
      if (data_->callData.bfcpNegotiated) {
        add(CC_CallCapabilityEnum::canAddShareWindow);
        add(CC_CallCapabilityEnum::canRemoveShareWindow);
        add(data_->callData.localSharing ? CC_CallCapabilityEnum::canReleaseShare
                                         : CC_CallCapabilityEnum::canRequestShare);
      }
      break;
    }
    case CC_CallStateEnum::Hold:
    case CC_CallStateEnum::HoldRevert:
      if (!preservation && !bocqMode_) {
        add(CC_CallCapabilityEnum::canDirectTransfer);
        add(CC_CallCapabilityEnum::canJoinAcrossLine);
      }
      // Then as a call held by the far end.
      if (!preservation) add(CC_CallCapabilityEnum::canResume);
      windows();
      break;
    case CC_CallStateEnum::RemoteHold:
    case CC_CallStateEnum::Parked:
      if (!preservation) add(CC_CallCapabilityEnum::canResume);
      windows();
      break;
    case CC_CallStateEnum::Busy:
    case CC_CallStateEnum::Reorder:
    case CC_CallStateEnum::Preservation:
      if (stackGrants(CCAPI_CALL_CAP_ENDCALL)) add(CC_CallCapabilityEnum::canEndCall);
      windows();
      break;
    case CC_CallStateEnum::ParkRevert:
      // Answering a reverted parked call is offered by state alone, while RingIn also needs the
      // stack's grant.
      if (!preservation) add(CC_CallCapabilityEnum::canAnswerCall);
      windows();
      break;
    case CC_CallStateEnum::WaitingForDigits:
      if (!preservation) {
        if (stackGrants(CCAPI_CALL_CAP_BACKSPACE)) add(CC_CallCapabilityEnum::canBackspace);
        add(CC_CallCapabilityEnum::canSendDigit);
      }
      // Ending the call is offered here without asking the stack, even in preservation mode;
      // SpoofRingOut does the same.
      add(CC_CallCapabilityEnum::canEndCall);
      windows();
      break;
    case CC_CallStateEnum::SpoofRingOut:
      if (!preservation && !bocqMode_) add(CC_CallCapabilityEnum::canDirectTransfer);
      add(CC_CallCapabilityEnum::canEndCall);
      windows();
      break;
    // These states are listed although they add nothing, so that they do not reach the default
    // branch and get logged as unhandled errors.
    case CC_CallStateEnum::OnHook:
    case CC_CallStateEnum::RemoteInUse:
    case CC_CallStateEnum::ParkRetrieved:
    case CC_CallStateEnum::Initial:
      break;
    default:
      SP_LOG(apiLog(), NUVLogLevel_Error,
             "State " << static_cast<int>(state) << " not handled in generateCapabilities()");
      break;
  }
}

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
