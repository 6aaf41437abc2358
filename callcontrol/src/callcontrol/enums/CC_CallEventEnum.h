#pragma once
// What changed on a call, as call-event callbacks report it.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class CC_CallEventEnum {
 public:
  enum CC_CallEvent {
    evCreated = 0,
    evDestroyed = 1,
    evCapabilitiesChanged = 2,
    evInfoChanged = 3,
    evStateChanged = 4,
    evStatusChanged = 5,
    evAttributeChanged = 6,
    evPrivacyChanged = 7,
    evSecurityChanged = 8,
    evTransferOrConferenceCancelled = 9,
    evPreservation = 10,
    evVideoAvailable = 11,
    evVideoOffered = 12,
    evConferenceParticipantInfoChanged = 13,
    evShareGranted = 14,
    evShareDenied = 15,
    evShareReleased = 16,
    evShareAssigned = 17,
    evShareError = 18,
    evCallStarted = 19,
    evMediaBandwidthRenegotiation = 20,
    evOther = 21,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(CC_CallEvent value);
};

}  // namespace ecc
}  // namespace nuv
