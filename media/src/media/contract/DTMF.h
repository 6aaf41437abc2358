#pragma once
// A DTMF digit sent on a stream (and played locally as feedback).
// The numbers cross the media contract and are never renumbered; toString gives the name
// that logs show.

#include <string>

namespace nuv {
namespace ecc {

struct DTMF {
  enum Digit {
    DTMF_0 = 0,
    DTMF_1 = 1,
    DTMF_2 = 2,
    DTMF_3 = 3,
    DTMF_4 = 4,
    DTMF_5 = 5,
    DTMF_6 = 6,
    DTMF_7 = 7,
    DTMF_8 = 8,
    DTMF_9 = 9,
    DTMF_STAR = 10,
    DTMF_POUND = 11,
    DTMF_A = 12,
    DTMF_B = 13,
    DTMF_C = 14,
    DTMF_D = 15,
    DTMF_FLASH = 16,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(Digit value);
};

}  // namespace ecc
}  // namespace nuv
