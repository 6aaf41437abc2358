/*
 * Turns the three provider callbacks into lines of text, appended under one mutex by whichever
 * thread reports. The test thread waits for a number of lines, reads a copy, and may clear the
 * list to start the next phase counting from zero again.
 */
#pragma once
// Records what a BFCP transaction handler reports, for tests on another thread.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "media/src/bfcp/BfcpProviderObserver.h"
#include "media/src/bfcp/BfcpUtils.h"

namespace bfcptest {

class RecordingProviderObserver : public nuv::ecc::BfcpProviderObserver {
 public:
  // The role comes before the numbers: a local event on floor 2 of conference 7 ends in " local
  // floor 2 conf 7".
  void floorEvent(nuv::ecc::BfcpEventType::BfcpEvent event, nuv::ecc::BfcpFloorInfo info,
                  bool isLocal) override {
    add(nuv::ecc::BfcpUtils::getBfcpEventAsString(event) + (isLocal ? " local" : " remote") +
        " floor " + std::to_string(info.floorId) + " conf " + std::to_string(info.confId));
  }
  void inService(unsigned int confId, unsigned short userId) override {
    add("inService " + std::to_string(confId) + " " + std::to_string(userId));
  }
  void outOfService(nuv::ecc::BfcpErrorType::BfcpError error, unsigned int confId,
                    unsigned short userId) override {
    add("outOfService " + nuv::ecc::BfcpUtils::getBfcpErrorAsString(error) + " " +
        std::to_string(confId) + " " + std::to_string(userId));
  }

  std::vector<std::string> events() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return events_;
  }
  // Wakes nobody, since a shorter list cannot satisfy a waiter. A report still on its way from
  // another thread can land after the clear and count towards the next waitFor.
  void clear() {
    std::lock_guard<std::mutex> hold(mutex_);
    events_.clear();
  }
  /// Waits (up to 10 s) until `count` reports have arrived.
  bool waitFor(size_t count) const {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::seconds(10),
                             [&] { return events_.size() >= count; });
  }

 private:
  void add(const std::string& event) {
    std::lock_guard<std::mutex> hold(mutex_);
    events_.push_back(event);
    changed_.notify_all();
  }
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> events_;
};

}  // namespace bfcptest
