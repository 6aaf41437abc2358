#pragma once
// Whether a phone is in service.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class ServiceStateType {
 public:
  enum ServiceState {
    eUnknown = 0,
    eInService = 1,
    eOutOfService = 2,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(ServiceState value);
};

}  // namespace ecc
}  // namespace nuv
