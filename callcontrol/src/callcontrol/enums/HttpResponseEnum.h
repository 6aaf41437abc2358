#pragma once
// The outcome of an HTTP, HTTPS or TFTP request of the call-control HTTP client.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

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

  /// The value's name; "Unknown HTTP error: " and the number for a value outside the
  /// enumeration.
  static std::string toString(HttpResponse value);
};

}  // namespace ecc
}  // namespace nuv
