#include "media/src/media/contract/MixMode.h"

#include "media/src/media/contract/EnumTable.h"

namespace nuv {
namespace ecc {

namespace {

constexpr ValueName kNames[] = {
    {MixMode::UNKNOWN, "UNKNOWN"},
    {MixMode::NO_MIX, "NO_MIX"},
    {MixMode::MIX, "MIX"},
    {MixMode::RELAY, "RELAY"},
};

}  // namespace

std::string MixMode::toString(Mode value) {
  const char* name = valueName(kNames, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
