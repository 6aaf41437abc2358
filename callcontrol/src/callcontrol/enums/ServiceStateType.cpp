#include "callcontrol/src/callcontrol/enums/ServiceStateType.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = ServiceStateType::eUnknown;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "eUnknown",
    "eInService",
    "eOutOfService",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == ServiceStateType::eOutOfService - kFirst + 1,
              "one name per value");

}  // namespace

std::string ServiceStateType::toString(ServiceState value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
