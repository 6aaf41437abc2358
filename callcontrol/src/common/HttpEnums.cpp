#include "callcontrol/src/common/HttpEnums.h"

namespace nuv {
namespace ecc {

std::string HttpResponseEnum::toString(HttpResponse value) {
  static const char* const kNames[] = {
      "eSuccess",         "eCouldNotResolveHost",        "eCouldNotResolveProxy",
      "eTimeout",         "eFailedToConnect",            "eNotFound",
      "eDiskFull",        "eFailedToValidateServerCert", "eClientCertificateError",
      "eUnexpectedHttpResponse", "eAuthenticationError", "eHttp404Error",
      "eInternalError",   "eCancelled",                  "eUnknownError",
  };
  int v = static_cast<int>(value);
  if (v >= 0 && v < static_cast<int>(sizeof kNames / sizeof kNames[0])) return kNames[v];
  return "Unknown HTTP error: " + std::to_string(v);
}

std::string AuthenticationCertificateLevelType::toString(AuthenticationCertificateLevel value) {
  switch (value) {
    case eSignedCert: return "eSignedCert";
    case eSelfSignedCert: return "eSelfSignedCert";
    case eAllCerts: return "eAllCerts";
    case eVerificationCallbackCerts: return "eVerificationCallbackCerts";
  }
  return "";
}

}  // namespace ecc
}  // namespace nuv
