#pragma once
// One libcurl easy handle for one HTTP, HTTPS or TFTP request.
//
// Construction sets the common options: no signals, redirects followed (at most
// kMaxRedirects), connect time-out 10 s, whole-request time-out 20 s, the body, debug and
// progress callbacks. performRequest applies the certificate policy or the verifier, runs
// the transfer and frees the request's headers. cancel() may be called from any thread: the
// transfer stops at libcurl's next progress report with CURLE_ABORTED_BY_CALLBACK.
//
// Text that libcurl reports about credentials is never logged.

#include <curl/curl.h>

#include <string>
#include <utility>
#include <vector>

#include "callcontrol/src/common/CertificateVerifier.h"
#include "callcontrol/src/callcontrol/enums/AuthenticationCertificateLevelType.h"
#include "callcontrol/src/callcontrol/enums/HttpResponseEnum.h"
#include "platform/base/Mutex.h"

namespace nuv {
namespace ecc {

class CurlPP {
 public:
  /// Redirects followed before a transfer fails with CURLE_TOO_MANY_REDIRECTS.
  static const long kMaxRedirects = 10;

  /// What the progress callback reads: the request's mutex and cancel flag.
  struct PROGRESS_DATA {
    nuv::Mutex* mutex;
    bool* cancel;
  };

  CurlPP();
  ~CurlPP();
  CurlPP(const CurlPP&) = delete;
  CurlPP& operator=(const CurlPP&) = delete;

  /// Each returns libcurl's result; 2 (CURLE_FAILED_INIT) without a handle or, for the
  /// string forms, for an empty string (nothing is set then).
  CURLcode setOption(CURLoption option, int value);
  CURLcode setOption(CURLoption option, long value);
  CURLcode setOption(CURLoption option, bool value);
  CURLcode setOption(CURLoption option, const char* value);
  CURLcode setOption(CURLoption option, const std::string& value);

  /// Adds "name: value" to this request's headers; 2 without a handle or for an empty name.
  CURLcode setHTTPHeader(const std::pair<std::string, std::string>& header);

  void setCertificateVerifier(CertificateVerifier* verifier);
  void setAuthenticationPolicy(AuthenticationCertificateLevelType::AuthenticationCertificateLevel);

  /// Runs the transfer; the libcurl result. On success `body` receives the response body.
  int performRequest(std::string& body);
  int performRequest();

  /// Asks a running transfer to stop.
  void cancel();

  CURLcode getHttpResult(long* code);
  CURLcode getRedirectCount(long* count);
  CURLcode getCookies(std::vector<std::string>& cookies);
  std::string urlEncode(const std::string& text);

  /// The host of a URL as libcurl's own URL parser reads it (IPv6 literals without their
  /// brackets); empty, with a warning, when the URL is empty or cannot be parsed.
  static std::string extractHostFromHttpUrl(const std::string& url);

  /// The scheme of a URL in lower case ("http", "https", "tftp"); empty when unparsable.
  static std::string extractSchemeFromUrl(const std::string& url);

 private:
  static size_t bodyCallback(char* data, size_t size, size_t count, void* self);
  static int progressCallback(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  static int debugCallback(CURL*, curl_infotype type, char* text, size_t size, void*);
  static CURLcode sslContextCallback(CURL* curl, void* sslctx, void* record);

  std::string body_;
  CURL* handle_ = nullptr;
  curl_slist* headers_ = nullptr;
  CertificateVerifier* verifier_ = nullptr;
  AuthenticationCertificateLevelType::AuthenticationCertificateLevel policy_ =
      AuthenticationCertificateLevelType::eSignedCert;
  nuv::Mutex mutex_;
  bool cancel_ = false;
  PROGRESS_DATA progress_;
};

}  // namespace ecc
}  // namespace nuv
