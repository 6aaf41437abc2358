/*
 * Declares one work item class per kind of event, so that an event raised on one thread can be
 * delivered later by whichever thread runs the item. Each class derives from ObserverWorkItem for
 * the observer type it serves; the base owns the snapshot and the delivery loop, and the derived
 * class adds the event's values and a notify() override. The values are set in the constructor and
 * not changed afterwards, so every observer of one item gets the same event. Observers are reached
 * in the map's key order, which is by pointer and not by order of registration.
 */
#pragma once
// The event work items: each carries a snapshot of one observer registry and the event's
// values (shared pointers shared, strings copied), and calls one observer operation per
// observer when it runs. Each call passes copies of the shared pointers, so an observer may
// keep them.

#include <memory>
#include <string>

#include "callcontrol/src/callcontrol/CC_Observer.h"
#include "callcontrol/src/callcontrol/ConnectionStatusObserver.h"
#include "callcontrol/src/callcontrol/ECC_Observer.h"
#include "callcontrol/src/callcontrol/Media_Observer.h"
#include "callcontrol/src/callcontrol/Phone_Observer.h"
#include "callcontrol/src/utilities/ObserverWorkItem.h"

namespace nuv {
namespace ecc {

// Delivers a call event through CC_Observer::onCallEvent().
class CallEventWorkItem : public ObserverWorkItem<CC_Observer> {
 public:
  CallEventWorkItem(const ObserverManager<CC_Observer>::Map& snapshot,
                    CC_CallEventEnum::CC_CallEvent event, std::shared_ptr<CC_Call> call,
                    std::shared_ptr<CC_CallInfo> info);
  void notify(CC_Observer* observer) override;

 private:
  CC_CallEventEnum::CC_CallEvent event_;
  // Shared ownership keeps the call object alive while the item waits in a queue, even if the code
  // that raised the event drops its own pointer.
  std::shared_ptr<CC_Call> call_;
  std::shared_ptr<CC_CallInfo> info_;
};

// Delivers a line event. It uses the same registry type as the call, feature and device items, so
// one CC_Observer registration can receive all four.
class LineEventWorkItem : public ObserverWorkItem<CC_Observer> {
 public:
  LineEventWorkItem(const ObserverManager<CC_Observer>::Map& snapshot,
                    CC_LineEventEnum::CC_LineEvent event, std::shared_ptr<CC_Line> line,
                    std::shared_ptr<CC_LineInfo> info);
  void notify(CC_Observer* observer) override;

 private:
  CC_LineEventEnum::CC_LineEvent event_;
  std::shared_ptr<CC_Line> line_;
  std::shared_ptr<CC_LineInfo> info_;
};

// Delivers a feature event, which pairs a device with feature info and has its own callback,
// although its event value is of the device event type.
class FeatureEventWorkItem : public ObserverWorkItem<CC_Observer> {
 public:
  FeatureEventWorkItem(const ObserverManager<CC_Observer>::Map& snapshot,
                       CC_DeviceEventEnum::CC_DeviceEvent event,
                       std::shared_ptr<CC_Device> device, std::shared_ptr<CC_FeatureInfo> info);
  void notify(CC_Observer* observer) override;

 private:
  CC_DeviceEventEnum::CC_DeviceEvent event_;
  std::shared_ptr<CC_Device> device_;
  std::shared_ptr<CC_FeatureInfo> info_;
};

// Delivers a device event through onDeviceEvent(); choosing this class rather than
// FeatureEventWorkItem is what selects the callback, as the event type is the same.
class DeviceEventWorkItem : public ObserverWorkItem<CC_Observer> {
 public:
  DeviceEventWorkItem(const ObserverManager<CC_Observer>::Map& snapshot,
                      CC_DeviceEventEnum::CC_DeviceEvent event, std::shared_ptr<CC_Device> device,
                      std::shared_ptr<CC_DeviceInfo> info);
  void notify(CC_Observer* observer) override;

 private:
  CC_DeviceEventEnum::CC_DeviceEvent event_;
  std::shared_ptr<CC_Device> device_;
  std::shared_ptr<CC_DeviceInfo> info_;
};

// Delivers a phone event to Phone_Observer registrations; it carries only the event and its info,
// with no separate source object.
class PhoneEventWorkItem : public ObserverWorkItem<Phone_Observer> {
 public:
  PhoneEventWorkItem(const ObserverManager<Phone_Observer>::Map& snapshot,
                     PhoneEventType::PhoneEvent event, std::shared_ptr<PhoneInfo> info);
  void notify(Phone_Observer* observer) override;

 private:
  PhoneEventType::PhoneEvent event_;
  std::shared_ptr<PhoneInfo> info_;
};

// Delivers a connection status to ConnectionStatusObserver registrations, which are separate from
// the ECC_Observer ones.
class ConnectionStatusWorkItem : public ObserverWorkItem<ConnectionStatusObserver> {
 public:
  ConnectionStatusWorkItem(const ObserverManager<ConnectionStatusObserver>::Map& snapshot,
                           ConnectionStatusEnum::ConnectionStatus status);
  void notify(ConnectionStatusObserver* observer) override;

 private:
  // The status as it was when the item was made, which may be out of date by the time the item
  // runs.
  ConnectionStatusEnum::ConnectionStatus status_;
};

// Delivers an authentication status; it goes to ECC_Observer, as the call control mode does.
class AuthenticationStatusWorkItem : public ObserverWorkItem<ECC_Observer> {
 public:
  AuthenticationStatusWorkItem(const ObserverManager<ECC_Observer>::Map& snapshot,
                               AuthenticationStatusEnum::AuthenticationStatus status);
  void notify(ECC_Observer* observer) override;

 private:
  AuthenticationStatusEnum::AuthenticationStatus status_;
};

// Delivers a mode change with the device, line and destination it applies to, all four in one
// callback so that an observer sees them together.
class CallControlModeWorkItem : public ObserverWorkItem<ECC_Observer> {
 public:
  CallControlModeWorkItem(const ObserverManager<ECC_Observer>::Map& snapshot,
                          CallControlModeEnum::CallControlMode mode, const std::string& device,
                          const std::string& line, std::shared_ptr<RemoteDestination> destination);
  void notify(ECC_Observer* observer) override;

 private:
  CallControlModeEnum::CallControlMode mode_;
  // An owned copy, like line_, so the item does not depend on the lifetime of the constructor's
  // arguments.
  std::string device_;
  std::string line_;
  std::shared_ptr<RemoteDestination> destination_;
};

// Covers both ring start and ring stop, so the two kinds of request can share one queue and keep
// their order.
class RingerEventWorkItem : public ObserverWorkItem<Media_Observer> {
 public:
  /// start false calls onRingStop() whatever `once` says.
  RingerEventWorkItem(const ObserverManager<Media_Observer>::Map& snapshot, bool start,
                      bool once);
  void notify(Media_Observer* observer) override;

 private:
  bool start_;
  // Passed to onRingStart() only; it has no effect when start_ is false.
  bool once_;
};

}  // namespace ecc
}  // namespace nuv
