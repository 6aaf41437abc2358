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

  /// The value's name; "Unknown" for a value outside the enumeration.
  static std::string toString(Algorithm value);
};

}  // namespace ecc
}  // namespace nuv
