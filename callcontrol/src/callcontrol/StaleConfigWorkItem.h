#pragma once
// Runs on the manager's stale-configuration worker thread: tells the manager which
// configuration went stale so that it refetches it.

#include <string>

#include "callcontrol/src/common/thread/WorkItem.h"

namespace nuv {
namespace ecc {

/// What the item calls; the manager implements it.
class StaleConfigListener {
 public:
  virtual ~StaleConfigListener() {}
  virtual void onStaleConfigWorkItem(const std::string& configName) = 0;
};

class StaleConfigWorkItem : public WorkItem {
 public:
  /// `manager` is not owned and may be null (the item then does nothing).
  StaleConfigWorkItem(const std::string& configName, StaleConfigListener* manager)
      : configName_(configName), manager_(manager) {}
  void run() override {
    if (manager_ != nullptr) manager_->onStaleConfigWorkItem(configName_);
  }

 private:
  std::string configName_;
  StaleConfigListener* manager_;
};

}  // namespace ecc
}  // namespace nuv
