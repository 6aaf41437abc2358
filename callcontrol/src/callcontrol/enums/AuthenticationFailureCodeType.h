#pragma once
// Why an authentication against the call-control servers failed.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class AuthenticationFailureCodeType {
 public:
  enum AuthenticationFailureCode {
    eNoError = 0,
    eNoServersConfigured = 1,
    eNoCredentialsConfigured = 2,
    eCouldNotConnect = 3,
    eServerCertificateRejected = 4,
    eCredentialsRejected = 5,
    eResponseEmpty = 6,
    eResponseInvalid = 7,
    eCouldNotResolveHost = 8,
    eCouldNotResolveProxy = 9,
    eUnexpectedRedirect = 10,
    eNoHttpHelperConfigured = 11,
    eNoCertificateVerifierConfigured = 12,
    eCertificateValidationError = 13,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(AuthenticationFailureCode value);
};

}  // namespace ecc
}  // namespace nuv
