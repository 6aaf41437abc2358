#pragma once
// Logging of the media providers (private to this folder): their named loggers, the test of an
// engine error record, and its text as the providers append it to a message. Lines are built
// with MODEL_LOG, only when the logger records that level.

#include <string>

#include "media/mavo/src/main/MAVOError.h"
#include "media/src/media/model/ModelLog.h"
#include "platform/logging/NUVLog.h"

namespace nuv {
namespace ecc {
namespace providerlog {

using modellog::Hex;

#define PROVIDER_LOGGER(function, name)                     \
  inline NUVLoggerHandle function() {                       \
    static NUVLoggerHandle logger = NUVLogger_getLogger(name); \
    return logger;                                          \
  }

PROVIDER_LOGGER(ecc, "nuv.ecc")                         // errors and progress
PROVIDER_LOGGER(term, "nuv.ecc.media.term")             // one trace line per termination call
PROVIDER_LOGGER(termAudio, "nuv.ecc.media.term.audio")  // audio termination calls
PROVIDER_LOGGER(termVideo, "nuv.ecc.media.term.video")  // video termination and control calls
PROVIDER_LOGGER(ringer, "nuv.ecc.media.ringer")         // ringer calls
PROVIDER_LOGGER(api, "nuv.ecc.api")                     // the control wrappers handed to the host

#undef PROVIDER_LOGGER

/// An engine error counts as set once its code is no longer MAVO_NO_ERROR.
inline bool isSet(const NUV::media::rtp::MAVOError& error) {
  return error.getCode() != NUV::media::rtp::MAVO_NO_ERROR;
}

/// `separator` and the error's whole text when the error is set, else nothing.
inline std::string errorText(NUV::media::rtp::MAVOError& error, const char* separator = " - ") {
  return isSet(error) ? separator + error.getString() : std::string();
}

}  // namespace providerlog
}  // namespace ecc
}  // namespace nuv
