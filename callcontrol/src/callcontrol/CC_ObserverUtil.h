#pragma once
// Lets a thread block until the call model reports something: a device reaching a service
// state or raising a device event, a call reaching a state, gaining a capability or raising
// a call event, each with a time-out in milliseconds.
//
// The caller registers the utility as a CC_Observer on a service for the duration of the
// wait and removes it afterwards. Callbacks must arrive on another thread than the waiting
// one. One utility serves one waiting thread at a time. Each wait starts from a clear
// event, so a signal left over from an earlier, timed-out wait never ends a later one early.

#include <memory>
#include <string>

#include "callcontrol/src/callcontrol/CC_Observer.h"
#include "callcontrol/src/callcontrol/cc_stack_types.h"
#include "callcontrol/src/callcontrol/enums/CC_CallCapabilityEnum.h"
#include "callcontrol/src/callcontrol/enums/CC_CallStateEnum.h"
#include "callcontrol/src/common/thread/Mutex.h"
#include "callcontrol/src/common/thread/ThreadEvent.h"

namespace nuv {
namespace ecc {

class CC_ObserverUtil : public CC_Observer {
 public:
  /// Catches the next event of one call.
  class EventCatcher {
   public:
    virtual ~EventCatcher() {}
    /// Waits up to `ms` for a caught event, then returns whatever call information has
    /// been caught (empty when none).
    virtual std::shared_ptr<CC_CallInfo> await(unsigned ms) = 0;
    /// Whether an event has been caught and not yet taken; takes its signal (the caught
    /// information stays available).
    virtual bool isDone() = 0;
  };

  explicit CC_ObserverUtil(const std::string& name);
  ~CC_ObserverUtil() override;

  void onDeviceEvent(CC_DeviceEventEnum::CC_DeviceEvent event, std::shared_ptr<CC_Device> device,
                     std::shared_ptr<CC_DeviceInfo> info) override;
  void onFeatureEvent(CC_DeviceEventEnum::CC_DeviceEvent event, std::shared_ptr<CC_Device> device,
                      std::shared_ptr<CC_FeatureInfo> info) override;
  void onLineEvent(CC_LineEventEnum::CC_LineEvent event, std::shared_ptr<CC_Line> line,
                   std::shared_ptr<CC_LineInfo> info) override;
  void onCallEvent(CC_CallEventEnum::CC_CallEvent event, std::shared_ptr<CC_Call> call,
                   std::shared_ptr<CC_CallInfo> info) override;

  /// The device information of the event that reported the state; empty on time-out.
  /// Waits for an event: the device's present state is not looked at.
  std::shared_ptr<CC_DeviceInfo> waitForDeviceServiceState(unsigned ms, cc_service_state_t state,
                                                           std::shared_ptr<CC_Device> device);
  std::shared_ptr<CC_DeviceInfo> waitForDeviceEvent(unsigned ms,
                                                    CC_DeviceEventEnum::CC_DeviceEvent event,
                                                    std::shared_ptr<CC_Device> device);
  std::shared_ptr<CC_CallInfo> waitForCallEvent(unsigned ms, CC_CallEventEnum::CC_CallEvent event,
                                                std::shared_ptr<CC_Call> call);
  /// True when the call is in the state already (a call without information counts as
  /// on-hook) or reaches it in time.
  bool waitForCallState(unsigned ms, CC_CallStateEnum::CC_CallState state,
                        std::shared_ptr<CC_Call> call);
  bool waitForCallCapability(unsigned ms, CC_CallCapabilityEnum::CC_CallCapability capability,
                             std::shared_ptr<CC_Call> call);
  /// A catcher for the next event of `call` that matches no wait; replaces the previous one.
  std::shared_ptr<EventCatcher> catchCallEvent(std::shared_ptr<CC_Call> call);

 private:
  // One device wait: -1 in a wanted field means "not watched".
  std::shared_ptr<CC_DeviceInfo> waitForDevice(unsigned ms, std::shared_ptr<CC_Device> device,
                                               int wantedServiceState, int wantedDeviceEvent);
  class EventCatcherImpl;
  void clearEventLocked();
  void clearCallWatchLocked();
  void clearDeviceWatchLocked();
  bool waitForCallCondition(unsigned ms, int state, int capability, std::shared_ptr<CC_Call> call);

  std::string name_;
  ::Mutex mutex_;
  ThreadEvent event_;
  std::shared_ptr<CC_Call> call_;
  int wantedCallState_ = -1;
  int wantedCapability_ = -1;
  int wantedCallEvent_ = -1;
  std::shared_ptr<CC_CallInfo> caughtCallInfo_;
  bool catching_ = false;
  std::shared_ptr<EventCatcherImpl> catcher_;
  std::shared_ptr<CC_Device> device_;
  int wantedDeviceEvent_ = -1;
  int wantedServiceState_ = -1;
  std::shared_ptr<CC_DeviceInfo> caughtDeviceInfo_;
};

}  // namespace ecc
}  // namespace nuv
