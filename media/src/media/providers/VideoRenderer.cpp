/*
 * Passes the frames of one window to its sink and watches their size on the way. The factory
 * pointer is shared by the whole process but read only once per renderer, at construction, so
 * installing another factory leaves existing renderers as they are. render() updates the stored
 * size under the mutex, then calls the observer and after it the sink.
 */
#include "media/src/media/providers/VideoRenderer.h"

#include <atomic>

#include "media/src/media/providers/ProviderLog.h"

namespace nuv {
namespace ecc {
namespace platform {

using namespace providerlog;

namespace {

// Set by the host once, read whenever a renderer is made: atomic, so neither needs a lock.
std::atomic<RenderSinkFactory*> renderSinkFactory{nullptr};

}  // namespace

void VideoRenderer::setRenderSinkFactory(RenderSinkFactory* factory) { renderSinkFactory = factory; }

VideoLayoutEnum::VideoLayout VideoRenderer::getSupportedVideoLayout(RendererTypeEnum::RendererType type) {
  // Loaded once into a local, so the pointer tested is also the one used, even if another thread
  // installs a different factory meanwhile.
  RenderSinkFactory* factory = renderSinkFactory;
  if (factory == nullptr) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "RenderSinkFactory is NULL, using default VideoLayout I420");
    return VideoLayoutEnum::eI420;
  }
  return factory->getSupportedVideoLayout(type);
}

VideoRenderer::VideoRenderer(void* window, VideoRenderObserver* observer, RendererTypeEnum::RendererType type)
    : window_(window), sink_(nullptr), observer_(observer) {
  RenderSinkFactory* factory = renderSinkFactory;
  if (factory != nullptr) sink_ = factory->create(window, type);
}

VideoRenderer::~VideoRenderer() { delete sink_; }

void VideoRenderer::render(std::shared_ptr<VideoFormat> format, const void* data, unsigned size) {
  if (!format) return;
  const unsigned width = static_cast<unsigned>(format->getWidth());
  const unsigned height = static_cast<unsigned>(format->getHeight());
  // Carries the result out of the locked block. The mutex is not recursive, so an observer that
  // called reset() from its callback would deadlock if it were still held.
  bool changed = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // After construction or reset the stored size is 0 by 0, so the first frame reports.
    if (width != width_ || height != height_) {
      changed = true;
      NUV_LOGF(ecc(), NUVLogLevel_Info, "New Resolution for window %p: %ux%u", window_, width, height);
    }
    width_ = width;
    height_ = height;
    if (!started_) {
      started_ = true;
      NUV_LOGF(ecc(), NUVLogLevel_Info, "Rendering Started for window %p", window_);
    }
  }
  // Frames of 640x480, 640x480 and 1280x720 after construction give two reports, for the first and
  // the third, each before the sink gets that frame.
  if (changed && observer_ != nullptr) observer_->onVideoResolutionChanged(window_, width, height);
  if (sink_ != nullptr) sink_->render(format, data, size);
}

void VideoRenderer::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  NUV_LOGF(ecc(), NUVLogLevel_Info, "Resetting Resolution for window %p: 0x0", window_);
  width_ = 0;
  height_ = 0;
  started_ = false;
}

}  // namespace platform
}  // namespace ecc
}  // namespace nuv
