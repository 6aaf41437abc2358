#include "callcontrol/src/callcontrol/enums/PhoneEventType.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = PhoneEventType::eFound;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "eFound",
    "eUpdated",
    "eLost",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == PhoneEventType::eLost - kFirst + 1,
              "one name per value");

}  // namespace

std::string PhoneEventType::toString(PhoneEvent value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
