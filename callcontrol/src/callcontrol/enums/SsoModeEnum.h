#pragma once
// The single-sign-on mode of an authentication.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class SsoModeEnum {
 public:
  enum SsoMode {
    eNotSet = 0,
    eKerberos = 1,
    eCertificate = 2,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(SsoMode value);
};

}  // namespace ecc
}  // namespace nuv
