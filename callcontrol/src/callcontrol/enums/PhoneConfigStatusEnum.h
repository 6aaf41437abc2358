#pragma once
// Where the phone configuration in use came from.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class PhoneConfigStatusEnum {
 public:
  enum PhoneConfigStatus {
    eNoConfig = 0,
    eFetchedConfig = 1,
    eCachedConfig = 2,
    eStaleConfig = 3,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(PhoneConfigStatus value);
};

}  // namespace ecc
}  // namespace nuv
