#include "callcontrol/src/callcontrol/enums/CC_LineCapabilityEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = CC_LineCapabilityEnum::canCreateCall;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "canCreateCall",
    "canSetCallForwardingNumber",
    "canSetCallForwardingToVoicemail",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == CC_LineCapabilityEnum::canSetCallForwardingToVoicemail - kFirst + 1,
              "one name per value");

}  // namespace

std::string CC_LineCapabilityEnum::toString(CC_LineCapability value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

std::string CC_LineCapabilityEnum::toString(const std::set<CC_LineCapability>& values) {
  return joinEnumNames(kNames, kFirst, values, ", ");
}

}  // namespace ecc
}  // namespace nuv
