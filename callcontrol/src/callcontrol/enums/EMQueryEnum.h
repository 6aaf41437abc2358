#pragma once
// What a Roamdesk (extension mobility) query asks for.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class EMQueryEnum {
 public:
  enum EMQueryType {
    eDeviceProfile = 0,
    eUserDevices = 1,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(EMQueryType value);
};

}  // namespace ecc
}  // namespace nuv
