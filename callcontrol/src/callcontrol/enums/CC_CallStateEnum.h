#pragma once
// The state of a call as the call model reports it.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class CC_CallStateEnum {
 public:
  enum CC_CallState {
    OffHook = 0,
    OnHook = 1,
    RingOut = 2,
    RingIn = 3,
    Proceed = 4,
    Connected = 5,
    Hold = 6,
    RemoteHold = 7,
    Resume = 8,
    Busy = 9,
    Reorder = 10,
    Conference = 11,
    Dialing = 12,
    RemoteInUse = 13,
    HoldRevert = 14,
    Whisper = 15,
    Parked = 16,
    ParkRevert = 17,
    ParkRetrieved = 18,
    Preservation = 19,
    WaitingForDigits = 20,
    SpoofRingOut = 21,
    RemConnected = 22,
    Initial = 23,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(CC_CallState value);
};

}  // namespace ecc
}  // namespace nuv
