#include "media/src/media/providers/mavoToEcc.h"

namespace nuv {
namespace ecc {

using namespace NUV::media::rtp;

namespace {

// By the number, so that a code outside the engine's enumeration is never held in it.
MediaError::MediaErrorCode fromCode(int code) {
  switch (code) {
    case MAVO_NO_ERROR: return MediaError::NONE;
    case MAVO_DEVICE_OPEN_FAILED: return MediaError::DEVICE_ERROR;
    case MAVO_DEVICE_NOT_FOUND: return MediaError::DEVICE_NOT_FOUND;
    case MAVO_INVALID_PORT: return MediaError::INVALID_PORT;
    case MAVO_INVALID_IP_ADDRESS: return MediaError::INVALID_IP_ADDRESS;
    case MAVO_PORT_ALLOCATION_FAILURE: return MediaError::PORT_ALLOCATION_FAILURE;
    case MAVO_NO_MEMORY: return MediaError::ALLOCATION_FAILURE;
    default: return MediaError::INTERNAL_ERROR;
  }
}

}  // namespace

MediaError::MediaErrorCode mavoToEcc(MAVOErrorCode code) { return fromCode(static_cast<int>(code)); }

MediaError::MediaErrorCode mavoToEcc(const MAVOError& error) { return fromCode(error.getCode()); }

}  // namespace ecc
}  // namespace nuv
