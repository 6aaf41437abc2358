#pragma once
// An HTTP helper together with the controls its owner needs: the certificate policy and
// verifier of later requests, and cancellation of the request in progress. The call-control
// manager owns one (HttpHelperImpl in the program, a scripted one in tests) and hands it to
// the configuration, device-list and Roamdesk clients as a plain HttpHelper.

#include "callcontrol/src/callcontrol/enums/AuthenticationCertificateLevelType.h"
#include "callcontrol/src/common/HttpHelper.h"

namespace nuv {
namespace ecc {

class CertificateVerifier;

class ManagedHttpHelper : public HttpHelper {
 public:
  /// Which server certificates HTTPS accepts from the next request on.
  virtual void setAuthenticationPolicy(
      AuthenticationCertificateLevelType::AuthenticationCertificateLevel level) = 0;
  /// Judges HTTPS servers from the next request on when set (not owned; null: the policy).
  virtual void setCertificateVerifier(CertificateVerifier* verifier) = 0;
  /// Asks the request in progress, if any, to stop; callable from any thread.
  virtual void cancelOutstandingRequests() = 0;
};

}  // namespace ecc
}  // namespace nuv
