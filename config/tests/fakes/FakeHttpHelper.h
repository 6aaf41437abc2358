#pragma once
// A scripted HTTP helper: each URL answers from its own queue of replies (the last one
// repeats); a URL without replies fails to connect. Every request is recorded.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "callcontrol/src/common/HttpHelper.h"

namespace nuv {
namespace ecc {

class FakeHttpHelper : public HttpHelper {
 public:
  struct Reply {
    HttpResponseEnum::HttpResponse result = HttpResponseEnum::eSuccess;
    long status = 200;
    std::string body;
    long redirects = 0;
  };
  struct Request {
    std::string method;
    std::string url;
    Headers headers;
    std::string user;
    std::string password;
    std::string body;
  };

  static Reply ok(const std::string& body) { return Reply{HttpResponseEnum::eSuccess, 200, body, 0}; }
  static Reply status(long code, const std::string& body = "") {
    return Reply{HttpResponseEnum::eSuccess, code, body, 0};
  }
  static Reply failure(HttpResponseEnum::HttpResponse result) { return Reply{result, 0, "", 0}; }

  void reply(const std::string& url, const Reply& r) { replies_[url].push_back(r); }

  HttpResponseEnum::HttpResponse doGet(const std::string& url, const Headers& headers,
                                       const std::string& user, const std::string& password,
                                       std::string& body, long& httpCode,
                                       long& redirectCount) override {
    requests.push_back(Request{"GET", url, headers, user, password, ""});
    return answer(url, body, httpCode, &redirectCount);
  }

  HttpResponseEnum::HttpResponse doPost(const std::string& url, const Headers& headers,
                                        const std::string& user, const std::string& password,
                                        const std::string& postBody, std::string& body,
                                        long& httpCode) override {
    requests.push_back(Request{"POST", url, headers, user, password, postBody});
    return answer(url, body, httpCode, nullptr);
  }

  std::vector<std::string> urls() const {
    std::vector<std::string> out;
    for (const auto& r : requests) out.push_back(r.url);
    return out;
  }

  std::vector<Request> requests;

 private:
  HttpResponseEnum::HttpResponse answer(const std::string& url, std::string& body, long& httpCode,
                                        long* redirectCount) {
    body.clear();
    httpCode = 0;
    if (redirectCount) *redirectCount = 0;
    auto it = replies_.find(url);
    if (it == replies_.end() || it->second.empty()) return HttpResponseEnum::eFailedToConnect;
    Reply r = it->second.front();
    if (it->second.size() > 1) it->second.pop_front();
    if (r.result != HttpResponseEnum::eSuccess) return r.result;
    body = r.body;
    httpCode = r.status;
    if (redirectCount) *redirectCount = r.redirects;
    return r.result;
  }

  std::map<std::string, std::deque<Reply>> replies_;
};

}  // namespace ecc
}  // namespace nuv
