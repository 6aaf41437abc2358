#pragma once
// Records every line that reaches the program log while it lives (one at a time per process).

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/logging/NUVLog.h"

class RecordedLog {
 public:
  RecordedLog() {
    nuvlog::setObserver([this](const nuvlog::Record& r) {
      std::lock_guard<std::mutex> lock(mutex_);
      records_.push_back(r);
    });
  }
  ~RecordedLog() { nuvlog::setObserver({}); }

  /// Lines of the logger at the level whose message equals text.
  int count(const std::string& logger, int level, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count_if(records_.begin(), records_.end(), [&](const auto& r) {
      return r.logger == logger && r.level == level && r.message == text;
    }));
  }

  /// Lines whose message contains part.
  int countContaining(const std::string& part) {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count_if(records_.begin(), records_.end(), [&](const auto& r) {
      return r.message.find(part) != std::string::npos;
    }));
  }

 private:
  std::mutex mutex_;
  std::vector<nuvlog::Record> records_;
};
