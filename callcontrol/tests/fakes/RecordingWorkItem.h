#pragma once
// A work item that runs a function and counts its runs and its destruction.

#include <atomic>
#include <functional>

#include "callcontrol/src/common/thread/WorkItem.h"

class RecordingWorkItem : public WorkItem {
 public:
  explicit RecordingWorkItem(std::function<void()> body = {}, std::atomic<int>* destroyed = nullptr)
      : body_(std::move(body)), destroyed_(destroyed) {}
  ~RecordingWorkItem() override {
    if (destroyed_) ++*destroyed_;
  }
  void run() override {
    ++runs;
    if (body_) body_();
  }
  std::atomic<int> runs{0};

 private:
  std::function<void()> body_;
  std::atomic<int>* destroyed_;
};
