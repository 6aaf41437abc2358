#include "media/src/media/contract/MediaCodec.h"

#include "media/src/media/contract/EnumTable.h"

namespace nuv {
namespace ecc {

namespace {

constexpr ValueName kNames[] = {
    {MediaCodec::G711, "G711"},         {MediaCodec::G729A, "G729A"},
    {MediaCodec::G729B, "G729B"},       {MediaCodec::LINEAR, "LINEAR"},
    {MediaCodec::G722, "G722"},         {MediaCodec::iLBC, "iLBC"},
    {MediaCodec::iSAC, "iSAC"},         {MediaCodec::G7221_24, "G7221_24"},
    {MediaCodec::G7221_32, "G7221_32"}, {MediaCodec::H264, "H264"},
};

}  // namespace

std::string MediaCodec::toString(MediaCodecType value) {
  const char* name = valueName(kNames, value);
  return name != nullptr ? name : "Unknown " + std::to_string(static_cast<int>(value));
}

}  // namespace ecc
}  // namespace nuv
