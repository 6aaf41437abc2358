#include "callcontrol/src/callcontrol/enums/RoamdeskFailureCodeEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = RoamdeskFailureCodeEnum::eNoError;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "eNoError",
    "eUnknownFailure",
    "eXmlParseFailure",
    "eCouldNotConnect",
    "eCredentialsRejected",
    "eDeviceDoesNotExist",
    "eProfileDoesNotExist",
    "eUserNotLoggedIn",
    "eTimeout",
    "eNoHttpHelperConfigured",
    "eNoCertificateVerifierConfigured",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == RoamdeskFailureCodeEnum::eNoCertificateVerifierConfigured - kFirst + 1,
              "one name per value");

}  // namespace

std::string RoamdeskFailureCodeEnum::toString(RoamdeskFailureCode value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
