#pragma once
// Why connecting or switching mode failed.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

#include "callcontrol/src/callcontrol/enums/DeviceRetrievalFailureCodeType.h"

namespace nuv {
namespace ecc {

class ConnectionFailureCodeEnum {
 public:
  enum ConnectionFailureCode {
    eNoError = 0,
    eUnknownFailure = 1,
    eInvalidState = 2,
    eUnsupportedPhoneMode = 3,
    eNoAuthServersConfigured = 4,
    eNoCredentialsConfigured = 5,
    eAuthCouldNotConnect = 6,
    eAuthCouldNotResolveHost = 7,
    eAuthCouldNotResolveProxy = 8,
    eAuthServerCertificateRejected = 9,
    eCredentialsRejected = 10,
    eAuthResponseEmpty = 11,
    eAuthResponseInvalid = 12,
    eNoTftpServersConfigured = 13,
    eNoDeviceNameConfigured = 14,
    eLineMustNotBeConfigured = 15,
    eNoLocalIpConfigured = 16,
    eTftpCouldNotConnect = 17,
    eTftpFileNotFound = 18,
    eTftpFileEmpty = 19,
    eTftpFileInvalid = 20,
    eRequireAuthenticationString = 21,
    eTrellEnrolmentFailed = 22,
    eRequireSecureCachePath = 23,
    eRequireSecurityLibrary = 24,
    eStorageError = 25,
    eSecurityLibraryError = 26,
    eTrellEnrolmentRequired = 27,
    eNoCtiServersConfigured = 28,
    eDeviceNotInService = 29,
    eDeviceAlreadyRegistered = 30,
    eRemoteDestinationMustNotBeConfigured = 31,
    eDeviceRegTimedOut = 32,
    eDeviceRegDeviceAlreadyRegistered = 33,
    eDeviceRegCouldNotConnect = 34,
    eDeviceRegNoDevicesFound = 35,
    eDeviceRegAuthenticationFailure = 36,
    eDeviceRegSelectedDeviceNotFound = 37,
    eDeviceRegSelectedLineNotFound = 38,
    eDeviceRegCouldNotOpenDevice = 39,
    eDeviceRegCouldNotOpenLine = 40,
    eNoRemoteDestinationAvailable = 41,
    eCouldNotActivateRemoteDestination = 42,
    eCouldNotResolveHost = 43,
    eUnsupportedTrellAuthMode = 44,
    eServerError = 45,
    eRequireStorageHelper = 46,
    eNoHttpHelperConfigured = 47,
    eNoCertificateVerifierConfigured = 48,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(ConnectionFailureCode value);

  /// Why a connection failed when fetching the device configuration failed with `code`, so
  /// that the page learns what the transport saw ("could not connect", "could not resolve
  /// host", ...); eUnknownFailure where no connection code says more.
  static ConnectionFailureCode fromDeviceRetrievalFailure(
      DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode code);
};

}  // namespace ecc
}  // namespace nuv
