#include "media/src/media/contract/ToneDirection.h"

#include "media/src/media/contract/EnumTable.h"

namespace nuv {
namespace ecc {

namespace {

constexpr ValueName kNames[] = {
    {ToneDirection::PLAY_TONE_TO_EAR, "PLAY_TONE_TO_EAR"},
    {ToneDirection::PLAY_TONE_TO_NET, "PLAY_TONE_TO_NET"},
    {ToneDirection::PLAY_TONE_TO_ALL, "PLAY_TONE_TO_ALL"},
    {ToneDirection::PLAY_TONE_UNKNOWN, "PLAY_TONE_UNKNOWN"},
};

}  // namespace

std::string ToneDirection::toString(Direction value) {
  const char* name = valueName(kNames, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
