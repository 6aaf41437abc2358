#pragma once
// Why a device registration failed.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class DeviceRegistrationFailureCodeEnum {
 public:
  enum DeviceRegistrationFailureCode {
    eNoError = 0,
    eUnknownFailure = 1,
    eTimedOut = 2,
    eDeviceAlreadyRegistered = 3,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(DeviceRegistrationFailureCode value);
};

}  // namespace ecc
}  // namespace nuv
