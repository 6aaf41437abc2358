#include "callcontrol/src/callcontrol/enums/BandwidthReasonEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = BandwidthReasonEnum::NotSet;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "NotSet",
    "ClientSpecified",
    "NetworkAdaptation",
    "LocalSignaling",
    "RemoteSignaling",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == BandwidthReasonEnum::RemoteSignaling - kFirst + 1,
              "one name per value");

}  // namespace

std::string BandwidthReasonEnum::toString(BandwidthReason value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
