/*
 * Binds each kind of event to one observer callback. A constructor hands the registry snapshot to
 * the ObserverWorkItem base and stores the event's values; nothing is delivered at that point.
 * When the item runs, the base walks the snapshot and calls notify() for each observer still
 * registered, and notify() passes the stored values on. The base handles locking, removed
 * observers and exceptions, so the overrides here hold none of that.
 */
#include "callcontrol/src/utilities/EventWorkItems.h"

namespace nuv {
namespace ecc {

// The snapshot is copied into the base, so an observer registered after this point does not
// receive this event, while one removed before its turn is skipped through the shared record.
CallEventWorkItem::CallEventWorkItem(const ObserverManager<CC_Observer>::Map& snapshot,
                                     CC_CallEventEnum::CC_CallEvent event,
                                     std::shared_ptr<CC_Call> call,
                                     std::shared_ptr<CC_CallInfo> info)
    : ObserverWorkItem<CC_Observer>(snapshot), event_(event), call_(call), info_(info) {}

// Called by the base's run() with a non-null observer, under that observer's read lock. The
// callback must not remove the same observer, since the removal would wait for this call to
// return.
void CallEventWorkItem::notify(CC_Observer* observer) {
  observer->onCallEvent(event_, call_, info_);
}

LineEventWorkItem::LineEventWorkItem(const ObserverManager<CC_Observer>::Map& snapshot,
                                     CC_LineEventEnum::CC_LineEvent event,
                                     std::shared_ptr<CC_Line> line,
                                     std::shared_ptr<CC_LineInfo> info)
    : ObserverWorkItem<CC_Observer>(snapshot), event_(event), line_(line), info_(info) {}

// The stored pointers are passed on unchecked, so a null line or info given to the constructor
// reaches the observer as null.
void LineEventWorkItem::notify(CC_Observer* observer) {
  observer->onLineEvent(event_, line_, info_);
}

// Takes the same event enum as DeviceEventWorkItem; the info type and the callback are what
// differ.
FeatureEventWorkItem::FeatureEventWorkItem(const ObserverManager<CC_Observer>::Map& snapshot,
                                           CC_DeviceEventEnum::CC_DeviceEvent event,
                                           std::shared_ptr<CC_Device> device,
                                           std::shared_ptr<CC_FeatureInfo> info)
    : ObserverWorkItem<CC_Observer>(snapshot), event_(event), device_(device), info_(info) {}

void FeatureEventWorkItem::notify(CC_Observer* observer) {
  observer->onFeatureEvent(event_, device_, info_);
}

DeviceEventWorkItem::DeviceEventWorkItem(const ObserverManager<CC_Observer>::Map& snapshot,
                                         CC_DeviceEventEnum::CC_DeviceEvent event,
                                         std::shared_ptr<CC_Device> device,
                                         std::shared_ptr<CC_DeviceInfo> info)
    : ObserverWorkItem<CC_Observer>(snapshot), event_(event), device_(device), info_(info) {}

// An exception thrown by the callback leaves this method and is caught in the base's loop, which
// goes on to the next observer.
void DeviceEventWorkItem::notify(CC_Observer* observer) {
  observer->onDeviceEvent(event_, device_, info_);
}

PhoneEventWorkItem::PhoneEventWorkItem(const ObserverManager<Phone_Observer>::Map& snapshot,
                                       PhoneEventType::PhoneEvent event,
                                       std::shared_ptr<PhoneInfo> info)
    : ObserverWorkItem<Phone_Observer>(snapshot), event_(event), info_(info) {}

void PhoneEventWorkItem::notify(Phone_Observer* observer) { observer->onPhoneEvent(event_, info_); }

// The status is fixed here and not read again at delivery, so two queued changes are reported as
// two values even if the later one already holds.
ConnectionStatusWorkItem::ConnectionStatusWorkItem(
    const ObserverManager<ConnectionStatusObserver>::Map& snapshot,
    ConnectionStatusEnum::ConnectionStatus status)
    : ObserverWorkItem<ConnectionStatusObserver>(snapshot), status_(status) {}

void ConnectionStatusWorkItem::notify(ConnectionStatusObserver* observer) {
  observer->onConnectionStatusChange(status_);
}

AuthenticationStatusWorkItem::AuthenticationStatusWorkItem(
    const ObserverManager<ECC_Observer>::Map& snapshot,
    AuthenticationStatusEnum::AuthenticationStatus status)
    : ObserverWorkItem<ECC_Observer>(snapshot), status_(status) {}

void AuthenticationStatusWorkItem::notify(ECC_Observer* observer) {
  observer->onAuthenticationStatusChange(status_);
}

// The strings arrive by reference but are stored as copies, because the item may run after the
// caller's strings are gone.
CallControlModeWorkItem::CallControlModeWorkItem(
    const ObserverManager<ECC_Observer>::Map& snapshot, CallControlModeEnum::CallControlMode mode,
    const std::string& device, const std::string& line,
    std::shared_ptr<RemoteDestination> destination)
    : ObserverWorkItem<ECC_Observer>(snapshot),
      mode_(mode),
      device_(device),
      line_(line),
      destination_(destination) {}

void CallControlModeWorkItem::notify(ECC_Observer* observer) {
  observer->onCallControlModeChange(mode_, device_, line_, destination_);
}

RingerEventWorkItem::RingerEventWorkItem(const ObserverManager<Media_Observer>::Map& snapshot,
                                         bool start, bool once)
    : ObserverWorkItem<Media_Observer>(snapshot), start_(start), once_(once) {}

// (start, once) = (true, true) gives onRingStart(true), and (true, false) gives
// onRingStart(false); with start false, once is not used.
void RingerEventWorkItem::notify(Media_Observer* observer) {
  if (start_)
    observer->onRingStart(once_);
  else
    observer->onRingStop();
}

}  // namespace ecc
}  // namespace nuv
