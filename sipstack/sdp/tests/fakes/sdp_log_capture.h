/*
 * Collects the messages of one logger through an observer, under a mutex, so that a test can
 * search them as one text.
 */
#pragma once
// Records every line the stack's logger writes while the capture lives (debug level on).

#include <mutex>
#include <string>
#include <vector>

#include "platform/logging/NUVLog.h"

class SdpLogCapture {
 public:
  SdpLogCapture() {
    nuvlog::setLevel("nuv.sip-call-control", NUVLogLevel_Trace);
    nuvlog::setObserver([this](const nuvlog::Record& record) {
      if (record.logger != "nuv.sip-call-control") return;
      std::lock_guard<std::mutex> guard(mutex_);
      all_ += record.message;
      all_ += '\n';
    });
  }
  // The observer holds a plain pointer to this object, so it is removed before the mutex and the
  // text are destroyed.
  ~SdpLogCapture() { nuvlog::setObserver(nullptr); }
  std::string text() {
    std::lock_guard<std::mutex> guard(mutex_);
    return all_;
  }
  bool contains(const std::string& s) { return text().find(s) != std::string::npos; }

 private:
  std::mutex mutex_;
  std::string all_;
};
