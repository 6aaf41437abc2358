#pragma once
// What can be done with a call now; a call reports a set of these.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <set>
#include <string>

namespace nuv {
namespace ecc {

class CC_CallCapabilityEnum {
 public:
  enum CC_CallCapability {
    canAddRemoteWindow = 0,
    canRemoveRemoteWindow = 1,
    canAddPreviewWindow = 2,
    canRemovePreviewWindow = 3,
    canSetLocalWindow = 4,
    canSendIFrame = 5,
    canOriginateCall = 6,
    canAnswerCall = 7,
    canHold = 8,
    canResume = 9,
    canEndCall = 10,
    canAbbreviatedDial = 11,
    canSendDigit = 12,
    canBackspace = 13,
    canCallPark = 14,
    canDirectedCallPark = 15,
    canRedial = 16,
    canInitiateCallForwardAll = 17,
    canEndConsultativeCall = 18,
    canInitiateMeetMeConference = 19,
    canDirectTransfer = 20,
    canJoinAcrossLine = 21,
    canImmediateDivert = 22,
    canInvokeWAMB = 23,
    canCallPickup = 24,
    canGroupCallPickup = 25,
    canOtherCallPickup = 26,
    canBlfCallPickup = 27,
    canStartRecord = 28,
    canBarge = 29,
    canConferenceBarge = 30,
    canCallback = 31,
    canInvokeMCID = 32,
    canUpdateVideoCapability = 33,
    canSendInfo = 34,
    canMuteAudio = 35,
    canUnmuteAudio = 36,
    canMuteVideo = 37,
    canUnmuteVideo = 38,
    canDialVoicemail = 39,
    canSetVolume = 40,
    canRemoveConferenceParticipant = 41,
    canAddShareWindow = 42,
    canRemoveShareWindow = 43,
    canRequestShare = 44,
    canReleaseShare = 45,
    canSendToMobile = 46,
    canStartMonitoring = 47,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(CC_CallCapability value);

  /// The names of the members in ascending order, joined with ","; "" for an empty set.
  /// Members outside the enumeration have no name and are left out.
  static std::string toString(const std::set<CC_CallCapability>& values);
};

}  // namespace ecc
}  // namespace nuv
