#include "callcontrol/src/callcontrol/enums/CC_DeviceEventEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = CC_DeviceEventEnum::evCreated;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "evCreated",
    "evDestroyed",
    "evConfigChanged",
    "evStateChanged",
    "evPrivacyChanged",
    "evDNDChanged",
    "evCallServerInfoChanged",
    "evVurlConnLost",
    "evVurlConnConnected",
    "evOther",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == CC_DeviceEventEnum::evOther - kFirst + 1,
              "one name per value");

}  // namespace

std::string CC_DeviceEventEnum::toString(CC_DeviceEvent value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
