/*
 * Flattens each callback to one line of text and appends it to a list under a mutex, waking any
 * waiter. A test blocks in waitFor until enough lines are there, then compares the copy that
 * events returns. The list only grows, so the counts given to waitFor are totals since
 * construction.
 */
#pragma once
// Records what the BFCP manager tells the softphone service ("evShareGranted 7 local",
// "negotiated 7 true"), for tests on another thread.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "media/src/bfcp/BfcpManagerObserver.h"

namespace bfcptest {

class RecordingManagerObserver : public nuv::ecc::BfcpManagerObserver {
 public:
  void onBfcpEvent(nuv::ecc::CC_CallEventEnum::CC_CallEvent event, unsigned int callHandle,
                   bool isLocal) override {
    add(nuv::ecc::CC_CallEventEnum::toString(event) + " " + std::to_string(callHandle) +
        (isLocal ? " local" : " remote"));
  }
  void onBfcpNegotiated(unsigned int callHandle, bool negotiated) override {
    add("negotiated " + std::to_string(callHandle) + (negotiated ? " true" : " false"));
  }

  std::vector<std::string> events() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return events_;
  }
  // Returns false if fewer than count lines exist after ten seconds. Lines that arrived before the
  // call count too, because the predicate is tested before sleeping.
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
