// The engine's error codes as contract errors: every code of the table, and the codes beyond it.
#include <gtest/gtest.h>

#include "media/src/media/providers/mavoToEcc.h"

namespace {

using namespace nuv::ecc;
using namespace NUV::media::rtp;

// Each row goes through mavoToEcc as a plain MAVOErrorCode, and the rows up to the last named code
// go through it again wrapped in a MAVOError. Many codes share INTERNAL_ERROR, so the contract
// error alone does not tell which engine code caused it.
TEST(MavoToEcc, EveryEngineCodeHasItsContractError) {
  const struct {
    // Kept as an int so that the table can also hold 17 and 31, which are given without a named
    // constant and must come out as INTERNAL_ERROR.
    int code;
    MediaError::MediaErrorCode expected;
  } cases[] = {
      {MAVO_NO_ERROR, MediaError::NONE},
      {MAVO_INVALID_INPUT_PARAMETER, MediaError::INTERNAL_ERROR},
      {MAVO_DEVICE_OPEN_FAILED, MediaError::DEVICE_ERROR},
      {MAVO_DEVICE_NOT_FOUND, MediaError::DEVICE_NOT_FOUND},
      {MAVO_INVALID_PORT, MediaError::INVALID_PORT},
      {MAVO_INVALID_IP_ADDRESS, MediaError::INVALID_IP_ADDRESS},
      {MAVO_INVALID_MEDIATYPE, MediaError::INTERNAL_ERROR},
      {MAVO_UNSUPPORTED_CODEC_TYPE, MediaError::INTERNAL_ERROR},
      {MAVO_NO_CODEC_AVAILABLE, MediaError::INTERNAL_ERROR},
      {MAVO_SESSION_EXISTS, MediaError::INTERNAL_ERROR},
      {MAVO_INCOMPATIBLE_STATE, MediaError::INTERNAL_ERROR},
      {MAVO_PORT_ALLOCATION_FAILURE, MediaError::PORT_ALLOCATION_FAILURE},
      {MAVO_INVALID_OBJECT, MediaError::INTERNAL_ERROR},
      {MAVO_NOT_FOUND, MediaError::INTERNAL_ERROR},
      {MAVO_NO_MEMORY, MediaError::ALLOCATION_FAILURE},
      {MAVO_INTERNAL_ERROR, MediaError::INTERNAL_ERROR},
      {MAVO_NO_TRANSMITTING_VIDEO_SESSION, MediaError::INTERNAL_ERROR},
      {17, MediaError::INTERNAL_ERROR},
      {31, MediaError::INTERNAL_ERROR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const MAVOErrorCode code = static_cast<MAVOErrorCode>(c.code);
    EXPECT_EQ(c.expected, mavoToEcc(code));
    // 17 and 31 skip the wrapped form and are checked as plain enum values alone.
    if (c.code <= MAVO_NO_TRANSMITTING_VIDEO_SESSION) {
      EXPECT_EQ(c.expected, mavoToEcc(MAVOError(code)));
    }
  }
}

}  // namespace
