#include "callcontrol/src/callcontrol/enums/CallControlModeEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = CallControlModeEnum::eNoMode;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "eNoMode",
    "eSoftPhone",
    "eDeskPhone",
    "eZarvo",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == CallControlModeEnum::eZarvo - kFirst + 1,
              "one name per value");

}  // namespace

std::string CallControlModeEnum::toString(CallControlMode value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
