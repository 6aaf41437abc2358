#include "callcontrol/src/callcontrol/enums/CC_CallEventEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = CC_CallEventEnum::evCreated;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "evCreated",
    "evDestroyed",
    "evCapabilitiesChanged",
    "evInfoChanged",
    "evStateChanged",
    "evStatusChanged",
    "evAttributeChanged",
    "evPrivacyChanged",
    "evSecurityChanged",
    "evTransferOrConferenceCancelled",
    "evPreservation",
    "evVideoAvailable",
    "evVideoOffered",
    "evConferenceParticipantInfoChanged",
    "evShareGranted",
    "evShareDenied",
    "evShareReleased",
    "evShareAssigned",
    "evShareError",
    "evCallStarted",
    "evMediaBandwidthRenegotiation",
    "evOther",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == CC_CallEventEnum::evOther - kFirst + 1,
              "one name per value");

}  // namespace

std::string CC_CallEventEnum::toString(CC_CallEvent value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
