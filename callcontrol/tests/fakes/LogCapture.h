#pragma once
// Records every log line while alive (all loggers at trace level), for tests that check
// what reaches the log.

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/logging/NUVLog.h"

class LogCapture {
 public:
  explicit LogCapture(std::vector<std::string> loggers = {"nuv.ecc", "nuv.ecc.api", "nuv.udp",
                                                          "nuv.ecc.evt"}) {
    for (const auto& name : loggers) nuvlog::setLevel(name, NUVLogLevel_Trace);
    nuvlog::setObserver([this](const nuvlog::Record& r) {
      std::lock_guard<std::mutex> lock(mutex_);
      records_.push_back(r);
    });
  }
  ~LogCapture() { nuvlog::setObserver(nullptr); }

  std::vector<nuvlog::Record> records() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
  }

  /// True when some line at `level` (0: any level) contains `text`.
  bool contains(const std::string& text, int level = 0) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(records_.begin(), records_.end(), [&](const nuvlog::Record& r) {
      return (level == 0 || r.level == level) && r.message.find(text) != std::string::npos;
    });
  }

  /// Number of lines containing `text`.
  size_t count(const std::string& text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<size_t>(std::count_if(records_.begin(), records_.end(),
        [&](const nuvlog::Record& r) { return r.message.find(text) != std::string::npos; }));
  }

  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<nuvlog::Record> records_;
};
