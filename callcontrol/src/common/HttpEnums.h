#pragma once
// The two enumerations the HTTP client's interface needs. Kept here until the call-control
// enumerations header provides them; values and names are fixed.

#include <string>

namespace nuv {
namespace ecc {

class HttpResponseEnum {
 public:
  enum HttpResponse {
    eSuccess = 0,
    eCouldNotResolveHost = 1,
    eCouldNotResolveProxy = 2,
    eTimeout = 3,
    eFailedToConnect = 4,
    eNotFound = 5,
    eDiskFull = 6,
    eFailedToValidateServerCert = 7,
    eClientCertificateError = 8,
    eUnexpectedHttpResponse = 9,
    eAuthenticationError = 10,
    eHttp404Error = 11,
    eInternalError = 12,
    eCancelled = 13,
    eUnknownError = 14,
  };
  static std::string toString(HttpResponse value);
};

class AuthenticationCertificateLevelType {
 public:
  enum AuthenticationCertificateLevel {
    eSignedCert = 0,
    eSelfSignedCert = 1,
    eAllCerts = 2,
    eVerificationCallbackCerts = 3,
  };
  static std::string toString(AuthenticationCertificateLevel value);
};

}  // namespace ecc
}  // namespace nuv
