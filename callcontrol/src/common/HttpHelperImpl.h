#pragma once
// The HTTP client of call control over libcurl.
//
// One request at a time: a second doGet/doPost while one is in progress is refused with
// eCancelled and touches no network. Every transfer runs on the helper's single pool thread
// while the caller waits; cancelOutstandingRequests may be called from any other thread.
// HTTPS is judged by the certificate verifier when one is set, otherwise by the policy.
//
// Credentials are sent with Basic authentication only to https:// URLs; for any other
// scheme they are dropped with a warning and the request goes out without them.

#include <curl/curl.h>

#include <memory>
#include <string>

#include "callcontrol/src/common/CertificateVerifier.h"
#include "callcontrol/src/common/CurlPP.h"
#include "callcontrol/src/common/ManagedHttpHelper.h"
#include "platform/base/Condition.h"
#include "platform/base/Mutex.h"
#include "platform/base/ThreadPool.h"

namespace nuv {
namespace ecc {

class HttpHelperImpl : public ManagedHttpHelper {
 public:
  HttpHelperImpl();
  /// Cancels a request in progress and waits until its caller has returned, then ends the
  /// pool. Must not run on the pool's thread (from a certificate verifier).
  ~HttpHelperImpl() override;

  HttpResponseEnum::HttpResponse doGet(const std::string& url, const Headers& headers,
                                       const std::string& user, const std::string& password,
                                       std::string& body, long& httpCode,
                                       long& redirectCount) override;
  HttpResponseEnum::HttpResponse doPost(const std::string& url, const Headers& headers,
                                        const std::string& user, const std::string& password,
                                        const std::string& postBody, std::string& body,
                                        long& httpCode) override;

  /// Take effect from the next request.
  void setAuthenticationPolicy(
      AuthenticationCertificateLevelType::AuthenticationCertificateLevel) override;
  void setCertificateVerifier(CertificateVerifier* verifier) override;

  /// Asks the request in progress, if any, to stop.
  void cancelOutstandingRequests() override;

  static HttpResponseEnum::HttpResponse httpResponseFromCurlResult(CURLcode result);

  /// Trust anchors for eSignedCert other than the system's (a PEM file); empty: the system
  /// store. For private deployments and tests.
  void setCaBundle(const std::string& pemFile);

  /// Connect and whole-request time-outs in milliseconds (defaults 10,000 and 20,000).
  void setTimeouts(long connectMs, long requestMs);

 private:
  enum class Method { Get, Post };
  HttpResponseEnum::HttpResponse perform(Method method, const std::string& url,
                                         const Headers& headers, const std::string& user,
                                         const std::string& password,
                                         const std::string* postBody, std::string& body,
                                         long& httpCode, long* redirectCount);

  CertificateVerifier* verifier_ = nullptr;
  AuthenticationCertificateLevelType::AuthenticationCertificateLevel policy_ =
      AuthenticationCertificateLevelType::eSignedCert;
  std::string caBundle_;
  long connectTimeoutMs_ = 10000;
  long requestTimeoutMs_ = 20000;
  nuv::Mutex mutex_;
  std::shared_ptr<CurlPP> current_;
  // Callers inside doGet/doPost; the destructor waits until they have left.
  int activeCalls_ = 0;
  nuv::Condition callsDone_;
  // Last member: destroyed first, so the pool's thread has ended before the rest goes.
  std::unique_ptr<nuv::ThreadPool> pool_;
};

}  // namespace ecc
}  // namespace nuv
