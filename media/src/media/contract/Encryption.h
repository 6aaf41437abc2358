#pragma once
// SRTP crypto suite of a stream. NONE means plain RTP. (Not to be confused with nuv::Encryption,
// the password cipher: inside nuv::ecc, name that one with its namespace.)
// The numbers cross the media contract and are never renumbered; toString gives the name
// that logs show.

#include <string>

namespace nuv {
namespace ecc {

struct Encryption {
  enum Algorithm {
    NONE = 0,
    AES_128_COUNTER = 1,
  };

  /// SRTP crypto suite ids of AES_128_COUNTER keys, the same numbers in the SIP stack, the
  /// media contract and the media engine. The suite gives the authentication tag length.
  enum Suite {
    AES_CM_128_HMAC_SHA1_32 = 1,
    AES_CM_128_HMAC_SHA1_80 = 2,
  };
  /// What a caller that names no suite gets: the 80-bit tag, RFC 4568's default.
  static constexpr int kDefaultSuite = AES_CM_128_HMAC_SHA1_80;

  /// The value's name; "Unknown" for a value outside the enumeration.
  static std::string toString(Algorithm value);
};

}  // namespace ecc
}  // namespace nuv
