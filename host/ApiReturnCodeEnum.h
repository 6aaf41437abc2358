#pragma once
// Result codes of call-control wrapper operations and of error replies to the browser. An
// error reply carries the code's name (toString) in its "error" member.

#include <string>

namespace rivez {

class ApiReturnCodeEnum {
 public:
  enum ApiReturnCode {
    eNoError = 0,
    eInvalidCallId = 1,
    eCallNotFound = 2,
    eCreateCallFailed = 3,
    eNoActiveDevice = 4,
    eTftpNotConfigured = 5,
    eCallOperationFailed = 6,
    eLoggedInLock = 7,
    eLogoutFailed = 8,
    ePlorixNotConfigured = 9,
    eWindowAlreadyExists = 10,
    eInvalidState = 11,
    eCtiNotConfigured = 12,
    eNoPhoneMode = 13,
    eNoWindowExists = 14,
    eInvalidArgument = 15,        // a request argument is missing or malformed
    eOperationNotSupported = 16,
    eCapabilityMissing = 17,
    eNotUserAuthorized = 18,      // client rejected, or request needs an authorised client
    eSyntaxError = 19,            // inbound message failed to parse or validate
    eCount
  };

  /// The code's name; the empty text for a value outside the table.
  static std::string toString(int code);
};

}  // namespace rivez
