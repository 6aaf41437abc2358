#pragma once
// Each state report of the external video window as "externalwindowevent" (the window state
// object). A null report is ignored with a log line.
// Registered with the wrapper by the event manager; callbacks arrive on the wrapper's threads.

#include <memory>
#include <string>

#include "host/ManagedEventObserverBase.h"
#include "host/callcontrol/WrapperObservers.h"

namespace rivez {

class CCWExternalWindowObserverImpl : public ExternalWindowObserver, public ManagedEventObserverBase {
 public:
  void onExternalWindowEvent(const ExternalWindowState* state) override;
  ~CCWExternalWindowObserverImpl() override = default;
  void registerSelf() override;
  void unregisterSelf() override;
};

}  // namespace rivez
