#pragma once
// Why fetching a device configuration failed.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class DeviceRetrievalFailureCodeType {
 public:
  enum DeviceRetrievalFailureCode {
    eNoError = 0,
    eNoServersConfigured = 1,
    eNoDeviceNameConfigured = 2,
    eCouldNotConnect = 3,
    eFileNotFound = 4,
    eFileEmpty = 5,
    eFileInvalid = 6,
    eRequireAuthenticationString = 7,
    eTrellEnrolmentFailed = 8,
    eRequireSecureCachePath = 9,
    eRequireSecurityLibrary = 10,
    eStorageError = 11,
    eSecurityLibraryError = 12,
    eTrellEnrolmentRequired = 13,
    eCouldNotResolveHost = 14,
    eUnsupportedTrellAuthMode = 15,
    eServerError = 16,
    eRequireStorageHelper = 17,
    eDecryptConfigFileFailed = 18,
    eUnknownFailure = 19,
    eNoHttpHelperConfigured = 20,
    eNoCertificateVerifierConfigured = 21,
    eCancelled = 22,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(DeviceRetrievalFailureCode value);
};

}  // namespace ecc
}  // namespace nuv
