#pragma once
// Which server certificates a device-list retrieval accepts. The clients only name it in
// their log line; the HTTP helper the manager configured applies the policy.

#include <string>

namespace nuv {
namespace ecc {

class DeviceRetrieveCertLevelType {
 public:
  enum DeviceRetrieveCertLevel {
    SIGNED_CERT = 0,
    SELF_SIGNED_CERT = 1,
    ALL_CERTS = 2,
    VERIFICATION_CALLBACK_CERTS = 3,
  };

  /// The value's name; for another value, logs an error and gives "ALL_CERTS".
  static std::string toString(DeviceRetrieveCertLevel value);
};

}  // namespace ecc
}  // namespace nuv
