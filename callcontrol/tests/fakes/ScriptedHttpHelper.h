/*
 * Replaces the network for code that gets its HTTP client from HttpHelperFactory. install() sets a
 * maker that builds a ScriptedHttpHelper over a shared HttpScript, and the helper forwards its
 * requests, settings and cancellations there. perform() records a request, picks a reply, waits if
 * the reply says so and fills the caller's outputs. One mutex guards the script's state, and one
 * condition variable wakes both a held request and a test waiting to see it in progress. Replies
 * must be queued before the request runs, because perform() looks them up only once, at its start.
 */
#pragma once
// A scripted HTTP client for the call-control manager's tests. The script (shared by the test
// and the helper the manager owns) answers each URL from its own queue of replies, the last
// one repeating; a URL without replies fails to connect. A reply may take time, or hold until
// the request is cancelled, and cancelOutstandingRequests() ends the requests in progress
// with eCancelled, as the libcurl client does. Every request, policy and verifier is recorded.
// Thread-safe.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "callcontrol/src/common/HttpHelperFactory.h"
#include "callcontrol/src/common/ManagedHttpHelper.h"

namespace fakes {

using nuv::ecc::AuthenticationCertificateLevelType;
using nuv::ecc::CertificateVerifier;
using nuv::ecc::HttpResponseEnum;

class HttpScript {
 public:
  // `result` is the outcome of the transport and `status` the HTTP code, so a 401 still has result
  // eSuccess. perform() hands out body, status and redirects only when result is eSuccess.
  struct Reply {
    HttpResponseEnum::HttpResponse result = HttpResponseEnum::eSuccess;
    long status = 200;
    std::string body;
    long redirects = 0;           // redirects followed before the answer (GET)
    int delayMs = 0;              // answered after this long, unless cancelled first
    // Takes precedence over delayMs. The other fields are then ignored, because the wait can end
    // only in eCancelled.
    bool untilCancelled = false;  // answered only by a cancellation
  };
  struct Request {
    std::string method;
    std::string url;
    std::string user;
    std::string password;
    std::string body;
    std::thread::id thread = std::this_thread::get_id();
  };

  static Reply ok(const std::string& body) {
    Reply r;
    r.body = body;
    return r;
  }
  static Reply status(long code, const std::string& body = "") {
    Reply r;
    r.status = code;
    r.body = body;
    return r;
  }
  static Reply failure(HttpResponseEnum::HttpResponse result) {
    Reply r;
    r.result = result;
    r.status = 0;
    return r;
  }
  static Reply untilCancelled() {
    Reply r;
    r.untilCancelled = true;
    return r;
  }
  static Reply delayed(int ms, const std::string& body) {
    Reply r = ok(body);
    r.delayMs = ms;
    return r;
  }

  // Appends, so an earlier reply is still served first: with 401 queued and then 200, the first
  // request gets 401 and all later ones 200. To replace a repeating reply at once, call clear()
  // before this.
  void reply(const std::string& url, const Reply& r) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_[url].push_back(r);
  }
  /// Forgets the replies of `url`.
  void clear(const std::string& url) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_.erase(url);
  }

  std::vector<Request> requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  std::vector<std::string> urls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const auto& r : requests_) out.push_back(r.url);
    return out;
  }
  size_t count(const std::string& url) const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const auto& r : requests_) n += r.url == url ? 1 : 0;
    return n;
  }
  void clearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
  }
  /// Waits until a request for `url` is in progress.
  bool waitForRequestInProgress(const std::string& url, int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Sees only held or delayed replies. For an immediate one perform() adds and removes the entry
    // without releasing the mutex, so this would wait out its time and return false.
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
      for (const auto& entry : inProgress_)
        if (entry.second == url) return true;
      return false;
    });
  }

  int cancelCalls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cancelCalls_;
  }
  AuthenticationCertificateLevelType::AuthenticationCertificateLevel policy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return policy_;
  }
  CertificateVerifier* verifier() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return verifier_;
  }
  /// How many helpers over this script exist (the manager's is deleted at teardown).
  int helpersAlive() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return helpersAlive_;
  }

  // Called by the helper.
  HttpResponseEnum::HttpResponse perform(const Request& request, std::string& body, long& status,
                                         long* redirects = nullptr) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Recorded before the look-up, so requests(), urls() and count() include requests to URLs that
    // have no reply.
    requests_.push_back(request);
    body.clear();
    status = 0;
    auto it = replies_.find(request.url);
    if (it == replies_.end() || it->second.empty()) return HttpResponseEnum::eFailedToConnect;
    // A copy, because pop_front() destroys the original and clear() may erase the whole queue
    // while this request waits with the mutex released.
    const Reply r = it->second.front();
    if (it->second.size() > 1) it->second.pop_front();
    // The id tells apart requests for the same URL, so a cancellation ends those in progress and
    // leaves later ones alone.
    const int id = ++nextId_;
    inProgress_[id] = request.url;
    changed_.notify_all();
    bool cancelled = false;
    if (r.untilCancelled) {
      changed_.wait(lock, [&] { return cancelled_.count(id) != 0; });
      cancelled = true;
    } else if (r.delayMs > 0) {
      // wait_for returns the predicate's value, so false means the delay ran out and the scripted
      // answer goes out.
      cancelled = changed_.wait_for(lock, std::chrono::milliseconds(r.delayMs),
                                    [&] { return cancelled_.count(id) != 0; });
    }
    inProgress_.erase(id);
    cancelled_.erase(id);
    changed_.notify_all();
    if (cancelled) return HttpResponseEnum::eCancelled;
    if (r.result != HttpResponseEnum::eSuccess) return r.result;
    body = r.body;
    status = r.status;
    if (redirects != nullptr) *redirects = r.redirects;
    return r.result;
  }
  void cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++cancelCalls_;
    // Marks only what is in progress now; a request that starts later is not affected. perform()
    // tests for the key, not the bool.
    for (const auto& entry : inProgress_) cancelled_[entry.first] = true;
    changed_.notify_all();
  }
  void setPolicy(AuthenticationCertificateLevelType::AuthenticationCertificateLevel level) {
    std::lock_guard<std::mutex> lock(mutex_);
    policy_ = level;
  }
  void setVerifier(CertificateVerifier* verifier) {
    std::lock_guard<std::mutex> lock(mutex_);
    verifier_ = verifier;
  }
  void helperMade(int delta) {
    std::lock_guard<std::mutex> lock(mutex_);
    helpersAlive_ += delta;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::deque<Reply>> replies_;
  std::vector<Request> requests_;
  std::map<int, std::string> inProgress_;
  std::map<int, bool> cancelled_;
  int nextId_ = 0;
  int cancelCalls_ = 0;
  int helpersAlive_ = 0;
  AuthenticationCertificateLevelType::AuthenticationCertificateLevel policy_ =
      AuthenticationCertificateLevelType::eSignedCert;
  CertificateVerifier* verifier_ = nullptr;
};

class ScriptedHttpHelper : public nuv::ecc::ManagedHttpHelper {
 public:
  explicit ScriptedHttpHelper(std::shared_ptr<HttpScript> script) : script_(std::move(script)) {
    script_->helperMade(1);
  }
  ~ScriptedHttpHelper() override { script_->helperMade(-1); }

  HttpResponseEnum::HttpResponse doGet(const std::string& url, const Headers&, const std::string& user,
                                       const std::string& password, std::string& body, long& httpCode,
                                       long& redirectCount) override {
    // perform() writes the count only for a completed answer, so it is zeroed here for the failing
    // and cancelled paths.
    redirectCount = 0;
    return script_->perform(HttpScript::Request{"GET", url, user, password, "", std::this_thread::get_id()}, body,
                            httpCode, &redirectCount);
  }
  HttpResponseEnum::HttpResponse doPost(const std::string& url, const Headers&, const std::string& user,
                                        const std::string& password, const std::string& postBody,
                                        std::string& body, long& httpCode) override {
    // No redirect count is passed, so a reply's `redirects` has no effect on a POST.
    return script_->perform(
        HttpScript::Request{"POST", url, user, password, postBody, std::this_thread::get_id()}, body, httpCode);
  }
  void setAuthenticationPolicy(AuthenticationCertificateLevelType::AuthenticationCertificateLevel level) override {
    script_->setPolicy(level);
  }
  void setCertificateVerifier(CertificateVerifier* verifier) override { script_->setVerifier(verifier); }
  void cancelOutstandingRequests() override { script_->cancel(); }

  /// Makes every later manager's HTTP client a helper over `script`.
  static void install(const std::shared_ptr<HttpScript>& script) {
    // The lambda holds its own shared pointer, so the script lives as long as the maker does, even
    // if the test lets go of it.
    nuv::ecc::HttpHelperFactory::setMaker([script]() {
      return std::unique_ptr<nuv::ecc::ManagedHttpHelper>(new ScriptedHttpHelper(script));
    });
  }

 private:
  std::shared_ptr<HttpScript> script_;
};

}  // namespace fakes
