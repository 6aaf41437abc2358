#include "callcontrol/src/callcontrol/enums/CC_LineEventEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = CC_LineEventEnum::evCreated;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "evCreated",
    "evDestroyed",
    "evCapabilitiesChanged",
    "evConfigChanged",
    "evRegStateChanged",
    "evCallForwardingChanged",
    "evMWIChanged",
    "evOther",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == CC_LineEventEnum::evOther - kFirst + 1,
              "one name per value");

}  // namespace

std::string CC_LineEventEnum::toString(CC_LineEvent value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
