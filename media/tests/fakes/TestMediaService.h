#pragma once
// A concrete media service for tests: getCall maps the binding's call references that the test
// registers; the events left to the owning service are ignored.

#include <map>
#include <memory>
#include <mutex>

#include "media/src/media/model/MediaCall.h"
#include "media/src/media/model/MediaService.h"

namespace fakes {

using namespace nuv::ecc;

class TestMediaService : public MediaService {
 public:
  void addCall(void* callRef, std::shared_ptr<MediaCall> call) {
    std::lock_guard<std::mutex> hold(mutex_);
    calls_[callRef] = std::move(call);
  }
  void dropCall(void* callRef) {
    std::lock_guard<std::mutex> hold(mutex_);
    calls_.erase(callRef);
  }

  std::shared_ptr<MediaCall> getCall(void* callRef) override {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = calls_.find(callRef);
    return it != calls_.end() ? it->second : nullptr;
  }
  void onMediaBindingDtmfBurst(int, int, int) override {}
  void onMediaBindingRingStart(bool) override {}
  void onMediaBindingRingStop() override {}
  void onMediaBindingSendKeyFrame(void*) override {}
  void onKeyFrameRequested(int, int) override {}
  void onCameraAvailableChange(bool) override {}
  void onLocalResolutionChange(unsigned, unsigned) override {}

 private:
  std::mutex mutex_;
  std::map<void*, std::shared_ptr<MediaCall> > calls_;
};

}  // namespace fakes
