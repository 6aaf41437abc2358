#include "callcontrol/src/common/CurlPP.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

#include "platform/base/ScopedLock.h"
#include "platform/logging/NUVLog.h"

namespace nuv {
namespace ecc {

namespace {

NUVLoggerHandle logger() { return NUVLogger_getLogger("nuv.ecc"); }

// libcurl's global state is set up once per process, before the first handle.
void globalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Made per request: the host the TLS context belongs to, filled when the context is made,
// and the verifier that judges the certificate.
struct TlsContextRecord {
  std::string host;
  CertificateVerifier* verifier = nullptr;
};

int verifyCertificateCallback(X509_STORE_CTX* storeContext, void* arg) {
  TlsContextRecord* record = static_cast<TlsContextRecord*>(arg);
  if (record == nullptr) {
    NUV_LOG(logger(), NUVLogLevel_Warning,
            "The private data passed to the verify callback from SSL is NULL, unable to operate "
            "on it.");
    return 0;
  }
  if (record->verifier == nullptr) {
    NUV_LOG(logger(), NUVLogLevel_Error, "No CertificateVerifier: certificate not Verified");
    return 0;
  }
  if (record->verifier->verify(static_cast<const X509_STORE_CTX*>(storeContext), record->host)) {
    NUV_LOG(logger(), NUVLogLevel_Info, "Certificate Verified");
    return 1;
  }
  NUV_LOG(logger(), NUVLogLevel_Error, "Certificate not Verified");
  return 0;
}

struct UrlHandle {
  CURLU* u = curl_url();
  ~UrlHandle() { curl_url_cleanup(u); }
};

// One part of a parsed URL; false when the URL cannot be parsed or lacks the part.
bool urlPart(const std::string& url, CURLUPart part, std::string& out) {
  UrlHandle h;
  if (h.u == nullptr) return false;
  if (curl_url_set(h.u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  char* value = nullptr;
  if (curl_url_get(h.u, part, &value, 0) != CURLUE_OK || value == nullptr) return false;
  out = value;
  curl_free(value);
  return true;
}

}  // namespace

CurlPP::CurlPP() {
  globalInitOnce();
  progress_.mutex = &mutex_;
  progress_.cancel = &cancel_;
  NUV_LOGF(logger(), NUVLogLevel_Debug, "construct CurlPP (curl version %s)", curl_version());
  handle_ = curl_easy_init();
  if (handle_ == nullptr) {
    // Standard output carries the browser pipe, so the failure goes to the log only.
    NUV_LOG(logger(), NUVLogLevel_Error, "Error initializing curl");
    return;
  }
  curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle_, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(handle_, CURLOPT_HEADER, 0L);
  curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &CurlPP::bodyCallback);
  curl_easy_setopt(handle_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(handle_, CURLOPT_DEBUGFUNCTION, &CurlPP::debugCallback);
  curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &CurlPP::progressCallback);
  curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, &progress_);
  curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(handle_, CURLOPT_TIMEOUT, 20L);
}

CurlPP::~CurlPP() {
  NUV_LOG(logger(), NUVLogLevel_Debug, "destruct CurlPP");
  if (headers_ != nullptr) curl_slist_free_all(headers_);
  if (handle_ != nullptr) curl_easy_cleanup(handle_);
}

CURLcode CurlPP::setOption(CURLoption option, int value) {
  return setOption(option, static_cast<long>(value));
}

CURLcode CurlPP::setOption(CURLoption option, long value) {
  if (handle_ == nullptr) return CURLE_FAILED_INIT;
  return curl_easy_setopt(handle_, option, value);
}

CURLcode CurlPP::setOption(CURLoption option, bool value) {
  return setOption(option, value ? 1L : 0L);
}

CURLcode CurlPP::setOption(CURLoption option, const char* value) {
  if (handle_ == nullptr || value == nullptr || value[0] == '\0') return CURLE_FAILED_INIT;
  return curl_easy_setopt(handle_, option, value);
}

CURLcode CurlPP::setOption(CURLoption option, const std::string& value) {
  return setOption(option, value.c_str());
}

CURLcode CurlPP::setHTTPHeader(const std::pair<std::string, std::string>& header) {
  if (handle_ == nullptr || header.first.empty()) return CURLE_FAILED_INIT;
  std::string line = header.first + ": " + header.second;
  curl_slist* grown = curl_slist_append(headers_, line.c_str());
  if (grown == nullptr) return CURLE_FAILED_INIT;
  headers_ = grown;
  return curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_);
}

void CurlPP::setCertificateVerifier(CertificateVerifier* verifier) { verifier_ = verifier; }

void CurlPP::setAuthenticationPolicy(
    AuthenticationCertificateLevelType::AuthenticationCertificateLevel policy) {
  policy_ = policy;
}

int CurlPP::performRequest() {
  std::string ignored;
  return performRequest(ignored);
}

int CurlPP::performRequest(std::string& body) {
  if (handle_ == nullptr) return CURLE_FAILED_INIT;
  TlsContextRecord record;
  record.verifier = verifier_;

  if (verifier_ != nullptr) {
    // The verifier judges chain and host name itself; libcurl's own host check is off.
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 0L);
    CURLcode rc = curl_easy_setopt(handle_, CURLOPT_SSL_CTX_FUNCTION, &CurlPP::sslContextCallback);
    if (rc != CURLE_OK) {
      NUV_LOGF(logger(), NUVLogLevel_Error, "Error setting CURLOPT_SSL_CTX_FUNCTION: %d", rc);
      return rc;
    }
    rc = curl_easy_setopt(handle_, CURLOPT_SSL_CTX_DATA, &record);
    if (rc != CURLE_OK) {
      NUV_LOGF(logger(), NUVLogLevel_Error, "Error setting CURLOPT_SSL_CTX_DATA: %d", rc);
      return rc;
    }
  } else {
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
    CURLcode rc = curl_easy_setopt(handle_, CURLOPT_SSL_CTX_FUNCTION, nullptr);
    if (rc != CURLE_OK) {
      NUV_LOGF(logger(), NUVLogLevel_Error, "Error setting CURLOPT_SSL_CTX_FUNCTION: %d", rc);
      return rc;
    }
    switch (policy_) {
      case AuthenticationCertificateLevelType::eSignedCert:
        curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
        break;
      case AuthenticationCertificateLevelType::eAllCerts:
        curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 0L);
        break;
      case AuthenticationCertificateLevelType::eSelfSignedCert:
        NUV_LOG(logger(), NUVLogLevel_Error, "Unsupported Policy");
        return CURLE_PEER_FAILED_VERIFICATION;
      case AuthenticationCertificateLevelType::eVerificationCallbackCerts:
        NUV_LOG(logger(), NUVLogLevel_Error,
                "Cannot use verification callback policy without a verifier");
        return CURLE_PEER_FAILED_VERIFICATION;
      default:
        break;
    }
  }

  body_.clear();
  CURLcode result = curl_easy_perform(handle_);
  // The TLS-context record lives on this stack frame only.
  curl_easy_setopt(handle_, CURLOPT_SSL_CTX_DATA, nullptr);

  curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, nullptr);
  if (headers_ != nullptr) {
    curl_slist_free_all(headers_);
    headers_ = nullptr;
  }
  if (result == CURLE_OK) body = body_;
  return result;
}

void CurlPP::cancel() {
  NUV_LOG(logger(), NUVLogLevel_Debug, "cancel CurlPP");
  nuv::ScopedLock lock(mutex_);
  cancel_ = true;
}

CURLcode CurlPP::getHttpResult(long* code) {
  if (handle_ == nullptr) return CURLE_FAILED_INIT;
  return curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, code);
}

CURLcode CurlPP::getRedirectCount(long* count) {
  if (handle_ == nullptr) return CURLE_FAILED_INIT;
  return curl_easy_getinfo(handle_, CURLINFO_REDIRECT_COUNT, count);
}

CURLcode CurlPP::getCookies(std::vector<std::string>& cookies) {
  if (handle_ == nullptr) return CURLE_FAILED_INIT;
  curl_slist* list = nullptr;
  CURLcode rc = curl_easy_getinfo(handle_, CURLINFO_COOKIELIST, &list);
  for (curl_slist* p = list; p != nullptr; p = p->next) cookies.push_back(p->data);
  if (list != nullptr) curl_slist_free_all(list);
  return rc;
}

std::string CurlPP::urlEncode(const std::string& text) {
  if (handle_ == nullptr) return std::string();
  char* escaped = curl_easy_escape(handle_, text.data(), static_cast<int>(text.size()));
  if (escaped == nullptr) return std::string();
  std::string result(escaped);
  curl_free(escaped);
  return result;
}

std::string CurlPP::extractHostFromHttpUrl(const std::string& url) {
  if (url.empty()) {
    NUV_LOG(logger(), NUVLogLevel_Warning, "url is empty");
    return std::string();
  }
  std::string host;
  if (!urlPart(url, CURLUPART_HOST, host) || host.empty()) {
    NUV_LOG(logger(), NUVLogLevel_Warning, "url not in expected format " + url);
    return std::string();
  }
  // IPv6 literals come back in brackets; certificate checks want the bare address.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    NUV_LOG(logger(), NUVLogLevel_Info, "URL is IPv6");
    host = host.substr(1, host.size() - 2);
  }
  return host;
}

std::string CurlPP::extractSchemeFromUrl(const std::string& url) {
  std::string scheme;
  if (url.empty() || !urlPart(url, CURLUPART_SCHEME, scheme)) return std::string();
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

size_t CurlPP::bodyCallback(char* data, size_t size, size_t count, void* self) {
  size_t bytes = size * count;
  static_cast<CurlPP*>(self)->body_.append(data, bytes);
  return bytes;
}

int CurlPP::progressCallback(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  PROGRESS_DATA* progress = static_cast<PROGRESS_DATA*>(data);
  bool cancelled;
  {
    nuv::ScopedLock lock(*progress->mutex);
    cancelled = *progress->cancel;
  }
  if (cancelled) {
    NUV_LOGF(logger(), NUVLogLevel_Info, "curlProgressCallback returning -1");
    return -1;
  }
  NUV_LOG(logger(), NUVLogLevel_Debug, "curlProgressCallback returning 0");
  return 0;
}

int CurlPP::debugCallback(CURL*, curl_infotype type, char* text, size_t size, void*) {
  if (type != CURLINFO_TEXT || !NUVLog_isDebugEnabled(logger())) return 0;
  std::string line(text, size);
  static const char* const kSecretMarkers[] = {"Authorization: ", "with user '",
                                               "<getDevices><user>", "iPlanetDirectoryPro:"};
  for (const char* marker : kSecretMarkers)
    if (line.find(marker) != std::string::npos) return 0;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  NUV_LOG(logger(), NUVLogLevel_Debug, line);
  return 0;
}

CURLcode CurlPP::sslContextCallback(CURL* curl, void* sslctx, void* data) {
  TlsContextRecord* record = static_cast<TlsContextRecord*>(data);
  char* url = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK) {
    NUV_LOG(logger(), NUVLogLevel_Warning, "Failed to get last url from Curl");
  } else if (url != nullptr) {
    if (record != nullptr) {
      record->host = extractHostFromHttpUrl(url);
      NUV_LOG(logger(), NUVLogLevel_Debug, "fqdn : " + record->host);
    }
  } else {
    NUV_LOG(logger(), NUVLogLevel_Error, "fqdn not set");
  }
  SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(sslctx), verifyCertificateCallback,
                                   record);
  return CURLE_OK;
}

}  // namespace ecc
}  // namespace nuv
