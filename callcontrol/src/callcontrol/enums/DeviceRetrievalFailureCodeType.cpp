#include "callcontrol/src/callcontrol/enums/DeviceRetrievalFailureCodeType.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = DeviceRetrievalFailureCodeType::eNoError;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "eNoError",
    "eNoServersConfigured",
    "eNoDeviceNameConfigured",
    "eCouldNotConnect",
    "eFileNotFound",
    "eFileEmpty",
    "eFileInvalid",
    "eRequireAuthenticationString",
    "eTrellEnrolmentFailed",
    "eRequireSecureCachePath",
    "eRequireSecurityLibrary",
    "eStorageError",
    "eSecurityLibraryError",
    "eTrellEnrolmentRequired",
    "eCouldNotResolveHost",
    "eUnsupportedTrellAuthMode",
    "eServerError",
    "eRequireStorageHelper",
    "eDecryptConfigFileFailed",
    "eUnknownFailure",
    "eNoHttpHelperConfigured",
    "eNoCertificateVerifierConfigured",
    "eCancelled",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == DeviceRetrievalFailureCodeType::eCancelled - kFirst + 1,
              "one name per value");

}  // namespace

std::string DeviceRetrievalFailureCodeType::toString(DeviceRetrievalFailureCode value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
