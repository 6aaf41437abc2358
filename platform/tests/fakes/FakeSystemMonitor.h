/*
 * Holds observers by weak pointer and logs the calls made to it as text, under one mutex. Firing
 * an event first collects the observers that are still alive, then calls them with the mutex
 * released, so a callback may ask the monitor questions.
 */
#pragma once
// A system monitor for tests: fires the events a test asks for, on the test's thread, and
// answers the address questions from values the test sets. Records the questions asked.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sysmon/SystemMonitor.h"

namespace NUVSystemMonitor {

class FakeSystemMonitor : public SystemMonitor {
 public:
  // Tests write these fields without the mutex, so set them before another thread asks.
  std::string localAddress = "192.0.2.10";
  std::string gateway = "192.0.2.1";

  // Repeats are not filtered: an observer added twice gets each event twice.
  void addNetworkEventObserver(std::weak_ptr<NetworkEventObserver> observer) override {
    std::lock_guard<std::mutex> lock(mutex_);
    network_.push_back(observer);
  }
  void addPowerEventObserver(std::weak_ptr<PowerEventObserver> observer) override {
    std::lock_guard<std::mutex> lock(mutex_);
    power_.push_back(observer);
  }
  // Only notes the call; events can still be fired afterwards.
  void stop(bool wait) override {
    std::lock_guard<std::mutex> lock(mutex_);
    questions_.push_back(wait ? "stop(1)" : "stop(0)");
  }
  void setRemoteAddress(const std::string& remote, int port) override {
    std::lock_guard<std::mutex> lock(mutex_);
    questions_.push_back("setRemoteAddress(" + remote + "," + std::to_string(port) + ")");
  }
  std::string getLocalAddressFor(const std::string& remote) override {
    std::lock_guard<std::mutex> lock(mutex_);
    questions_.push_back("getLocalAddressFor(" + remote + ")");
    return localAddress;
  }
  int getGateway(std::string& gw, std::string& other) override {
    std::lock_guard<std::mutex> lock(mutex_);
    questions_.push_back("getGateway");
    gw = gateway;
    other = "eth0";
    // An empty gateway makes the call fail with -1, though both output strings are written even
    // then.
    return gateway.empty() ? -1 : 0;
  }

  void fireNetworkEvent(int type) {
    for (auto& o : snapshot(network_))
      o->onNetworkEvent(static_cast<NetworkEventTypeEnum::NetworkEventType>(type));
  }
  void firePowerEvent(int type) {
    for (auto& o : snapshot(power_))
      o->onPowerEvent(static_cast<PowerEventTypeEnum::PowerEventType>(type));
  }
  std::vector<std::string> questions() {
    std::lock_guard<std::mutex> lock(mutex_);
    return questions_;
  }
  // Counts registrations, including observers that have since been destroyed, as nothing takes
  // them off the list.
  size_t networkObserverCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return network_.size();
  }

 private:
  // The shared pointers keep each observer alive until the round of calls is over. The list comes
  // in by reference and is read only under the lock taken here.
  template <typename T>
  std::vector<std::shared_ptr<T>> snapshot(std::vector<std::weak_ptr<T>>& list) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::shared_ptr<T>> live;
    for (auto& w : list)
      if (auto s = w.lock()) live.push_back(s);
    return live;
  }

  std::mutex mutex_;
  std::vector<std::weak_ptr<NetworkEventObserver>> network_;
  std::vector<std::weak_ptr<PowerEventObserver>> power_;
  std::vector<std::string> questions_;
};

}  // namespace NUVSystemMonitor
