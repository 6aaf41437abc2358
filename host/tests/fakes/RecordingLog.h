/*
 * Stores the text of each logged line in memory, dropping its site; one mutex lets threads log
 * while a test queries.
 */
#pragma once
// An ILog that keeps every line, for tests that check what reaches the log.

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "host/ILog.h"

namespace rivez {
namespace testing {

class RecordingLog : public ILog {
 public:
  void logInfo(const std::string& text, const LogSite& site) const override {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(text);
  }
  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  bool has(const std::string& line) const {
    // Search a copy: lines() takes the non-recursive mutex_ itself, so holding it here would
    // deadlock.
    auto l = lines();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  bool anyContains(const std::string& part) const {
    for (const auto& l : lines())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }

 private:
  // Mutable because logInfo() is const yet must lock and append.
  mutable std::mutex mutex_;
  mutable std::vector<std::string> lines_;
};

}  // namespace testing
}  // namespace rivez
