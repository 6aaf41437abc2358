#include "callcontrol/src/callcontrol/enums/PhoneConfigStatusEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = PhoneConfigStatusEnum::eNoConfig;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "eNoConfig",
    "eFetchedConfig",
    "eCachedConfig",
    "eStaleConfig",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == PhoneConfigStatusEnum::eStaleConfig - kFirst + 1,
              "one name per value");

}  // namespace

std::string PhoneConfigStatusEnum::toString(PhoneConfigStatus value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
