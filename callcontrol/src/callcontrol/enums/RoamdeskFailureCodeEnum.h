#pragma once
// Why a Roamdesk log-in or log-out failed.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class RoamdeskFailureCodeEnum {
 public:
  enum RoamdeskFailureCode {
    eNoError = 0,
    eUnknownFailure = 1,
    eXmlParseFailure = 2,
    eCouldNotConnect = 3,
    eCredentialsRejected = 4,
    eDeviceDoesNotExist = 5,
    eProfileDoesNotExist = 6,
    eUserNotLoggedIn = 7,
    eTimeout = 8,
    eNoHttpHelperConfigured = 9,
    eNoCertificateVerifierConfigured = 10,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(RoamdeskFailureCode value);
};

}  // namespace ecc
}  // namespace nuv
