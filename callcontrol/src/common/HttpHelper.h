#pragma once
// The one HTTP, HTTPS and TFTP client interface of call control.
//
// doGet / doPost block the caller until the transfer ends. The HTTP status does not enter
// the result: a completed transfer is eSuccess with the status in httpCode, and callers
// judge 401, 404 or 503 themselves. Basic credentials go only over https:// (never in the
// clear); headers apply to the one request.

#include <string>
#include <utility>
#include <vector>

#include "callcontrol/src/callcontrol/enums/AuthenticationCertificateLevelType.h"
#include "callcontrol/src/callcontrol/enums/HttpResponseEnum.h"

namespace nuv {
namespace ecc {

class HttpHelper {
 public:
  typedef std::vector<std::pair<std::string, std::string> > Headers;

  virtual ~HttpHelper() {}

  /// One GET (or TFTP read). On eSuccess, `body` holds the response, `httpCode` the status
  /// and `redirectCount` the redirects followed; otherwise body is empty and both are 0.
  virtual HttpResponseEnum::HttpResponse doGet(const std::string& url, const Headers& headers,
                                               const std::string& user,
                                               const std::string& password, std::string& body,
                                               long& httpCode, long& redirectCount) = 0;

  /// One POST of `postBody`; results as doGet without the redirect count.
  virtual HttpResponseEnum::HttpResponse doPost(const std::string& url, const Headers& headers,
                                                const std::string& user,
                                                const std::string& password,
                                                const std::string& postBody, std::string& body,
                                                long& httpCode) = 0;
};

}  // namespace ecc
}  // namespace nuv
