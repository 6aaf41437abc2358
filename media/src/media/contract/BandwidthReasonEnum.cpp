#include "media/src/media/contract/BandwidthReasonEnum.h"

#include "media/src/media/contract/EnumTable.h"

namespace nuv {
namespace ecc {

namespace {

constexpr ValueName kNames[] = {
    {BandwidthReasonEnum::NotSet, "NotSet"},
    {BandwidthReasonEnum::ClientSpecified, "ClientSpecified"},
    {BandwidthReasonEnum::NetworkAdaptation, "NetworkAdaptation"},
    {BandwidthReasonEnum::LocalSignaling, "LocalSignaling"},
    {BandwidthReasonEnum::RemoteSignaling, "RemoteSignaling"},
};

}  // namespace

std::string BandwidthReasonEnum::toString(BandwidthReason value) {
  const char* name = valueName(kNames, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
