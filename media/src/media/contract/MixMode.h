#pragma once
// Conference mixing of an audio stream.
// The numbers cross the media contract and are never renumbered; toString gives the name
// that logs show.

#include <string>

namespace nuv {
namespace ecc {

struct MixMode {
  enum Mode {
    UNKNOWN = 0,
    NO_MIX = 1,
    MIX = 2,
    RELAY = 3,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(Mode value);
};

}  // namespace ecc
}  // namespace nuv
