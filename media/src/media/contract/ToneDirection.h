#pragma once
// Where a tone is played. Only PLAY_TONE_TO_EAR is supported; terminations play every other
// direction to the ear as well.
// The numbers cross the media contract and are never renumbered; toString gives the name
// that logs show.

#include <string>

namespace nuv {
namespace ecc {

struct ToneDirection {
  enum Direction {
    PLAY_TONE_TO_EAR = 1,
    PLAY_TONE_TO_NET = 2,
    PLAY_TONE_TO_ALL = 3,
    PLAY_TONE_UNKNOWN = 4,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(Direction value);
};

}  // namespace ecc
}  // namespace nuv
