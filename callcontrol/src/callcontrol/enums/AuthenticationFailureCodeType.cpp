#include "callcontrol/src/callcontrol/enums/AuthenticationFailureCodeType.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = AuthenticationFailureCodeType::eNoError;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "eNoError",
    "eNoServersConfigured",
    "eNoCredentialsConfigured",
    "eCouldNotConnect",
    "eServerCertificateRejected",
    "eCredentialsRejected",
    "eResponseEmpty",
    "eResponseInvalid",
    "eCouldNotResolveHost",
    "eCouldNotResolveProxy",
    "eUnexpectedRedirect",
    "eNoHttpHelperConfigured",
    "eNoCertificateVerifierConfigured",
    "eCertificateValidationError",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == AuthenticationFailureCodeType::eCertificateValidationError - kFirst + 1,
              "one name per value");

}  // namespace

std::string AuthenticationFailureCodeType::toString(AuthenticationFailureCode value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
