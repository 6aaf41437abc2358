#include "callcontrol/src/callcontrol/enums/ConnectionStatusEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = ConnectionStatusEnum::eIdle;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "eIdle",
    "eRegistering",
    "eReady",
    "eRecoveryPending",
    "eAwaitingIpAddress",
    "eConnectedButNoDeviceReady",
    "eConnectionTerminated",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == ConnectionStatusEnum::eConnectionTerminated - kFirst + 1,
              "one name per value");

}  // namespace

std::string ConnectionStatusEnum::toString(ConnectionStatus value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
