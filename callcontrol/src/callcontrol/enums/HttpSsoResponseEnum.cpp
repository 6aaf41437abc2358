#include "callcontrol/src/callcontrol/enums/HttpSsoResponseEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = HttpSsoResponseEnum::eSuccess;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "eSuccess",
    "eUrlNotSetError",
    "eFailedToResolveHost",
    "eFailedToConnect",
    "eFailedToValidateServerCert",
    "eClientCertificateError",
    "eUnexpectedHttpResponse",
    "eAuthenticationError",
    "eHttp404Error",
    "eInternalError",
    "eUnknownError",
    "eFailedToResolveInitialHost",
    "eFailedToConnectToInitialHost",
    "eFailedToValidateServerCertOfInitialHost",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == HttpSsoResponseEnum::eFailedToValidateServerCertOfInitialHost - kFirst + 1,
              "one name per value");

}  // namespace

std::string HttpSsoResponseEnum::toString(HttpSsoResponse value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
