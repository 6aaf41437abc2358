#pragma once
// Ring cadence of the ringer.
// The numbers cross the media contract and are never renumbered; toString gives the name
// that logs show.

#include <string>

namespace nuv {
namespace ecc {

struct RingMode {
  enum Mode {
    INSIDE_RING = 0,
    OUTSIDE_RING = 1,
    FEATURE_RING = 2,
    BELLCORE_DR1 = 3,
    BELLCORE_DR2 = 4,
    BELLCORE_DR3 = 5,
    BELLCORE_DR4 = 6,
    BELLCORE_DR5 = 7,
    FLASHONLY_RING = 8,
    PRECEDENCE_RING = 9,
  };

  /// The value's name; "Unknown" for a value outside the enumeration.
  static std::string toString(Mode value);
};

}  // namespace ecc
}  // namespace nuv
