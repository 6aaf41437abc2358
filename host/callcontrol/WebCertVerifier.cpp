/*
 * Both verify overloads hand their certificate or store context to one template, which asks a
 * newly created platform verifier and turns its status set into a yes or no. A refusal by that
 * verifier is logged and passed to the registered observers on the calling thread before false is
 * returned. The observer set is guarded by mutex_, which is not held while the platform verifier
 * works.
 */
#include "host/callcontrol/WebCertVerifier.h"

#include <sstream>

#include "platform/base/CertVerifier.h"
#include "platform/logging/NUVLog.h"

namespace rivez {

namespace {
NUVLoggerHandle log() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("rivez");
  return logger;
}
}  // namespace

template <typename Subject>
bool WebCertVerifier::judge(const Subject* subject, const std::string& identity) {
  // A fresh verifier per question: the trust store may have changed since the last one.
  std::shared_ptr<nuv::cert::CertVerifier> verifier =
      nuv::cert::CertVerifierFactory::createCertVerifier();
  // Fails closed: with no verifier nothing has checked the certificate, so it is refused.
  if (!verifier) return false;
  nuv::cert::CertResult result = verifier->verifyCertificate(subject, identity);
  const bool accepted = nuv::cert::CertStatus::representsVerificationSuccess(result.statuses);
  if (!accepted) {
    std::ostringstream text;
    nuv::cert::operator<<(text, result.statuses);
    NUV_LOG(log(), NUVLogLevel_Warning,
            "server certificate for " + identity + " refused: " + text.str() +
                (result.detail.empty() ? "" : " (" + result.detail + ")"));
    notifyCertVerifierObservers(text.str());
  }
  return accepted;
}

bool WebCertVerifier::verify(const X509* certificate, const std::string& identity) {
  return judge(certificate, identity);
}

bool WebCertVerifier::verify(const X509_STORE_CTX* context, const std::string& identity) {
  return judge(context, identity);
}

void WebCertVerifier::addCertVerifierObserver(CertVerifierObserver* observer) {
  // A null never enters the set, so the notification loop can call through each entry unchecked.
  if (!observer) return;
  Lock lock(&mutex_);
  observers_.insert(observer);
}

void WebCertVerifier::removeCertVerifierObserver(CertVerifierObserver* observer) {
  // Waits for a notification running on another thread, since that holds mutex_ for its whole
  // loop; after the return the observer gets no further calls.
  Lock lock(&mutex_);
  observers_.erase(observer);
}

void WebCertVerifier::notifyCertVerifierObservers(const std::string& text) {
  Lock lock(&mutex_);
  for (CertVerifierObserver* observer : observers_) observer->onCertVerificationFailure(text);
}

}  // namespace rivez
