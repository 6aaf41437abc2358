#pragma once
// The kind of client a device record belongs to: this soft client (eNUV), two
// virtual-desktop thin-client models (eVenkA, eVenkB), the tablet client (eSlate) and two phone
// clients (eHandsetA, eHandsetB).
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class DeviceTypeEnum {
 public:
  enum DeviceType {
    eNUV = 0,
    eVenkA = 1,
    eVenkB = 2,
    eSlate = 3,
    eHandsetA = 4,
    eHandsetB = 5,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(DeviceType value);
};

}  // namespace ecc
}  // namespace nuv
