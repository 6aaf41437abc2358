#pragma once
// Observers that record what they are told, with an optional hook run inside the callback.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/CC_Observer.h"
#include "callcontrol/src/callcontrol/ConnectionStatusObserver.h"
#include "callcontrol/src/callcontrol/ECC_Observer.h"
#include "callcontrol/src/callcontrol/Media_Observer.h"
#include "callcontrol/src/callcontrol/Phone_Observer.h"

namespace fakes {

// A shared, ordered record of calls across several observers.
class CallLog {
 public:
  void add(const std::string& entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(entry);
  }
  std::vector<std::string> entries() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> entries_;
};

class RecordingObserver : public nuv::ecc::CC_Observer,
                          public nuv::ecc::ECC_Observer,
                          public nuv::ecc::Media_Observer,
                          public nuv::ecc::Phone_Observer,
                          public nuv::ecc::ConnectionStatusObserver {
 public:
  RecordingObserver(std::string name, CallLog* log) : name_(std::move(name)), log_(log) {}

  std::function<void()> hook;  // runs inside every callback, after recording

  void onDeviceEvent(nuv::ecc::CC_DeviceEventEnum::CC_DeviceEvent e,
                     std::shared_ptr<nuv::ecc::CC_Device>,
                     std::shared_ptr<nuv::ecc::CC_DeviceInfo>) override {
    record("device " + std::to_string(e));
  }
  void onFeatureEvent(nuv::ecc::CC_DeviceEventEnum::CC_DeviceEvent e,
                      std::shared_ptr<nuv::ecc::CC_Device>,
                      std::shared_ptr<nuv::ecc::CC_FeatureInfo>) override {
    record("feature " + std::to_string(e));
  }
  void onLineEvent(nuv::ecc::CC_LineEventEnum::CC_LineEvent e, std::shared_ptr<nuv::ecc::CC_Line>,
                   std::shared_ptr<nuv::ecc::CC_LineInfo>) override {
    record("line " + std::to_string(e));
  }
  void onCallEvent(nuv::ecc::CC_CallEventEnum::CC_CallEvent e, std::shared_ptr<nuv::ecc::CC_Call>,
                   std::shared_ptr<nuv::ecc::CC_CallInfo>) override {
    record("call " + std::to_string(e));
  }
  void onAuthenticationStatusChange(
      nuv::ecc::AuthenticationStatusEnum::AuthenticationStatus s) override {
    record("auth " + std::to_string(s));
  }
  void onCallControlModeChange(nuv::ecc::CallControlModeEnum::CallControlMode m,
                               const std::string& device, const std::string& line,
                               std::shared_ptr<nuv::ecc::RemoteDestination> d) override {
    record("mode " + std::to_string(m) + " " + device + " " + line + (d ? " dest" : " nodest"));
  }
  void onRingStart(bool once) override { record(once ? "ring once" : "ring"); }
  void onRingStop() override { record("ring stop"); }
  void onPhoneEvent(nuv::ecc::PhoneEventType::PhoneEvent e,
                    std::shared_ptr<nuv::ecc::PhoneInfo>) override {
    record("phone " + std::to_string(e));
  }
  void onConnectionStatusChange(nuv::ecc::ConnectionStatusEnum::ConnectionStatus s) override {
    record("status " + std::to_string(s));
  }

 private:
  void record(const std::string& what) {
    log_->add(name_ + ": " + what);
    if (hook) hook();
  }
  std::string name_;
  CallLog* log_;
};

}  // namespace fakes
