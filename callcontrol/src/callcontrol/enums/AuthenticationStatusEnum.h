#pragma once
// How far the authentication of the user has come.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class AuthenticationStatusEnum {
 public:
  enum AuthenticationStatus {
    eNotAuthenticated = 0,
    eInProgress = 1,
    eAuthenticated = 2,
    eFailed = 3,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(AuthenticationStatus value);
};

}  // namespace ecc
}  // namespace nuv
