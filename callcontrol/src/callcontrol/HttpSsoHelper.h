#pragma once
// Single sign-on: fetches a URL with the host's own credentials (Kerberos or certificate).

#include <string>

#include "callcontrol/src/callcontrol/enums/HttpSsoResponseEnum.h"

namespace nuv {
namespace ecc {

class HttpSsoHelper {
 public:
  virtual ~HttpSsoHelper() {}
  /// eSuccess when `response` was filled.
  virtual HttpSsoResponseEnum::HttpSsoResponse doSsoGet(const std::string& url,
                                                        std::string& response) = 0;
};

}  // namespace ecc
}  // namespace nuv
