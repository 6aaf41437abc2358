#pragma once
// What changed on a line, as line-event callbacks report it.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class CC_LineEventEnum {
 public:
  enum CC_LineEvent {
    evCreated = 0,
    evDestroyed = 1,
    evCapabilitiesChanged = 2,
    evConfigChanged = 3,
    evRegStateChanged = 4,
    evCallForwardingChanged = 5,
    evMWIChanged = 6,
    evOther = 7,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(CC_LineEvent value);
};

}  // namespace ecc
}  // namespace nuv
