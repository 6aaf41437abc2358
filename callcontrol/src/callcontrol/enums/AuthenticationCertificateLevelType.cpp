#include "callcontrol/src/callcontrol/enums/AuthenticationCertificateLevelType.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = AuthenticationCertificateLevelType::eSignedCert;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "eSignedCert",
    "eSelfSignedCert",
    "eAllCerts",
    "eVerificationCallbackCerts",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == AuthenticationCertificateLevelType::eVerificationCallbackCerts - kFirst + 1,
              "one name per value");

}  // namespace

std::string AuthenticationCertificateLevelType::toString(AuthenticationCertificateLevel value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
