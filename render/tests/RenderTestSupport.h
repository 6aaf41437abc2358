/*
 * Gives the render tests a picture format that answers with fixed values and a recorder for log
 * lines. The recorder installs itself as the log observer when built and removes the observer when
 * destroyed, so it has to exist before the code whose lines are to be counted runs. Lines arrive
 * through the observer, are filtered by logger name and stored under a mutex.
 */
#pragma once
// Helpers shared by the render tests: a fixed frame format and a capture of log lines.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/src/media/contract/VideoFormat.h"
#include "platform/logging/NUVLog.h"

namespace rendertest {

class FixedFormat : public nuv::ecc::VideoFormat {
 public:
  FixedFormat(int width, int height,
              nuv::ecc::VideoLayoutEnum::VideoLayout layout = nuv::ecc::VideoLayoutEnum::eBGR24)
      : width_(width), height_(height), layout_(layout) {}
  nuv::ecc::VideoLayoutEnum::VideoLayout getLayout() override { return layout_; }
  int getWidth() override { return width_; }
  int getHeight() override { return height_; }

 private:
  int width_;
  int height_;
  nuv::ecc::VideoLayoutEnum::VideoLayout layout_;
};

inline std::shared_ptr<nuv::ecc::VideoFormat> format(int width, int height) {
  return std::make_shared<FixedFormat>(width, height);
}

/// Records the lines of one logger while it lives.
class CapturedLog {
 public:
  explicit CapturedLog(std::string logger) : logger_(std::move(logger)) {
    nuvlog::setLevel(logger_, NUVLogLevel_Trace);
    nuvlog::setObserver([this](const nuvlog::Record& r) {
      if (r.logger != logger_) return;
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(r.message);
    });
  }
  // The installed observer holds this, so it has to go before the members do.
  ~CapturedLog() { nuvlog::setObserver({}); }

  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  /// Lines that start with prefix.
  size_t count(const std::string& prefix) const {
    size_t n = 0;
    // Works on a copy from lines(), so the mutex is not held while comparing. A line shorter than
    // prefix does not match.
    for (const auto& line : lines())
      if (line.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }

 private:
  std::string logger_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace rendertest
