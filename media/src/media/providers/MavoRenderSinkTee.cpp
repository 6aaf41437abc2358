/*
 * Copies each self-view frame to the renderer of every registered window and reports changes of
 * picture size. One non-recursive mutex guards the renderer map and the last size; the observer is
 * called only after it is released, so it may call back into the tee.
 */
#include "media/src/media/providers/MavoRenderSinkTee.h"

#include <vector>

#include "media/src/media/providers/MavoVideoFormatImpl.h"

namespace nuv {
namespace ecc {

void MavoRenderSinkTee::addRenderer(void* window, std::shared_ptr<platform::VideoRenderer> renderer) {
  if (!renderer) return;
  // Declared before the lock, so the old renderer is destroyed after the mutex is released.
  std::shared_ptr<platform::VideoRenderer> replaced;
  std::lock_guard<std::mutex> lock(mutex_);
  std::shared_ptr<platform::VideoRenderer>& slot = renderers_[window];
  replaced.swap(slot);
  slot = std::move(renderer);
}

bool MavoRenderSinkTee::removeRenderer(void* window) {
  std::shared_ptr<platform::VideoRenderer> removed;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = renderers_.find(window);
  if (it == renderers_.end()) return false;
  removed = std::move(it->second);
  renderers_.erase(it);
  return true;
}

bool MavoRenderSinkTee::hasRenderers() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !renderers_.empty();
}

void MavoRenderSinkTee::reset() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The renderers are reset but stay registered. With the size back at 0 by 0, the next valid
    // frame is reported as a change.
    for (auto& entry : renderers_) entry.second->reset();
    width_ = 0;
    height_ = 0;
  }
  if (observer_ != nullptr) observer_->onVideoResolutionChanged(nullptr, 0, 0);
}

void MavoRenderSinkTee::render(NUV::media::rtp::MediaFormat* format, const void* data, unsigned size) {
  if (format == nullptr || data == nullptr || size == 0) return;
  std::shared_ptr<VideoFormat> videoFormat = MavoVideoFormatImpl::create(*format);
  if (videoFormat->getLayout() == VideoLayoutEnum::eUnknown || videoFormat->getWidth() == 0 ||
      videoFormat->getHeight() == 0)
    return;
  const unsigned width = static_cast<unsigned>(videoFormat->getWidth());
  const unsigned height = static_cast<unsigned>(videoFormat->getHeight());
  bool changed = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Rendering under the lock means that once removeRenderer returns, its renderer gets no more
    // frames.
    for (auto& entry : renderers_) entry.second->render(videoFormat, data, size);
    // Example: after 1280x720, another 1280x720 frame reports nothing, while 640x360 is stored and
    // reported once.
    if (width != width_ || height != height_) {
      width_ = width;
      height_ = height;
      changed = true;
    }
  }
  if (changed && observer_ != nullptr) observer_->onVideoResolutionChanged(nullptr, width, height);
}

}  // namespace ecc
}  // namespace nuv
