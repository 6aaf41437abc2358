#include "callcontrol/src/callcontrol/enums/EMQueryEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = EMQueryEnum::eDeviceProfile;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "eDeviceProfile",
    "eUserDevices",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == EMQueryEnum::eUserDevices - kFirst + 1,
              "one name per value");

}  // namespace

std::string EMQueryEnum::toString(EMQueryType value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
