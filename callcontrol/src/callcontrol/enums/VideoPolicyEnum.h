#pragma once
// Whether video follows the phone configuration or is disabled.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class VideoPolicyEnum {
 public:
  enum VideoPolicy {
    usePhoneConfigSetting = 0,
    disabled = 1,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(VideoPolicy value);
};

}  // namespace ecc
}  // namespace nuv
