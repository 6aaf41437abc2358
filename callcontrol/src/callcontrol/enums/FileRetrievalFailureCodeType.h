#pragma once
// Why fetching a file (configuration, dial rules) failed.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class FileRetrievalFailureCodeType {
 public:
  enum FileRetrievalFailureCode {
    eNoError = 0,
    eUnknownFailure = 1,
    eCouldNotResolveHost = 2,
    eFileNotFound = 3,
    eRequiresUserAuthentication = 4,
    eServerError = 5,
    eStorageError = 6,
    eTimedOut = 7,
    eNoHttpHelperConfigured = 8,
    eNoCertificateVerifierConfigured = 9,
    eCancelled = 10,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(FileRetrievalFailureCode value);
};

}  // namespace ecc
}  // namespace nuv
