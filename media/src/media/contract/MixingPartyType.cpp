#include "media/src/media/contract/MixingPartyType.h"

#include "media/src/media/contract/EnumTable.h"

namespace nuv {
namespace ecc {

namespace {

constexpr ValueName kNames[] = {
    {MixingPartyType::PARTY_NONE, "PARTY_NONE"},
    {MixingPartyType::PARTY_LOCAL, "PARTY_LOCAL"},
    {MixingPartyType::PARTY_REMOTE, "PARTY_REMOTE"},
    {MixingPartyType::PARTY_BOTH, "PARTY_BOTH"},
    {MixingPartyType::PARTY_TXBOTH_RXNONE, "PARTY_TXBOTH_RXNONE"},
};

}  // namespace

std::string MixingPartyType::toString(Type value) {
  const char* name = valueName(kNames, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
