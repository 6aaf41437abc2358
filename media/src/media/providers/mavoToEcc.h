#pragma once
// The media engine's error codes as media-contract errors, for every media-line state event.
// Lives with the providers: the contract itself knows nothing of the engine.

#include "media/mavo/src/main/MAVOError.h"
#include "media/src/media/contract/MediaError.h"

namespace nuv {
namespace ecc {

/// Codes without a contract counterpart, and values outside the engine's table, give
/// INTERNAL_ERROR; INSUFFICIENT_BANDWIDTH never comes from here.
MediaError::MediaErrorCode mavoToEcc(NUV::media::rtp::MAVOErrorCode code);
MediaError::MediaErrorCode mavoToEcc(const NUV::media::rtp::MAVOError& error);

}  // namespace ecc
}  // namespace nuv
