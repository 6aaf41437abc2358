#include "callcontrol/src/callcontrol/enums/DeviceRegistrationFailureCodeEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = DeviceRegistrationFailureCodeEnum::eNoError;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "eNoError",
    "eUnknownFailure",
    "eTimedOut",
    "eDeviceAlreadyRegistered",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == DeviceRegistrationFailureCodeEnum::eDeviceAlreadyRegistered - kFirst + 1,
              "one name per value");

}  // namespace

std::string DeviceRegistrationFailureCodeEnum::toString(DeviceRegistrationFailureCode value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
