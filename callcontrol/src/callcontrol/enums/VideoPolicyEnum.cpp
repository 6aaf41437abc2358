#include "callcontrol/src/callcontrol/enums/VideoPolicyEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = VideoPolicyEnum::usePhoneConfigSetting;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "usePhoneConfigSetting",
    "disabled",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == VideoPolicyEnum::disabled - kFirst + 1,
              "one name per value");

}  // namespace

std::string VideoPolicyEnum::toString(VideoPolicy value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
