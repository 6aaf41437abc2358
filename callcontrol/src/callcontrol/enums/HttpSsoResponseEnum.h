#pragma once
// The outcome of a single-sign-on HTTP exchange.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class HttpSsoResponseEnum {
 public:
  enum HttpSsoResponse {
    eSuccess = 0,
    eUrlNotSetError = 1,
    eFailedToResolveHost = 2,
    eFailedToConnect = 3,
    eFailedToValidateServerCert = 4,
    eClientCertificateError = 5,
    eUnexpectedHttpResponse = 6,
    eAuthenticationError = 7,
    eHttp404Error = 8,
    eInternalError = 9,
    eUnknownError = 10,
    eFailedToResolveInitialHost = 11,
    eFailedToConnectToInitialHost = 12,
    eFailedToValidateServerCertOfInitialHost = 13,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(HttpSsoResponse value);
};

}  // namespace ecc
}  // namespace nuv
