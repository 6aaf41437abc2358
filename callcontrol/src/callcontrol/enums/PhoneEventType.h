#pragma once
// What happened to a phone record.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class PhoneEventType {
 public:
  enum PhoneEvent {
    eFound = 0,
    eUpdated = 1,
    eLost = 2,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(PhoneEvent value);
};

}  // namespace ecc
}  // namespace nuv
