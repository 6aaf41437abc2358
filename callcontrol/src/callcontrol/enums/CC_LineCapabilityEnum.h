#pragma once
// What can be done with a line now; a line reports a set of these.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <set>
#include <string>

namespace nuv {
namespace ecc {

class CC_LineCapabilityEnum {
 public:
  enum CC_LineCapability {
    canCreateCall = 0,
    canSetCallForwardingNumber = 1,
    canSetCallForwardingToVoicemail = 2,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(CC_LineCapability value);

  /// The names of the members in ascending order, joined with ", "; "" for an empty set.
  /// Members outside the enumeration have no name and are left out.
  static std::string toString(const std::set<CC_LineCapability>& values);
};

}  // namespace ecc
}  // namespace nuv
