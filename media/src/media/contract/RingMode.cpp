#include "media/src/media/contract/RingMode.h"

#include "media/src/media/contract/EnumTable.h"

namespace nuv {
namespace ecc {

namespace {

constexpr ValueName kNames[] = {
    {RingMode::INSIDE_RING, "INSIDE_RING"},
    {RingMode::OUTSIDE_RING, "OUTSIDE_RING"},
    {RingMode::FEATURE_RING, "FEATURE_RING"},
    {RingMode::BELLCORE_DR1, "BELLCORE_DR1"},
    {RingMode::BELLCORE_DR2, "BELLCORE_DR2"},
    {RingMode::BELLCORE_DR3, "BELLCORE_DR3"},
    {RingMode::BELLCORE_DR4, "BELLCORE_DR4"},
    {RingMode::BELLCORE_DR5, "BELLCORE_DR5"},
    {RingMode::FLASHONLY_RING, "FLASHONLY_RING"},
    {RingMode::PRECEDENCE_RING, "PRECEDENCE_RING"},
};

}  // namespace

std::string RingMode::toString(Mode value) {
  const char* name = valueName(kNames, value);
  return name != nullptr ? name : "Unknown";
}

}  // namespace ecc
}  // namespace nuv
