#pragma once
// Call changes as "callstatechange" (the call object) and video size changes as
// "videoresolutionchange" ({"callId", "height", "width"} as bare numbers).
// Registered with the wrapper by the event manager; callbacks arrive on the wrapper's threads.

#include <memory>
#include <string>

#include "host/ManagedEventObserverBase.h"
#include "host/callcontrol/WrapperObservers.h"

namespace rivez {

class CCWCallStateObserverImpl : public CallStateObserver, public ManagedEventObserverBase {
 public:
  void onCallStateChange(nuv::ecc::CC_CallEventEnum::CC_CallEvent event,
                         std::shared_ptr<nuv::ecc::CC_CallInfo> callInfo, int callId) override;
  void onCallVideoResolutionChange(unsigned width, unsigned height, int callId) override;
  ~CCWCallStateObserverImpl() override = default;
  void registerSelf() override;
  void unregisterSelf() override;
};

}  // namespace rivez
