/*
 * Collects the stack logger's records behind a mutex, so a test can run code that logs and then
 * query what was written. The constructor raises the logger to debug level and installs an
 * observer that points at this object; the destructor removes the observer but does not put the
 * level back.
 */
#pragma once
// Records every line the stack's logger writes while the capture lives (debug level on).

#include <mutex>
#include <string>
#include <vector>

#include "platform/logging/NUVLog.h"
#include "sipstack/common/zpr_debug.h"

class LogCapture {
 public:
  LogCapture() {
    nuvlog::setLevel(ZPR_STACK_LOGGER_NAME, NUVLogLevel_Debug);
    nuvlog::setObserver([this](const nuvlog::Record& record) {
      if (record.logger != ZPR_STACK_LOGGER_NAME) return;
      std::lock_guard<std::mutex> guard(mutex_);
      lines_.push_back(record);
    });
  }
  ~LogCapture() { nuvlog::setObserver(nullptr); }

  std::vector<nuvlog::Record> lines() {
    std::lock_guard<std::mutex> guard(mutex_);
    return lines_;
  }
  void clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    lines_.clear();
  }
  /// Number of lines that contain the text.
  size_t count(const std::string& text) {
    std::lock_guard<std::mutex> guard(mutex_);
    size_t n = 0;
    // Adds one per matching line, however often the text occurs in it.
    for (const auto& line : lines_) n += line.message.find(text) != std::string::npos;
    return n;
  }
  bool contains(const std::string& text) { return count(text) > 0; }

 private:
  std::mutex mutex_;
  std::vector<nuvlog::Record> lines_;
};
