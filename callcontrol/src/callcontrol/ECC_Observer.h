#pragma once
// Told when authentication progresses and when the connected mode, device or line changes.

#include <memory>
#include <string>

#include "callcontrol/src/callcontrol/enums/AuthenticationStatusEnum.h"
#include "callcontrol/src/callcontrol/enums/CallControlModeEnum.h"

namespace nuv {
namespace ecc {

class RemoteDestination;

class ECC_Observer {
 public:
  virtual ~ECC_Observer() {}
  virtual void onAuthenticationStatusChange(AuthenticationStatusEnum::AuthenticationStatus status) = 0;
  virtual void onCallControlModeChange(CallControlModeEnum::CallControlMode mode,
                                       const std::string& deviceName, const std::string& lineDN,
                                       std::shared_ptr<RemoteDestination> destination) = 0;
};

}  // namespace ecc
}  // namespace nuv
