#include "media/src/media/contract/MediaState.h"

#include "media/src/media/contract/EnumTable.h"

namespace nuv {
namespace ecc {

namespace {

constexpr ValueName kNames[] = {
    {MediaState::NONE, "MediaState::NONE"},
    {MediaState::ALLOCATED, "MediaState::ALLOCATED"},
    {MediaState::STARTED, "MediaState::STARTED"},
    {MediaState::STOPPED, "MediaState::STOPPED"},
    {MediaState::ERRORSTATE, "MediaState::ERRORSTATE"},
};

}  // namespace

std::string MediaState::toString(MediaStateType value) {
  const char* name = valueName(kNames, value);
  return name != nullptr ? name : "Unknown";
}

}  // namespace ecc
}  // namespace nuv
