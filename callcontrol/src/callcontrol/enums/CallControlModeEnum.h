#pragma once
// The mode call control runs in; eNoMode (-1) when not connected.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class CallControlModeEnum {
 public:
  enum CallControlMode {
    eNoMode = -1,
    eSoftPhone = 0,
    eDeskPhone = 1,
    eZarvo = 2,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(CallControlMode value);
};

}  // namespace ecc
}  // namespace nuv
