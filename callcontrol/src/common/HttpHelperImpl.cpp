/*
 * Runs blocking GET and POST calls through libcurl, one at a time. Both public calls meet in
 * perform, which claims the single slot current_ and fills a fresh CurlPP from the stored settings
 * under mutex_, then releases the mutex and hands the transfer to the pool thread. The mutex is
 * free during the transfer, so other threads can cancel it or change settings for the next one.
 * Once the task has ended, perform copies its outcome, frees the slot and wakes a destructor that
 * may be waiting, and the curl code is translated into the response enum.
 */
#include "callcontrol/src/common/HttpHelperImpl.h"

#include "platform/base/ScopedLock.h"
#include "platform/base/Task.h"
#include "platform/logging/NUVLog.h"

namespace nuv {
namespace ecc {

namespace {

NUVLoggerHandle logger() { return NUVLogger_getLogger("nuv.ecc"); }

// Runs one request on the pool thread and keeps its outcome for the waiting caller.
class PerformRequestTask : public nuv::Task {
 public:
  explicit PerformRequestTask(std::shared_ptr<CurlPP> request) : request_(std::move(request)) {}
  void execute() override { result_ = request_->performRequest(body_); }
  int result() const { return result_; }
  const std::string& body() const { return body_; }

 private:
  // Shared with perform, so the request outlives the destructor's reset of current_ while the
  // transfer is still ending.
  std::shared_ptr<CurlPP> request_;
  // Stands if execute never ran; httpResponseFromCurlResult has no case for it, so it would come
  // out as eUnknownError.
  int result_ = CURLE_FAILED_INIT;
  std::string body_;
};

}  // namespace

HttpHelperImpl::HttpHelperImpl() : pool_(new nuv::ThreadPool(1, 1, 60, "HttpHelper")) {}

// Cancelling comes before the wait, which could otherwise last as long as the request's time-out.
// The wait gives up mutex_ meanwhile, so perform can take it to lower activeCalls_.
HttpHelperImpl::~HttpHelperImpl() {
  {
    nuv::ScopedLock lock(mutex_);
    if (current_) {
      NUV_LOG(logger(), NUVLogLevel_Debug, "cancel pending request");
      current_->cancel();
      current_.reset();
    }
    // A caller still waiting for its transfer would otherwise wake up inside a destroyed
    // helper; the cancelled transfer ends at libcurl's next progress report.
    while (activeCalls_ > 0) callsDone_.wait(mutex_);
  }
  pool_.reset();
}

void HttpHelperImpl::setAuthenticationPolicy(
    AuthenticationCertificateLevelType::AuthenticationCertificateLevel policy) {
  nuv::ScopedLock lock(mutex_);
  policy_ = policy;
}

void HttpHelperImpl::setCertificateVerifier(CertificateVerifier* verifier) {
  nuv::ScopedLock lock(mutex_);
  // Only the pointer is kept, so the verifier must outlive the requests that are given it.
  verifier_ = verifier;
}

void HttpHelperImpl::setCaBundle(const std::string& pemFile) {
  nuv::ScopedLock lock(mutex_);
  caBundle_ = pemFile;
}

void HttpHelperImpl::setTimeouts(long connectMs, long requestMs) {
  nuv::ScopedLock lock(mutex_);
  connectTimeoutMs_ = connectMs;
  requestTimeoutMs_ = requestMs;
}

void HttpHelperImpl::cancelOutstandingRequests() {
  nuv::ScopedLock lock(mutex_);
  // current_ stays set, so new requests are refused until the cancelled call has left perform.
  if (current_) current_->cancel();
}

HttpResponseEnum::HttpResponse HttpHelperImpl::httpResponseFromCurlResult(CURLcode result) {
  switch (result) {
    case CURLE_OK: return HttpResponseEnum::eSuccess;
    case CURLE_COULDNT_RESOLVE_PROXY: return HttpResponseEnum::eCouldNotResolveProxy;
    case CURLE_COULDNT_RESOLVE_HOST: return HttpResponseEnum::eCouldNotResolveHost;
    case CURLE_COULDNT_CONNECT: return HttpResponseEnum::eFailedToConnect;
    case CURLE_OPERATION_TIMEDOUT: return HttpResponseEnum::eTimeout;
    case CURLE_ABORTED_BY_CALLBACK: return HttpResponseEnum::eCancelled;
    case CURLE_PEER_FAILED_VERIFICATION:  // 60 is the same code in current libcurl
      return HttpResponseEnum::eFailedToValidateServerCert;
    case CURLE_LOGIN_DENIED: return HttpResponseEnum::eAuthenticationError;
    case CURLE_TFTP_NOTFOUND: return HttpResponseEnum::eNotFound;
    case CURLE_REMOTE_DISK_FULL: return HttpResponseEnum::eDiskFull;
    default:
      // 51 was "peer certificate not verified" in older libcurl; 60 is its current value.
      if (result == 51 || result == 60) return HttpResponseEnum::eFailedToValidateServerCert;
      // Codes without a case end here, for example CURLE_TOO_MANY_REDIRECTS once the redirect
      // limit set in perform is exceeded.
      return HttpResponseEnum::eUnknownError;
  }
}

HttpResponseEnum::HttpResponse HttpHelperImpl::doGet(const std::string& url,
                                                     const Headers& headers,
                                                     const std::string& user,
                                                     const std::string& password,
                                                     std::string& body, long& httpCode,
                                                     long& redirectCount) {
  return perform(Method::Get, url, headers, user, password, nullptr, body, httpCode,
                 &redirectCount);
}

HttpResponseEnum::HttpResponse HttpHelperImpl::doPost(const std::string& url,
                                                      const Headers& headers,
                                                      const std::string& user,
                                                      const std::string& password,
                                                      const std::string& postBody,
                                                      std::string& body, long& httpCode) {
  return perform(Method::Post, url, headers, user, password, &postBody, body, httpCode, nullptr);
}

HttpResponseEnum::HttpResponse HttpHelperImpl::perform(Method method, const std::string& url,
                                                       const Headers& headers,
                                                       const std::string& user,
                                                       const std::string& password,
                                                       const std::string* postBody,
                                                       std::string& body, long& httpCode,
                                                       long* redirectCount) {
  const char* name = method == Method::Get ? "doGet" : "doPost";
  std::shared_ptr<CurlPP> request;
  {
    nuv::ScopedLock lock(mutex_);
    // The slot is tested and claimed under one lock, so two callers cannot both find it free. The
    // loser gets eCancelled, the same value as a request that was stopped, and its output
    // arguments stay untouched.
    if (current_) {
      NUV_LOG(logger(), NUVLogLevel_Warning,
              std::string("cannot ") + name + " while pending request to " + url);
      return HttpResponseEnum::eCancelled;
    }
    request = std::make_shared<CurlPP>();
    current_ = request;
    // Raised together with the claim; both exits below lower it and broadcast, or the destructor
    // would wait forever.
    ++activeCalls_;
    request->setOption(CURLOPT_URL, url);
    request->setOption(CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs_);
    // libcurl counts connecting within this limit: with the defaults, a connection made after
    // 9,000 ms leaves 11,000 ms for the rest.
    request->setOption(CURLOPT_TIMEOUT_MS, requestTimeoutMs_);
    request->setOption(CURLOPT_NOSIGNAL, 1);
    request->setOption(CURLOPT_FOLLOWLOCATION, 1);
    request->setOption(CURLOPT_MAXREDIRS, CurlPP::kMaxRedirects);
    // Plain RFC 1350 reads: libcurl refuses the transfer size 0 that a server announces for an
    // empty file, which would turn "empty" into an unknown error.
    if (CurlPP::extractSchemeFromUrl(url) == "tftp") request->setOption(CURLOPT_TFTP_NO_OPTIONS, 1L);
    if (method == Method::Post) {
      request->setOption(CURLOPT_HEADER, 0);
      request->setOption(CURLOPT_VERBOSE, 1);
    }
    // Both parts are needed: a user name with an empty password sends no credentials and logs no
    // warning.
    if (!user.empty() && !password.empty()) {
      if (CurlPP::extractSchemeFromUrl(url) == "https") {
        request->setOption(CURLOPT_USERPWD, user + ":" + password);
        request->setOption(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
      } else {
        // Basic credentials over a plain connection would be readable by anyone on the path.
        NUV_LOG(logger(), NUVLogLevel_Warning,
                "Not sending credentials over an unencrypted connection to " + url);
      }
    }
    request->setAuthenticationPolicy(policy_);
    request->setCertificateVerifier(verifier_);
    if (!caBundle_.empty()) request->setOption(CURLOPT_CAINFO, caBundle_);
    for (const auto& header : headers)
      if (!header.first.empty()) request->setHTTPHeader(header);
    // An empty body is refused by setOption and the request goes out without one.
    if (postBody != nullptr) request->setOption(CURLOPT_COPYPOSTFIELDS, *postBody);
  }

  NUV_LOG(logger(), NUVLogLevel_Debug, std::string(name) + "(" + url + ")");
  // Set before the transfer, so a failed one reports status 0 and no redirects rather than values
  // from an earlier call.
  httpCode = 0;
  if (redirectCount != nullptr) *redirectCount = 0;

  auto task = std::make_shared<PerformRequestTask>(request);
  // The outcome is read right after this call, so it must not return true before the task has run.
  if (!pool_->enqueue(task, true, false)) {
    nuv::ScopedLock lock(mutex_);
    if (current_ == request) current_.reset();
    --activeCalls_;
    callsDone_.broadcast();
    return HttpResponseEnum::eCancelled;
  }

  body = task->body();
  int result = task->result();
  if (result == CURLE_OK) {
    // Replaces the transfer's result, so a status that cannot be read fails the whole call
    // although the body has already been copied.
    result = request->getHttpResult(&httpCode);
    if (redirectCount != nullptr) request->getRedirectCount(redirectCount);
  }
  {
    nuv::ScopedLock lock(mutex_);
    // The destructor may have cleared current_ already, so the slot is given up only while it
    // still holds this request.
    if (current_ == request) current_.reset();
    --activeCalls_;
    callsDone_.broadcast();
  }
  return httpResponseFromCurlResult(static_cast<CURLcode>(result));
}

}  // namespace ecc
}  // namespace nuv
