#pragma once
// The video control that the call-control manager hands the host: forwards every operation to
// the provider's video control until the manager detaches it with destroy(), after which each
// call is logged at warning level on "nuv.ecc.api" and answered with a harmless value (false,
// empty, -1). Every call is logged at info level first.
//
// destroy() may race calls from the host's threads: the held control is copied under a small
// lock and the call forwarded outside it, so a forward in progress keeps the control alive
// until it returns.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/src/media/contract/VideoControl.h"

namespace nuv {
namespace ecc {

class VideoControlWrapper : public VideoControl {
 public:
  explicit VideoControlWrapper(std::shared_ptr<VideoControl> control);
  ~VideoControlWrapper() override;

  bool setRenderSinkFactory(RenderSinkFactory* factory) override;
  bool addPreviewWindow(void* window, VideoRenderObserver* observer) override;
  bool removePreviewWindow(void* window) override;
  std::vector<std::string> getCaptureDevices() override;
  std::string getCaptureDevice() override;
  std::string getDefaultCaptureDevice() override;
  bool setCaptureDevice(const std::string& device) override;
  int calculatePerformanceScore() const override;
  void setPerformanceScore(int score) override;
  int getPerformanceScore() const override;
  /// Drops the control for good; harmless to repeat.
  virtual void destroy();

 private:
  std::shared_ptr<VideoControl> control() const;

  mutable std::mutex mutex_;
  std::shared_ptr<VideoControl> control_;
};

}  // namespace ecc
}  // namespace nuv
