#include "media/src/media/contract/MediaError.h"

#include "media/src/media/contract/EnumTable.h"

namespace nuv {
namespace ecc {

namespace {

constexpr ValueName kNames[] = {
    {MediaError::NONE, "MediaError::NONE"},
    {MediaError::ALLOCATION_FAILURE, "MediaError::ALLOCATION_FAILURE"},
    {MediaError::INSUFFICIENT_BANDWIDTH, "MediaError::INSUFFICIENT_BANDWIDTH"},
    {MediaError::DEVICE_ERROR, "MediaError::DEVICE_ERROR"},
    {MediaError::DEVICE_NOT_FOUND, "MediaError::DEVICE_NOT_FOUND"},
    {MediaError::INVALID_PORT, "MediaError::INVALID_PORT"},
    {MediaError::INVALID_IP_ADDRESS, "MediaError::INVALID_IP_ADDRESS"},
    {MediaError::PORT_ALLOCATION_FAILURE, "MediaError::PORT_ALLOCATION_FAILURE"},
    {MediaError::INTERNAL_ERROR, "MediaError::INTERNAL_ERROR"},
};

}  // namespace

std::string MediaError::toString(MediaErrorCode value) {
  const char* name = valueName(kNames, value);
  return name != nullptr ? name : "Unknown";
}

}  // namespace ecc
}  // namespace nuv
