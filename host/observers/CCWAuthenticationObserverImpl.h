#pragma once
// The outcome of each authentication as the event "authenticationresult" (the outcome's name as a
// bare string: "eNoError" on success, "eCredentialsRejected", ...).
// Registered with the wrapper by the event manager; callbacks arrive on the wrapper's threads.

#include <memory>
#include <string>

#include "host/ManagedEventObserverBase.h"
#include "host/callcontrol/WrapperObservers.h"

namespace rivez {

class CCWAuthenticationObserverImpl : public AuthenticationObserver, public ManagedEventObserverBase {
 public:
  void onAuthenticationUpdate(const std::string& result) override;
  ~CCWAuthenticationObserverImpl() override = default;
  void registerSelf() override;
  void unregisterSelf() override;
};

}  // namespace rivez
