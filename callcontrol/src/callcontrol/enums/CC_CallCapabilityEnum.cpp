#include "callcontrol/src/callcontrol/enums/CC_CallCapabilityEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = CC_CallCapabilityEnum::canAddRemoteWindow;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "canAddRemoteWindow",
    "canRemoveRemoteWindow",
    "canAddPreviewWindow",
    "canRemovePreviewWindow",
    "canSetLocalWindow",
    "canSendIFrame",
    "canOriginateCall",
    "canAnswerCall",
    "canHold",
    "canResume",
    "canEndCall",
    "canAbbreviatedDial",
    "canSendDigit",
    "canBackspace",
    "canCallPark",
    "canDirectedCallPark",
    "canRedial",
    "canInitiateCallForwardAll",
    "canEndConsultativeCall",
    "canInitiateMeetMeConference",
    "canDirectTransfer",
    "canJoinAcrossLine",
    "canImmediateDivert",
    "canInvokeWAMB",
    "canCallPickup",
    "canGroupCallPickup",
    "canOtherCallPickup",
    "canBlfCallPickup",
    "canStartRecord",
    "canBarge",
    "canConferenceBarge",
    "canCallback",
    "canInvokeMCID",
    "canUpdateVideoCapability",
    "canSendInfo",
    "canMuteAudio",
    "canUnmuteAudio",
    "canMuteVideo",
    "canUnmuteVideo",
    "canDialVoicemail",
    "canSetVolume",
    "canRemoveConferenceParticipant",
    "canAddShareWindow",
    "canRemoveShareWindow",
    "canRequestShare",
    "canReleaseShare",
    "canSendToMobile",
    "canStartMonitoring",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == CC_CallCapabilityEnum::canStartMonitoring - kFirst + 1,
              "one name per value");

}  // namespace

std::string CC_CallCapabilityEnum::toString(CC_CallCapability value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

std::string CC_CallCapabilityEnum::toString(const std::set<CC_CallCapability>& values) {
  return joinEnumNames(kNames, kFirst, values, ",");
}

}  // namespace ecc
}  // namespace nuv
