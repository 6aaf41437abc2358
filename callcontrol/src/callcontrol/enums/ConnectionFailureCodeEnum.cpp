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

ConnectionFailureCodeEnum::ConnectionFailureCode ConnectionFailureCodeEnum::fromDeviceRetrievalFailure(
    DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode code) {
  typedef DeviceRetrievalFailureCodeType D;
  switch (code) {
    case D::eNoServersConfigured: return eNoTftpServersConfigured;
    case D::eCouldNotConnect: return eTftpCouldNotConnect;
    case D::eFileNotFound: return eTftpFileNotFound;
    case D::eFileEmpty: return eTftpFileEmpty;
    case D::eFileInvalid: return eTftpFileInvalid;
    case D::eRequireAuthenticationString: return eRequireAuthenticationString;
    case D::eTrellEnrolmentFailed: return eTrellEnrolmentFailed;
    case D::eRequireSecureCachePath: return eRequireSecureCachePath;
    case D::eRequireSecurityLibrary: return eRequireSecurityLibrary;
    case D::eStorageError: return eStorageError;
    case D::eSecurityLibraryError: return eSecurityLibraryError;
    case D::eTrellEnrolmentRequired: return eTrellEnrolmentRequired;
    case D::eCouldNotResolveHost: return eCouldNotResolveHost;
    case D::eUnsupportedTrellAuthMode: return eUnsupportedTrellAuthMode;
    case D::eRequireStorageHelper: return eRequireStorageHelper;
    case D::eNoHttpHelperConfigured: return eNoHttpHelperConfigured;
    case D::eNoCertificateVerifierConfigured: return eNoCertificateVerifierConfigured;
    case D::eCancelled: return eTftpCouldNotConnect;
    default: return eUnknownFailure;
  }
}

}  // namespace ecc
}  // namespace nuv
