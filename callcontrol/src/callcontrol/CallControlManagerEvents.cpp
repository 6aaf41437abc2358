// Event delivery: every report becomes one work item carrying a snapshot of the observers of
// its kind, queued on the manager's event queue. Without a host event handler the worker
// thread runs the items, one at a time in queue order; with one, the host runs them through
// pumpEvent(). Also the manager's own observer callbacks, through which the active service and
// the media report to it.

#include "callcontrol/src/callcontrol/CC_Call.h"
#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "callcontrol/src/callcontrol/CC_Device.h"
#include "callcontrol/src/callcontrol/CC_DeviceInfo.h"
#include "callcontrol/src/callcontrol/CC_Line.h"
#include "callcontrol/src/callcontrol/CC_LineInfo.h"
#include "callcontrol/src/callcontrol/CallControlManagerImpl.h"
#include "callcontrol/src/callcontrol/EventHandler.h"
#include "callcontrol/src/callcontrol/ManagerLog.h"
#include "callcontrol/src/callcontrol/RemoteDestination.h"
#include "callcontrol/src/callcontrol/enums/CC_CallCapabilityEnum.h"
#include "callcontrol/src/callcontrol/enums/CC_LineCapabilityEnum.h"
#include "callcontrol/src/callcontrol/enums/ccapi_names.h"
#include "callcontrol/src/utilities/EventWorkItems.h"
#include "callcontrol/src/utilities/SentinelWorkItem.h"

namespace nuv {
namespace ecc {

using namespace managerlog;

namespace {

// How long syncEvent waits for the events queued before it.
constexpr int kSyncEventTimeoutMs = 3000;

std::string stackName(const char* name) { return name != nullptr ? name : "UNKNOWN"; }

bool eventLogEnabled() { return NUVLog_isEnabled(evt(), NUVLogLevel_Info); }

}  // namespace

// ---- Delivery ----

void CallControlManagerImpl::enqueueEvent(std::shared_ptr<WorkItem> item) {
  eventQueue_->enqueue(std::move(item));
}

void CallControlManagerImpl::onEventEnqueued() {
  Lock lock(&eventHandlerMutex_);
  firstEventEnqueued_ = true;
  if (eventHandler_ != nullptr) {
    // The host only records the news here and pumps on its own thread.
    eventHandler_->onEventQueued();
    return;
  }
  // Everything queued goes to the worker, oldest first, so it runs the items in queue order.
  // Normally that is the one item just queued; items a host left when it cleared its handler
  // go along with it instead of keeping every later event one step behind.
  for (std::shared_ptr<WorkItem> item = eventQueue_->dequeue(); item; item = eventQueue_->dequeue())
    workerThread_.enqueue(item);
}

bool CallControlManagerImpl::setEventHandler(EventHandler* handler) {
  NUV_LOG(api(), NUVLogLevel_Info, "setEventHandler(eventHandler=" + pointerText(handler) + ")");
  Lock lock(&eventHandlerMutex_);
  if (handler != nullptr && firstEventEnqueued_) {
    NUV_LOG(module(), NUVLogLevel_Error, "Failed to set EventHandler, because it is after the first event!");
    return false;
  }
  eventHandler_ = handler;
  return true;
}

bool CallControlManagerImpl::pumpEvent() {
  Lock lock(&eventHandlerMutex_);
  if (eventHandler_ == nullptr) return false;
  std::shared_ptr<WorkItem> item = eventQueue_->dequeue();
  if (!item) return false;
  if (NUVLog_isDebugEnabled(api())) NUV_LOG(api(), NUVLogLevel_Debug, "pumpEvent()");
  // Run under the mutex: items stay one at a time even when several host threads pump.
  item->run();
  return true;
}

bool CallControlManagerImpl::syncEvent() {
  if (NUVLog_isDebugEnabled(api())) NUV_LOG(api(), NUVLogLevel_Debug, "syncEvent()");
  auto sentinel = std::make_shared<SentinelWorkItem>();
  enqueueEvent(sentinel);
  const bool delivered = sentinel->await(kSyncEventTimeoutMs);
  if (NUVLog_isDebugEnabled(api()))
    NUV_LOG(api(), NUVLogLevel_Debug, std::string("syncEvent(): return ") + flag01(delivered));
  return delivered;
}

ConnectionStatusEnum::ConnectionStatus CallControlManagerImpl::getConnectionStatus() {
  const ConnectionStatusEnum::ConnectionStatus status = connectionStatus_;
  NUV_LOG(api(), NUVLogLevel_Info, "getConnectionStatus() = " + ConnectionStatusEnum::toString(status));
  return status;
}

// ---- Notifications ----

void CallControlManagerImpl::notifyConnectionStatusChange(ConnectionStatusEnum::ConnectionStatus status) {
  if (connectionStatus_.exchange(status) == status) return;
  NUV_LOG(evt(), NUVLogLevel_Info, "CONNECTION_STATUS_CHANGE: " + ConnectionStatusEnum::toString(status));
  enqueueEvent(std::make_shared<ConnectionStatusWorkItem>(
      connectionStatusObservers_.observerManager().getObservers(), status));
}

void CallControlManagerImpl::notifyCallControlModeChange(CallControlModeEnum::CallControlMode mode,
                                                         const std::string& deviceName,
                                                         const std::string& lineDN,
                                                         std::shared_ptr<RemoteDestination> destination) {
  NUV_LOG(evt(), NUVLogLevel_Info,
          "CALL_CONTROL_MODE_CHANGE: " + CallControlModeEnum::toString(mode) +
              ", preferredDeviceName = " + deviceName + ", preferredLineDN = " + lineDN +
              ", preferredRD = " + (destination ? destination->toString() : std::string("(null)")));
  enqueueEvent(std::make_shared<CallControlModeWorkItem>(eccObservers_.observerManager().getObservers(), mode,
                                                         deviceName, lineDN, destination));
}

void CallControlManagerImpl::notifyAuthenticationStatusChange(
    AuthenticationStatusEnum::AuthenticationStatus status) {
  NUV_LOG(evt(), NUVLogLevel_Info, "AUTHENTICATION_STATUS_CHANGE: " + AuthenticationStatusEnum::toString(status));
  enqueueEvent(
      std::make_shared<AuthenticationStatusWorkItem>(eccObservers_.observerManager().getObservers(), status));
}

void CallControlManagerImpl::notifyPhoneEvent(PhoneEventType::PhoneEvent event, std::shared_ptr<PhoneInfo> info) {
  if (!info) return;
  if (eventLogEnabled()) {
    std::string text = "PHONE_EVENT: " + PhoneEventType::toString(event) + ", Name: " + info->getName();
    if (info->isSoftPhone()) text += ", IsSoftPhone";
    if (info->isDeskPhone()) text += ", IsDeskPhone";
    text += ", ServiceState: " + ServiceStateType::toString(info->getServiceState()) +
            ", ConfigStatus: " + PhoneConfigStatusEnum::toString(info->getConfigStatus());
    NUV_LOG(evt(), NUVLogLevel_Info, text);
    const std::vector<std::shared_ptr<RemoteDestination> > destinations = info->getRemoteDestinations();
    for (size_t i = 0; i < destinations.size(); ++i) {
      if (!destinations[i]) continue;
      NUV_LOG(evt(), NUVLogLevel_Info,
              "RemoteDestination[" + std::to_string(i) + "]: " + destinations[i]->getName() + ", " +
                  destinations[i]->getNumber());
    }
  }
  // Observers get a copy of their own, which later changes to the records do not touch.
  enqueueEvent(std::make_shared<PhoneEventWorkItem>(phoneObservers_.observerManager().getObservers(), event,
                                                    std::make_shared<PhoneInfoImpl>(info)));
}

void CallControlManagerImpl::notifyCallEventObservers(CC_CallEventEnum::CC_CallEvent event,
                                                      std::shared_ptr<CC_Call> call,
                                                      std::shared_ptr<CC_CallInfo> info) {
  if (eventLogEnabled()) {
    std::string text = "CALL_EVENT: " + CC_CallEventEnum::toString(event) + ", " +
                       (call ? call->toString() : std::string("(null)"));
    if (info) {
      text += ", " + CC_CallStateEnum::toString(info->getCallState()) + ", " +
              stackName(call_attr_getname(info->getCallAttr())) + ", " +
              stackName(call_type_getname(info->getCallType())) +
              ", CalledPartyNumber: " + info->getCalledPartyNumber() +
              ", CallingPartyNumber: " + info->getCallingPartyNumber() +
              ", CallInstance: " + std::to_string(info->getCallInstance()) + ", Status: " + info->getStatus() +
              ", GCID: " + info->getGCID() + ", IsConference: " + flag01(info->isConference()) +
              ", IsCallSelected: " + flag01(info->isCallSelected()) +
              ", CapabilitySet: " + CC_CallCapabilityEnum::toString(info->getCapabilitySet());
    }
    NUV_LOG(evt(), NUVLogLevel_Info, text);
  }
  enqueueEvent(std::make_shared<CallEventWorkItem>(ccObservers_.observerManager().getObservers(), event, call, info));
}

void CallControlManagerImpl::notifyLineEventObservers(CC_LineEventEnum::CC_LineEvent event,
                                                      std::shared_ptr<CC_Line> line,
                                                      std::shared_ptr<CC_LineInfo> info) {
  if (eventLogEnabled()) {
    std::string text = "LINE_EVENT: " + CC_LineEventEnum::toString(event) + ", " +
                       (line ? line->toString() : std::string("(null)"));
    if (info) {
      text += ", Name: " + info->getName() + ", Number: " + info->getNumber() +
              ", RegState: " + flag01(info->getRegState()) +
              ", CFWDActive: " + trueFalse(info->isCallForwardingActive()) +
              ", CFWDNumber: " + info->getCallForwardingNumber() +
              ", CapabilitySet: " + CC_LineCapabilityEnum::toString(info->getCapabilitySet());
    }
    NUV_LOG(evt(), NUVLogLevel_Info, text);
  }
  enqueueEvent(std::make_shared<LineEventWorkItem>(ccObservers_.observerManager().getObservers(), event, line, info));
}

void CallControlManagerImpl::notifyFeatureEventObservers(CC_DeviceEventEnum::CC_DeviceEvent event,
                                                         std::shared_ptr<CC_Device> device,
                                                         std::shared_ptr<CC_FeatureInfo> info) {
  NUV_LOG(evt(), NUVLogLevel_Info,
          "FEATURE_EVENT: " + CC_DeviceEventEnum::toString(event) + ", " +
              (device ? device->toString() : std::string("(null)")));
  enqueueEvent(
      std::make_shared<FeatureEventWorkItem>(ccObservers_.observerManager().getObservers(), event, device, info));
}

void CallControlManagerImpl::notifyDeviceEventObservers(CC_DeviceEventEnum::CC_DeviceEvent event,
                                                        std::shared_ptr<CC_Device> device,
                                                        std::shared_ptr<CC_DeviceInfo> info) {
  if (eventLogEnabled()) {
    std::string text = "DEVICE_EVENT: " + CC_DeviceEventEnum::toString(event) + ", " +
                       (device ? device->toString() : std::string("(null)"));
    if (info)
      text += ", " + stackName(service_state_getname(info->getServiceState())) + ", " +
              stackName(service_cause_getname(info->getServiceCause()));
    NUV_LOG(evt(), NUVLogLevel_Info, text);
  }
  enqueueEvent(
      std::make_shared<DeviceEventWorkItem>(ccObservers_.observerManager().getObservers(), event, device, info));
}

void CallControlManagerImpl::notifyMediaRinger(bool start, bool once) {
  NUV_LOG(evt(), NUVLogLevel_Info,
          std::string("MEDIA_RINGER: ") + ", start = " + flag01(start) + ", once = " + flag01(once));
  enqueueEvent(std::make_shared<RingerEventWorkItem>(mediaObservers_.observerManager().getObservers(), start, once));
}

// ---- What the services report ----

void CallControlManagerImpl::onConnectionStatusChange(ConnectionStatusEnum::ConnectionStatus status) {
  // The old service's eIdle during a mode switch is not the host's news: the switch goes on.
  if (switchingMode_ && status == ConnectionStatusEnum::eIdle) return;
  notifyConnectionStatusChange(status);
}

void CallControlManagerImpl::onPhoneEvent(PhoneEventType::PhoneEvent, std::shared_ptr<PhoneInfo> info) {
  if (!info) return;
  const std::string name = info->getName();
  bool wasCached = false;
  {
    Lock lock(&phoneInfoMutex_);
    std::shared_ptr<PhoneInfoImpl> live = getLivePhoneInfoImpl(name);
    if (!live) {
      auto copy = std::make_shared<PhoneInfoImpl>(info);
      phoneInfoMap_[name] = copy;
      notifyPhoneEvent(PhoneEventType::eFound, copy);
    } else {
      wasCached = live->getConfigStatus() == PhoneConfigStatusEnum::eCachedConfig;
      std::shared_ptr<PhoneInfo> merged = live->merge(info);
      auto stored = std::dynamic_pointer_cast<PhoneInfoImpl>(merged);
      if (!stored) stored = std::make_shared<PhoneInfoImpl>(merged ? merged : info);
      phoneInfoMap_[name] = stored;
      notifyPhoneEvent(PhoneEventType::eUpdated, stored);
    }
  }
  // A configuration the host supplied is not replaced by a download.
  if (!wasCached && info->getConfigStatus() == PhoneConfigStatusEnum::eStaleConfig) onStaleConfig(name);
}

void CallControlManagerImpl::onDeviceEvent(CC_DeviceEventEnum::CC_DeviceEvent event,
                                           std::shared_ptr<CC_Device> device,
                                           std::shared_ptr<CC_DeviceInfo> info) {
  notifyDeviceEventObservers(event, device, info);
}

void CallControlManagerImpl::onFeatureEvent(CC_DeviceEventEnum::CC_DeviceEvent event,
                                            std::shared_ptr<CC_Device> device,
                                            std::shared_ptr<CC_FeatureInfo> info) {
  notifyFeatureEventObservers(event, device, info);
}

void CallControlManagerImpl::onLineEvent(CC_LineEventEnum::CC_LineEvent event, std::shared_ptr<CC_Line> line,
                                         std::shared_ptr<CC_LineInfo> info) {
  notifyLineEventObservers(event, line, info);
}

void CallControlManagerImpl::onCallEvent(CC_CallEventEnum::CC_CallEvent event, std::shared_ptr<CC_Call> call,
                                         std::shared_ptr<CC_CallInfo> info) {
  notifyCallEventObservers(event, call, info);
}

void CallControlManagerImpl::onRingStart(bool once) { notifyMediaRinger(true, once); }

void CallControlManagerImpl::onRingStop() { notifyMediaRinger(false, false); }

}  // namespace ecc
}  // namespace nuv
