#include "callcontrol/src/callcontrol/CC_ObserverUtil.h"

#include <utility>

#include "callcontrol/src/callcontrol/CC_Call.h"
#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "callcontrol/src/callcontrol/CC_DeviceInfo.h"

namespace nuv {
namespace ecc {

class CC_ObserverUtil::EventCatcherImpl : public CC_ObserverUtil::EventCatcher {
 public:
  explicit EventCatcherImpl(std::shared_ptr<CC_Call> call) : event_(true), call_(std::move(call)) {}

  std::shared_ptr<CC_CallInfo> await(unsigned ms) override {
    event_.await(static_cast<long>(ms));
    Lock lock(&mutex_);
    return info_;
  }

  bool isDone() override { return event_.await(0); }

  void setDone(std::shared_ptr<CC_CallInfo> info) {
    Lock lock(&mutex_);
    info_ = std::move(info);
    event_.set();
  }

 private:
  ThreadEvent event_;
  ::Mutex mutex_;
  std::shared_ptr<CC_CallInfo> info_;
  std::shared_ptr<CC_Call> call_;
};

CC_ObserverUtil::CC_ObserverUtil(const std::string& name) : name_(name), event_(true) {}

CC_ObserverUtil::~CC_ObserverUtil() = default;

// The event is auto-reset, on which reset() clears nothing: drain any pending signal
// instead, so that a callback that came after an earlier wait timed out cannot end this one.
void CC_ObserverUtil::clearEventLocked() {
  while (event_.await(0)) {
  }
}

void CC_ObserverUtil::clearCallWatchLocked() {
  call_.reset();
  wantedCallState_ = -1;
  wantedCapability_ = -1;
  wantedCallEvent_ = -1;
  caughtCallInfo_.reset();
}

void CC_ObserverUtil::clearDeviceWatchLocked() {
  device_.reset();
  wantedDeviceEvent_ = -1;
  wantedServiceState_ = -1;
  caughtDeviceInfo_.reset();
}

void CC_ObserverUtil::onDeviceEvent(CC_DeviceEventEnum::CC_DeviceEvent event,
                                    std::shared_ptr<CC_Device> device,
                                    std::shared_ptr<CC_DeviceInfo> info) {
  Lock lock(&mutex_);
  if (!device || device != device_) return;
  if (static_cast<int>(event) == wantedDeviceEvent_) {
    caughtDeviceInfo_ = info;
    event_.set();
  } else if (info && wantedServiceState_ != -1 &&
             static_cast<int>(info->getServiceState()) == wantedServiceState_) {
    caughtDeviceInfo_ = info;
    event_.set();
  }
}

void CC_ObserverUtil::onFeatureEvent(CC_DeviceEventEnum::CC_DeviceEvent,
                                     std::shared_ptr<CC_Device>, std::shared_ptr<CC_FeatureInfo>) {}

void CC_ObserverUtil::onLineEvent(CC_LineEventEnum::CC_LineEvent, std::shared_ptr<CC_Line>,
                                  std::shared_ptr<CC_LineInfo>) {}

void CC_ObserverUtil::onCallEvent(CC_CallEventEnum::CC_CallEvent event,
                                  std::shared_ptr<CC_Call> call,
                                  std::shared_ptr<CC_CallInfo> info) {
  Lock lock(&mutex_);
  if (!call || call != call_) return;
  if (info && wantedCallState_ != -1 &&
      static_cast<int>(info->getCallState()) == wantedCallState_) {
    event_.set();
  } else if (info && wantedCapability_ != -1 &&
             info->hasCapability(
                 static_cast<CC_CallCapabilityEnum::CC_CallCapability>(wantedCapability_))) {
    event_.set();
  } else if (static_cast<int>(event) == wantedCallEvent_) {
    caughtCallInfo_ = info;
    event_.set();
  } else if (catching_ && catcher_) {
    catcher_->setDone(info);
  }
}

std::shared_ptr<CC_DeviceInfo> CC_ObserverUtil::waitForDeviceServiceState(
    unsigned ms, cc_service_state_t state, std::shared_ptr<CC_Device> device) {
  return waitForDevice(ms, std::move(device), static_cast<int>(state), -1);
}

std::shared_ptr<CC_DeviceInfo> CC_ObserverUtil::waitForDeviceEvent(
    unsigned ms, CC_DeviceEventEnum::CC_DeviceEvent event, std::shared_ptr<CC_Device> device) {
  return waitForDevice(ms, std::move(device), -1, static_cast<int>(event));
}

std::shared_ptr<CC_DeviceInfo> CC_ObserverUtil::waitForDevice(unsigned ms,
                                                              std::shared_ptr<CC_Device> device,
                                                              int wantedServiceState,
                                                              int wantedDeviceEvent) {
  {
    Lock lock(&mutex_);
    clearEventLocked();
    device_ = std::move(device);
    wantedServiceState_ = wantedServiceState;
    wantedDeviceEvent_ = wantedDeviceEvent;
    caughtDeviceInfo_.reset();
  }
  bool taken = event_.await(static_cast<long>(ms));
  Lock lock(&mutex_);
  std::shared_ptr<CC_DeviceInfo> result = taken ? caughtDeviceInfo_ : nullptr;
  clearDeviceWatchLocked();
  return result;
}

std::shared_ptr<CC_CallInfo> CC_ObserverUtil::waitForCallEvent(
    unsigned ms, CC_CallEventEnum::CC_CallEvent event, std::shared_ptr<CC_Call> call) {
  {
    Lock lock(&mutex_);
    clearEventLocked();
    call_ = call;
    wantedCallEvent_ = static_cast<int>(event);
    caughtCallInfo_.reset();
  }
  bool taken = event_.await(static_cast<long>(ms));
  Lock lock(&mutex_);
  std::shared_ptr<CC_CallInfo> result = taken ? caughtCallInfo_ : nullptr;
  clearCallWatchLocked();
  return result;
}

bool CC_ObserverUtil::waitForCallState(unsigned ms, CC_CallStateEnum::CC_CallState state,
                                       std::shared_ptr<CC_Call> call) {
  return waitForCallCondition(ms, static_cast<int>(state), -1, std::move(call));
}

bool CC_ObserverUtil::waitForCallCapability(unsigned ms,
                                            CC_CallCapabilityEnum::CC_CallCapability capability,
                                            std::shared_ptr<CC_Call> call) {
  return waitForCallCondition(ms, -1, static_cast<int>(capability), std::move(call));
}

bool CC_ObserverUtil::waitForCallCondition(unsigned ms, int state, int capability,
                                           std::shared_ptr<CC_Call> call) {
  {
    Lock lock(&mutex_);
    if (!call) return false;
    std::shared_ptr<CC_CallInfo> info = call->getCallInfo();
    if (!info) {
      // A call without information has gone on hook.
      return state == static_cast<int>(CC_CallStateEnum::OnHook);
    }
    if (state != -1 && static_cast<int>(info->getCallState()) == state) return true;
    if (capability != -1 &&
        info->hasCapability(static_cast<CC_CallCapabilityEnum::CC_CallCapability>(capability)))
      return true;
    clearEventLocked();
    call_ = call;
    wantedCallState_ = state;
    wantedCapability_ = capability;
    caughtCallInfo_.reset();
  }
  bool taken = event_.await(static_cast<long>(ms));
  Lock lock(&mutex_);
  clearCallWatchLocked();
  return taken;
}

std::shared_ptr<CC_ObserverUtil::EventCatcher> CC_ObserverUtil::catchCallEvent(
    std::shared_ptr<CC_Call> call) {
  Lock lock(&mutex_);
  wantedCallEvent_ = -1;
  catching_ = true;
  call_ = call;
  catcher_ = std::make_shared<EventCatcherImpl>(call);
  return catcher_;
}

}  // namespace ecc
}  // namespace nuv
