#include "callcontrol/src/callcontrol/enums/CC_CallStateEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = CC_CallStateEnum::OffHook;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "OffHook",
    "OnHook",
    "RingOut",
    "RingIn",
    "Proceed",
    "Connected",
    "Hold",
    "RemoteHold",
    "Resume",
    "Busy",
    "Reorder",
    "Conference",
    "Dialing",
    "RemoteInUse",
    "HoldRevert",
    "Whisper",
    "Parked",
    "ParkRevert",
    "ParkRetrieved",
    "Preservation",
    "WaitingForDigits",
    "SpoofRingOut",
    "RemConnected",
    "Initial",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == CC_CallStateEnum::Initial - kFirst + 1,
              "one name per value");

}  // namespace

std::string CC_CallStateEnum::toString(CC_CallState value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
