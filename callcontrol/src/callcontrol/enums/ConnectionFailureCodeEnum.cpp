#include "callcontrol/src/callcontrol/enums/ConnectionFailureCodeEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = ConnectionFailureCodeEnum::eNoError;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "eNoError",
    "eUnknownFailure",
    "eInvalidState",
    "eUnsupportedPhoneMode",
    "eNoAuthServersConfigured",
    "eNoCredentialsConfigured",
    "eAuthCouldNotConnect",
    "eAuthCouldNotResolveHost",
    "eAuthCouldNotResolveProxy",
    "eAuthServerCertificateRejected",
    "eCredentialsRejected",
    "eAuthResponseEmpty",
    "eAuthResponseInvalid",
    "eNoTftpServersConfigured",
    "eNoDeviceNameConfigured",
    "eLineMustNotBeConfigured",
    "eNoLocalIpConfigured",
    "eTftpCouldNotConnect",
    "eTftpFileNotFound",
    "eTftpFileEmpty",
    "eTftpFileInvalid",
    "eRequireAuthenticationString",
    "eTrellEnrolmentFailed",
    "eRequireSecureCachePath",
    "eRequireSecurityLibrary",
    "eStorageError",
    "eSecurityLibraryError",
    "eTrellEnrolmentRequired",
    "eNoCtiServersConfigured",
    "eDeviceNotInService",
    "eDeviceAlreadyRegistered",
    "eRemoteDestinationMustNotBeConfigured",
    "eDeviceRegTimedOut",
    "eDeviceRegDeviceAlreadyRegistered",
    "eDeviceRegCouldNotConnect",
    "eDeviceRegNoDevicesFound",
    "eDeviceRegAuthenticationFailure",
    "eDeviceRegSelectedDeviceNotFound",
    "eDeviceRegSelectedLineNotFound",
    "eDeviceRegCouldNotOpenDevice",
    "eDeviceRegCouldNotOpenLine",
    "eNoRemoteDestinationAvailable",
    "eCouldNotActivateRemoteDestination",
    "eCouldNotResolveHost",
    "eUnsupportedTrellAuthMode",
    "eServerError",
    "eRequireStorageHelper",
    "eNoHttpHelperConfigured",
    "eNoCertificateVerifierConfigured",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == ConnectionFailureCodeEnum::eNoCertificateVerifierConfigured - kFirst + 1,
              "one name per value");

}  // namespace

std::string ConnectionFailureCodeEnum::toString(ConnectionFailureCode value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
