#pragma once
// The host's judge of server certificates for call control's HTTPS requests: it accepts exactly
// what the platform's certificate verifier accepts and tells its observers the status text of
// every refusal. Callable from any thread; observers run with the verifier's lock held.

#include <set>
#include <string>

#include "callcontrol/src/common/CertificateVerifier.h"
#include "callcontrol/src/common/thread/Mutex.h"
#include "host/callcontrol/WrapperObservers.h"

namespace rivez {

class WebCertVerifier : public nuv::ecc::CertificateVerifier {
 public:
  bool verify(const X509* certificate, const std::string& identity) override;
  bool verify(const X509_STORE_CTX* context, const std::string& identity) override;

  void addCertVerifierObserver(CertVerifierObserver* observer);
  void removeCertVerifierObserver(CertVerifierObserver* observer);
  void notifyCertVerifierObservers(const std::string& text);

 private:
  template <typename Subject>
  bool judge(const Subject* subject, const std::string& identity);

  Mutex mutex_;
  std::set<CertVerifierObserver*> observers_;
};

}  // namespace rivez
