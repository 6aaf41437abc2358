#pragma once
// Which server certificates an HTTPS exchange accepts.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class AuthenticationCertificateLevelType {
 public:
  enum AuthenticationCertificateLevel {
    eSignedCert = 0,
    eSelfSignedCert = 1,
    eAllCerts = 2,
    eVerificationCallbackCerts = 3,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(AuthenticationCertificateLevel value);
};

}  // namespace ecc
}  // namespace nuv
