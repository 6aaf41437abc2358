#include "callcontrol/src/callcontrol/enums/VideoStreamTypeEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = VideoStreamTypeEnum::Video;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "Video",
    "Presentation",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == VideoStreamTypeEnum::Presentation - kFirst + 1,
              "one name per value");

}  // namespace

std::string VideoStreamTypeEnum::toString(VideoStreamType value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
