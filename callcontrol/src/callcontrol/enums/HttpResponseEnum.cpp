#include "callcontrol/src/callcontrol/enums/HttpResponseEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = HttpResponseEnum::eSuccess;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "eSuccess",
    "eCouldNotResolveHost",
    "eCouldNotResolveProxy",
    "eTimeout",
    "eFailedToConnect",
    "eNotFound",
    "eDiskFull",
    "eFailedToValidateServerCert",
    "eClientCertificateError",
    "eUnexpectedHttpResponse",
    "eAuthenticationError",
    "eHttp404Error",
    "eInternalError",
    "eCancelled",
    "eUnknownError",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == HttpResponseEnum::eUnknownError - kFirst + 1,
              "one name per value");

}  // namespace

std::string HttpResponseEnum::toString(HttpResponse value) {
  const char* name = enumName(kNames, kFirst, value);
  if (name == nullptr) return "Unknown HTTP error: " + std::to_string(static_cast<int>(value));
  return name;
}

}  // namespace ecc
}  // namespace nuv
