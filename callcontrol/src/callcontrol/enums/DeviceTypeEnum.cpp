#include "callcontrol/src/callcontrol/enums/DeviceTypeEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = DeviceTypeEnum::eNUV;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "eNUV",
    "eVenkA",
    "eVenkB",
    "eSlate",
    "eHandsetA",
    "eHandsetB",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == DeviceTypeEnum::eHandsetB - kFirst + 1,
              "one name per value");

}  // namespace

std::string DeviceTypeEnum::toString(DeviceType value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
