/*
 * Turns the call-control library's view of a call into the property tree sent to a page. toPtree
 * first writes defaults, then fills the tree from the call, or with neutral values when there is
 * none, and finally attaches the capabilities, local participant and participants as subtrees. The
 * helpers above it translate enum values into the names a page knows, and one table decides both
 * which capabilities are shown and what they are called.
 */
#include "host/EccCallInfoPtree.h"

#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "callcontrol/src/callcontrol/CC_Line.h"
#include "callcontrol/src/callcontrol/CC_LineInfo.h"
#include "callcontrol/src/callcontrol/CC_ParticipantInfo.h"
#include "host/JSONHack.h"

namespace rivez {

using nuv::ecc::CC_CallCapabilityEnum;

namespace {

// Keys are plain words, so path lookups never split them.
void putText(ContentTree& tree, const char* key, const std::string& value) { tree.put(key, value); }
// A property tree holds text only, so numbers and booleans go through JSONHack here instead of
// being put directly. As with putText, put overwrites an existing key, which is what lets defaults
// be written first and replaced later.
void putInt(ContentTree& tree, const char* key, int value) { tree.put(key, JSONHack::getInt(value)); }
void putBool(ContentTree& tree, const char* key, bool value) { tree.put(key, JSONHack::getBool(value)); }

struct CapabilityName {
  CC_CallCapabilityEnum::CC_CallCapability value;
  const char* name;
};

// The capabilities a page can act on, with their client names.
constexpr CapabilityName kShownCapabilities[] = {
    {CC_CallCapabilityEnum::canOriginateCall, "canOriginateCall"},
    {CC_CallCapabilityEnum::canAnswerCall, "canAnswerCall"},
    {CC_CallCapabilityEnum::canHold, "canHold"},
    {CC_CallCapabilityEnum::canResume, "canResume"},
    {CC_CallCapabilityEnum::canEndCall, "canEndCall"},
    {CC_CallCapabilityEnum::canSendDigit, "canSendDigit"},
    {CC_CallCapabilityEnum::canDirectTransfer, "canDirectTransfer"},
    {CC_CallCapabilityEnum::canJoinAcrossLine, "canJoinAcrossLine"},
    {CC_CallCapabilityEnum::canImmediateDivert, "canImmediateDivert"},
    {CC_CallCapabilityEnum::canUpdateVideoCapability, "canUpdateVideoCapability"},
    {CC_CallCapabilityEnum::canMuteAudio, "canMuteAudio"},
    {CC_CallCapabilityEnum::canUnmuteAudio, "canUnmuteAudio"},
    {CC_CallCapabilityEnum::canMuteVideo, "canMuteVideo"},
    {CC_CallCapabilityEnum::canUnmuteVideo, "canUnmuteVideo"},
};

}  // namespace

std::string ECC_CC_CallStateEnum_toClientString(nuv::ecc::CC_CallStateEnum::CC_CallState state) {
  // The numeric state is the index, so the order must follow the enum: 0 gives "OffHook", 5
  // "Connected", 21 "Spoof_Ringout", and 22 or a negative value "Unknown". The assertion below
  // catches a wrong number of names but not a wrong order.
  static const char* const names[] = {
      "OffHook",   "OnHook",        "Ringout",       "Ringin",         "Proceed",
      "Connected", "Hold",          "RemHold",       "Resume",         "Busy",
      "Reorder",   "Conference",    "Dialing",       "RemInUse",       "HoldRevert",
      "Whisper",   "Parked",        "ParkRevert",    "ParkRetrieved",  "Preservation",
      "WaitingForDigits", "Spoof_Ringout"};
  static_assert(sizeof(names) / sizeof(names[0]) == 22, "22 call states have client names");
  const int value = static_cast<int>(state);
  return value >= 0 && value < 22 ? names[value] : "Unknown";
}

std::string cc_call_type_t_toClientString(cc_call_type_t type) {
  switch (static_cast<int>(type)) {
    case 0: return "None";
    case 1: return "Incoming";
    case 2: return "Outgoing";
    case 3: return "Forwarded";
    // An unlisted type gives an empty text, which toPtree writes as it is. "Unknown" appears as
    // callType only when there is no call info.
    default: return "";
  }
}

std::string cc_sdp_direction_t_toClientString(cc_sdp_direction_t direction) {
  switch (static_cast<int>(direction)) {
    case 0: return "Inactive";
    case 1: return "SendOnly";
    case 2: return "RecvOnly";
    case 3: return "SendRecv";
    // The empty text is a signal to toPtree, which then leaves videoDirection out of the tree
    // altogether.
    default: return "";
  }
}

std::string ECC_CC_CallCapabilityEnum_toClientString(CC_CallCapabilityEnum::CC_CallCapability capability) {
  for (const CapabilityName& c : kShownCapabilities)
    if (c.value == capability) return c.name;
  // toPtree does not get this far, because it filters with the same table first. A capability
  // added to the table is therefore shown and named at once, with no second list to keep in step.
  return "?";
}

bool ECC_CC_CallCapabilityEnum_filter(CC_CallCapabilityEnum::CC_CallCapability capability) {
  for (const CapabilityName& c : kShownCapabilities)
    if (c.value == capability) return true;
  return false;
}

ContentTree EccCallInfoPtree::toPtree(const std::shared_ptr<nuv::ecc::CC_CallInfo>& info, int callId) {
  // For callers with no particular event to report; the tree is otherwise the same as from the
  // longer overload.
  return toPtree(info, callId, "evOther");
}

ContentTree EccCallInfoPtree::toPtree(const std::shared_ptr<nuv::ecc::CC_CallInfo>& info, int callId,
                                      const std::string& callEvent) {
  ContentTree call;
  ContentTree capabilities;
  ContentTree local;
  ContentTree participants;

  putInt(call, "callId", callId);
  putText(call, "callEvent", callEvent);
  // These empty texts stay when the call has no line or the line has no info, so a page finds the
  // three keys in either case.
  putText(local, "name", "");
  putText(local, "directoryNumber", "");
  putText(local, "externalNumber", "");
  putInt(call, "lineId", -1);
  putText(call, "mediaState", "NotStarted");

  // A missing call still yields a full tree, marked by exists=false, so the caller needs no
  // separate null case. There is no numericState then, as there is no state to take it from.
  if (!info) {
    putBool(call, "exists", false);
    putBool(call, "audioMuted", false);
    putBool(call, "videoMuted", false);
    putText(call, "callState", "Unknown");
    putText(call, "callType", "Unknown");
    putText(call, "calledPartyDirectoryNumber", "");
    putText(call, "calledPartyNumber", "");
    putText(call, "calledPartyName", "");
    putText(call, "callingPartyNumber", "");
    putText(call, "callingPartyName", "");
    putText(call, "videoDirection", cc_sdp_direction_t_toClientString(CC_SDP_DIRECTION_INACTIVE));
    putBool(call, "videoOffered", false);
    putBool(call, "isConference", false);
    putInt(call, "maxParticipants", 0);
  } else {
    putBool(call, "exists", true);
    putBool(call, "audioMuted", info->isAudioMuted());
    putBool(call, "videoMuted", info->isVideoMuted());
    const auto state = info->getCallState();
    putText(call, "callState", ECC_CC_CallStateEnum_toClientString(state));
    putInt(call, "numericState", static_cast<int>(state));
    putText(call, "callType", cc_call_type_t_toClientString(info->getCallType()));
    putText(call, "calledPartyDirectoryNumber", info->getCalledPartyTranslatedNumber());
    putText(call, "calledPartyNumber", info->getCalledPartyNumber());
    putText(call, "calledPartyName", JSONHack::escapeUnicode(info->getCalledPartyName()));
    putText(call, "callingPartyDirectoryNumber", info->getCallingPartyTranslatedNumber());
    putText(call, "callingPartyNumber", JSONHack::escapeUnicode(info->getCallingPartyNumber()));
    putText(call, "callingPartyName", JSONHack::escapeUnicode(info->getCallingPartyName()));

    // Only capabilities the call has now are written, each as true; a missing key means not
    // available. A set holding canHold and one that is not in the table gives just canHold=true.
    for (const auto capability : info->getCapabilitySet())  // a std::set: ascending
      if (ECC_CC_CallCapabilityEnum_filter(capability))
        putBool(capabilities, ECC_CC_CallCapabilityEnum_toClientString(capability).c_str(), true);

    const std::string direction = cc_sdp_direction_t_toClientString(info->getVideoDirection());
    if (!direction.empty()) putText(call, "videoDirection", direction);
    const bool conference = info->isConference();
    putBool(call, "isConference", conference);
    // The library's limit is passed on for a conference only; any other call reports 0.
    putInt(call, "maxParticipants", conference ? info->getMaxParticipants() : 0);

    for (const auto& other : info->getOtherParticipants()) {
      // Null entries are skipped, so the list can be shorter than the one the library returned.
      if (!other) continue;
      ContentTree participant;
      putText(participant, "name", JSONHack::escapeUnicode(other->getName()));
      putText(participant, "number", other->getNumber());
      putText(participant, "translatedNumber", other->getTranslatedNumber());
      putText(participant, "uri", other->getUri());
      // Children with an empty key are how Boost's property tree represents array elements.
      // push_back keeps each one, whereas put with the same key would overwrite the one before.
      participants.push_back(std::make_pair("", participant));
    }

    // The line and its info may each be null, and the defaults then stand. translatedNumber has no
    // default, so it appears only when line info exists.
    if (auto line = info->getline()) {
      if (auto lineInfo = line->getLineInfo()) {
        putText(local, "name", JSONHack::escapeUnicode(lineInfo->getName()));
        putText(local, "directoryNumber", lineInfo->getNumber());
        putText(local, "externalNumber", lineInfo->getExternalNumber());
        putText(local, "translatedNumber", lineInfo->getTranslatedNumber());
      }
    }
  }

  // Without children, a property tree cannot tell an empty object from an empty array, so each
  // empty node is given its own marker value from JSONHack. A node that has children must not get
  // one, hence the tests.
  if (capabilities.empty()) capabilities.put_value(JSONHack::getEmptyObject());
  if (participants.empty()) participants.put_value(JSONHack::getEmptyArray());
  // push_back stores copies, so the three subtrees have to be complete by now; later changes to
  // the local variables would not reach the result.
  call.push_back(std::make_pair("capabilities", capabilities));
  call.push_back(std::make_pair("localParticipant", local));
  call.push_back(std::make_pair("participants", participants));
  return call;
}

}  // namespace rivez
