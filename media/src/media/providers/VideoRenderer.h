#pragma once
// One window of the render path: asks the process-wide render-sink factory (installed by the
// host through VideoControl::setRenderSinkFactory) for the window's sink, hands it every frame
// and tells the window's observer when the picture size changes (the first frame after
// construction or reset() always does). Without a factory it has no sink but still reports
// sizes.
//
// Threading: render on the engine's render thread, reset on the API threads; the mutex guards
// the size and the started flag only, and the observer and sink are called outside it.

#include <memory>
#include <mutex>

#include "media/src/media/contract/RenderSink.h"
#include "media/src/media/contract/RenderSinkFactory.h"
#include "media/src/media/contract/VideoRenderObserver.h"

namespace nuv {
namespace ecc {
namespace platform {

class VideoRenderer : public RenderSink {
 public:
  /// Not owned; null: renderers made afterwards get no sink.
  static void setRenderSinkFactory(RenderSinkFactory* factory);
  /// The layout the factory's sinks of that type take; I420 (with an error line) without one.
  static VideoLayoutEnum::VideoLayout getSupportedVideoLayout(RendererTypeEnum::RendererType type);

  VideoRenderer(void* window, VideoRenderObserver* observer, RendererTypeEnum::RendererType type);
  ~VideoRenderer() override;
  VideoRenderer(const VideoRenderer&) = delete;
  VideoRenderer& operator=(const VideoRenderer&) = delete;

  /// A null format does nothing.
  void render(std::shared_ptr<VideoFormat> format, const void* data, unsigned size) override;
  /// Forgets the picture size: the next frame reports its size again.
  void reset();

  void* window() const { return window_; }
  bool hasSink() const { return sink_ != nullptr; }

 private:
  void* window_;
  RenderSink* sink_;  // owned; null without a factory
  bool started_ = false;
  VideoRenderObserver* observer_;
  unsigned width_ = 0;
  unsigned height_ = 0;
  std::mutex mutex_;
};

}  // namespace platform
}  // namespace ecc
}  // namespace nuv
