#pragma once
// Connection status, connection failures and authentication status as bare-string events, and
// mode changes as "callcontrolmodechange" ({"phoneMode", "deviceName", "lineDN"}).
// Registered with the wrapper by the event manager; callbacks arrive on the wrapper's threads.

#include <memory>
#include <string>

#include "host/ManagedEventObserverBase.h"
#include "host/callcontrol/WrapperObservers.h"

namespace rivez {

class CCWConnectionObserverImpl : public ConnectionObserver, public ManagedEventObserverBase {
 public:
  void onConnectionStatusChange(const std::string& status) override;
  void onConnectionFailure(const std::string& code) override;
  void onAuthenticationStatusChange(const std::string& status) override;
  void onCallControlModeChange(nuv::ecc::CallControlModeEnum::CallControlMode mode,
                               const std::string& deviceName, const std::string& lineDN) override;
  ~CCWConnectionObserverImpl() override = default;
  void registerSelf() override;
  void unregisterSelf() override;
};

}  // namespace rivez
