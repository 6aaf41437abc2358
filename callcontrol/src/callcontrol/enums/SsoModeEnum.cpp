#include "callcontrol/src/callcontrol/enums/SsoModeEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = SsoModeEnum::eNotSet;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "eNotSet",
    "eKerberos",
    "eCertificate",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == SsoModeEnum::eCertificate - kFirst + 1,
              "one name per value");

}  // namespace

std::string SsoModeEnum::toString(SsoMode value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
