#pragma once
// An observer of every kind the softphone service has, recording what it hears in order: call
// events with the snapshot's state, line, device and feature events, connection statuses,
// phone events and ringer notices. Thread-safe; waits let peer tests follow a real stack.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "callcontrol/src/callcontrol/CC_Device.h"
#include "callcontrol/src/callcontrol/CC_DeviceInfo.h"
#include "callcontrol/src/callcontrol/CC_FeatureInfo.h"
#include "callcontrol/src/callcontrol/CC_Line.h"
#include "callcontrol/src/callcontrol/CC_LineInfo.h"
#include "callcontrol/src/callcontrol/CC_Observer.h"
#include "callcontrol/src/callcontrol/ConnectionStatusObserver.h"
#include "callcontrol/src/callcontrol/Media_Observer.h"
#include "callcontrol/src/callcontrol/PhoneInfo.h"
#include "callcontrol/src/callcontrol/Phone_Observer.h"

namespace sptest {

using namespace nuv::ecc;

struct CallEvent {
  CC_CallEventEnum::CC_CallEvent event;
  std::shared_ptr<CC_Call> call;
  std::shared_ptr<CC_CallInfo> info;
  CC_CallStateEnum::CC_CallState state;
};

/// Records what the service tells its observers, in order.
class Recorder : public CC_Observer,
                 public ConnectionStatusObserver,
                 public Phone_Observer,
                 public Media_Observer {
 public:
  void onDeviceEvent(CC_DeviceEventEnum::CC_DeviceEvent event, std::shared_ptr<CC_Device>,
                     std::shared_ptr<CC_DeviceInfo> info) override {
    add(deviceEvents_, std::make_pair(event, info));
  }
  void onFeatureEvent(CC_DeviceEventEnum::CC_DeviceEvent event, std::shared_ptr<CC_Device>,
                      std::shared_ptr<CC_FeatureInfo> info) override {
    add(featureEvents_, std::make_pair(event, info));
  }
  void onLineEvent(CC_LineEventEnum::CC_LineEvent event, std::shared_ptr<CC_Line>,
                   std::shared_ptr<CC_LineInfo> info) override {
    add(lineEvents_, std::make_pair(event, info));
  }
  void onCallEvent(CC_CallEventEnum::CC_CallEvent event, std::shared_ptr<CC_Call> call,
                   std::shared_ptr<CC_CallInfo> info) override {
    add(callEvents_, CallEvent{event, call, info, info ? info->getCallState() : CC_CallStateEnum::Initial});
  }
  void onConnectionStatusChange(ConnectionStatusEnum::ConnectionStatus status) override { add(statuses_, status); }
  void onPhoneEvent(PhoneEventType::PhoneEvent event, std::shared_ptr<PhoneInfo> info) override {
    add(phoneEvents_, std::make_pair(event, info));
  }
  void onRingStart(bool once) override { add(ringer_, std::string(once ? "start once" : "start")); }
  void onRingStop() override { add(ringer_, std::string("stop")); }

  std::vector<CallEvent> callEvents() { return copy(callEvents_); }
  std::vector<std::pair<CC_LineEventEnum::CC_LineEvent, std::shared_ptr<CC_LineInfo>>> lineEvents() {
    return copy(lineEvents_);
  }
  std::vector<std::pair<CC_DeviceEventEnum::CC_DeviceEvent, std::shared_ptr<CC_DeviceInfo>>> deviceEvents() {
    return copy(deviceEvents_);
  }
  std::vector<std::pair<CC_DeviceEventEnum::CC_DeviceEvent, std::shared_ptr<CC_FeatureInfo>>> featureEvents() {
    return copy(featureEvents_);
  }
  std::vector<ConnectionStatusEnum::ConnectionStatus> statuses() { return copy(statuses_); }
  std::vector<std::pair<PhoneEventType::PhoneEvent, std::shared_ptr<PhoneInfo>>> phoneEvents() {
    return copy(phoneEvents_);
  }
  std::vector<std::string> ringer() { return copy(ringer_); }

  /// The call events' names for one call, in order ("evCreated", ...).
  std::vector<std::string> callEventNames(const std::shared_ptr<CC_Call>& call = nullptr) {
    std::vector<std::string> names;
    for (const CallEvent& event : callEvents()) {
      if (!call || event.call == call) names.push_back(CC_CallEventEnum::toString(event.event));
    }
    return names;
  }
  std::vector<std::string> lineEventNames() {
    std::vector<std::string> names;
    for (const auto& event : lineEvents()) names.push_back(CC_LineEventEnum::toString(event.first));
    return names;
  }
  /// Waits up to `ms` for `done`, asked again after each event.
  bool waitFor(const std::function<bool()>& done, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      // A short wait: an event between the test and the wait costs one round, not the deadline.
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
  }
  bool waitForStatus(ConnectionStatusEnum::ConnectionStatus status, int ms) {
    return waitFor([this, status] {
      auto all = statuses();
      return !all.empty() && all.back() == status;
    }, ms);
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    callEvents_.clear();
    lineEvents_.clear();
    deviceEvents_.clear();
    featureEvents_.clear();
    statuses_.clear();
    phoneEvents_.clear();
    ringer_.clear();
  }

 private:
  template <class T>
  void add(std::vector<T>& list, T value) {
    std::lock_guard<std::mutex> lock(mutex_);
    list.push_back(std::move(value));
    changed_.notify_all();
  }
  template <class T>
  std::vector<T> copy(const std::vector<T>& list) {
    std::lock_guard<std::mutex> lock(mutex_);
    return list;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<CallEvent> callEvents_;
  std::vector<std::pair<CC_LineEventEnum::CC_LineEvent, std::shared_ptr<CC_LineInfo>>> lineEvents_;
  std::vector<std::pair<CC_DeviceEventEnum::CC_DeviceEvent, std::shared_ptr<CC_DeviceInfo>>> deviceEvents_;
  std::vector<std::pair<CC_DeviceEventEnum::CC_DeviceEvent, std::shared_ptr<CC_FeatureInfo>>> featureEvents_;
  std::vector<ConnectionStatusEnum::ConnectionStatus> statuses_;
  std::vector<std::pair<PhoneEventType::PhoneEvent, std::shared_ptr<PhoneInfo>>> phoneEvents_;
  std::vector<std::string> ringer_;
};

}  // namespace sptest
