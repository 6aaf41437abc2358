#include "callcontrol/src/callcontrol/enums/AuthenticationStatusEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = AuthenticationStatusEnum::eNotAuthenticated;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "eNotAuthenticated",
    "eInProgress",
    "eAuthenticated",
    "eFailed",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == AuthenticationStatusEnum::eFailed - kFirst + 1,
              "one name per value");

}  // namespace

std::string AuthenticationStatusEnum::toString(AuthenticationStatus value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
