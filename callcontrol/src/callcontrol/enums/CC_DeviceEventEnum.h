#pragma once
// What changed on a device, as device-event callbacks report it.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class CC_DeviceEventEnum {
 public:
  enum CC_DeviceEvent {
    evCreated = 0,
    evDestroyed = 1,
    evConfigChanged = 2,
    evStateChanged = 3,
    evPrivacyChanged = 4,
    evDNDChanged = 5,
    evCallServerInfoChanged = 6,
    evVurlConnLost = 7,
    evVurlConnConnected = 8,
    evOther = 9,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(CC_DeviceEvent value);
};

}  // namespace ecc
}  // namespace nuv
