#pragma once
// SRTP parameters of one direction, as callers hand them to a session's receive or transmit
// start. The caller owns the key and salt buffers; a session reads them during the call only.
//
// Profiles (the SRTP suite ids the call-control stack and the media contract use as well):
// 1 AES_CM_128_HMAC_SHA1_32 and 2 AES_CM_128_HMAC_SHA1_80 with a 16-byte key, 3
// AES_256_CM_HMAC_SHA1_80 with a 32-byte key; the salt is 14 bytes. 0, or no parameters at
// all, means no SRTP for that direction.

#include <cstdint>

namespace NUV {
namespace media {
namespace rtp {

struct CryptoParams {
  // Fixed type: the profile comes from outside and is checked; a number outside the list is
  // refused as unsupported, which is only defined with a fixed type.
  enum CRYPTO_PROFILE : int {
    NO_CRYPTO = 0,
    AES_CM_128_HMAC_SHA1_32 = 1,
    AES_CM_128_HMAC_SHA1_80 = 2,
    AES_256_CM_HMAC_SHA1_80 = 3,
  };
  CRYPTO_PROFILE profile = NO_CRYPTO;
  const unsigned char* key = nullptr;
  int32_t keyLen = 0;
  const unsigned char* salt = nullptr;
  int32_t saltLen = 0;
};

}  // namespace rtp
}  // namespace media
}  // namespace NUV
