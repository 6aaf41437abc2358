#pragma once
// Which parties an audio mix includes.
// The numbers cross the media contract and are never renumbered; toString gives the name
// that logs show.

#include <string>

namespace nuv {
namespace ecc {

struct MixingPartyType {
  enum Type {
    PARTY_NONE = 0,
    PARTY_LOCAL = 1,
    PARTY_REMOTE = 2,
    PARTY_BOTH = 3,
    PARTY_TXBOTH_RXNONE = 4,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(Type value);
};

}  // namespace ecc
}  // namespace nuv
