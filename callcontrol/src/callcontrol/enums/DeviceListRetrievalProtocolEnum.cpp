#include "callcontrol/src/callcontrol/enums/DeviceListRetrievalProtocolEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = DeviceListRetrievalProtocolEnum::eAuto;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "eAuto",
    "ePlorixThenWexa",
    "eWexaThenPlorix",
    "eWexaOnly",
    "ePlorixOnly",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == DeviceListRetrievalProtocolEnum::ePlorixOnly - kFirst + 1,
              "one name per value");

}  // namespace

std::string DeviceListRetrievalProtocolEnum::toString(DeviceListRetrievalProtocol value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
