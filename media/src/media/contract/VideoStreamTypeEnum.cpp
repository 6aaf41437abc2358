/*
 * Maps video stream kinds to their names through one constant table; a std::string cannot be built
 * from null, so a failed lookup becomes an empty string.
 */
#include "media/src/media/contract/VideoStreamTypeEnum.h"

#include "media/src/media/contract/EnumTable.h"

namespace nuv {
namespace ecc {

namespace {

constexpr ValueName kNames[] = {
    {VideoStreamTypeEnum::Video, "Video"},
    {VideoStreamTypeEnum::Presentation, "Presentation"},
};

}  // namespace

std::string VideoStreamTypeEnum::toString(VideoStreamType value) {
  const char* name = valueName(kNames, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
