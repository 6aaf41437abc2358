#pragma once
// The host-facing video control: render-sink factory, preview windows, camera choice and the
// performance score that decides video quality. The empty device name is the system default.

#include <string>
#include <vector>

namespace nuv {
namespace ecc {

class RenderSinkFactory;
class VideoRenderObserver;

class VideoControl {
 public:
  virtual ~VideoControl() {}
  /// The factory that makes the render sink of every window (not owned).
  virtual bool setRenderSinkFactory(RenderSinkFactory* factory) = 0;
  /// A self-view window outside any call.
  virtual bool addPreviewWindow(void* window, VideoRenderObserver* observer) = 0;
  virtual bool removePreviewWindow(void* window) = 0;
  virtual std::vector<std::string> getCaptureDevices() = 0;
  /// The active camera.
  virtual std::string getCaptureDevice() = 0;
  virtual std::string getDefaultCaptureDevice() = 0;
  virtual bool setCaptureDevice(const std::string& device) = 0;
  /// Runs the media engine's processor benchmark and returns its score.
  virtual int calculatePerformanceScore() const = 0;
  /// Values below -1 count as -1.
  virtual void setPerformanceScore(int score) = 0;
  virtual int getPerformanceScore() const = 0;
};

}  // namespace ecc
}  // namespace nuv
