#pragma once
// Collects what reaches the "mavo" logger during a test.

#include <mutex>
#include <string>
#include <vector>

#include "media/mavo/src/main/MAVOLogger.h"
#include "platform/logging/NUVLog.h"

class LogCapture {
 public:
  LogCapture() {
    // The bridge's start-up lines are written by the first test that logs; started here, they
    // never land in a capture, so a test reads the same records alone or after others.
    NUV::media::rtp::InitializeMAVOLogger();
    nuvlog::setLevel("mavo", 6);
    nuvlog::setObserver([this](const nuvlog::Record& r) {
      if (r.logger != "mavo") return;
      std::lock_guard<std::mutex> lock(mutex_);
      records_.push_back(r);
    });
  }
  ~LogCapture() { nuvlog::setObserver(nullptr); }
  std::vector<nuvlog::Record> records() {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
  }
  bool contains(const std::string& text, int level = 0) {
    for (auto& r : records())
      if (r.message.find(text) != std::string::npos && (level == 0 || r.level == level)) return true;
    return false;
  }
  int count(const std::string& text) {
    int n = 0;
    for (auto& r : records())
      if (r.message.find(text) != std::string::npos) ++n;
    return n;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<nuvlog::Record> records_;
};
