#pragma once
// The engine's render sink of one video stream or of the self view: hands every decoded
// picture to the renderer of each attached window, in the order of the window handles, and
// tells its owner (the observer, with a null window) once per change of the picture size,
// whether or not a window is attached.
//
// The engine keeps only a plain pointer to the tee, so its owner withdraws it from the engine
// before letting it go.
//
// Threading: render on the engine's render thread; windows are added, removed and reset on the
// API threads. The tee's mutex keeps them apart: a removed window gets no later frame. Window
// observers and sinks run under that mutex (they must not add or remove windows of this tee);
// the tee's own observer runs after it is released.

#include <map>
#include <memory>
#include <mutex>

#include "media/mavo/src/main/MAVORenderer.h"
#include "media/src/media/contract/VideoRenderObserver.h"
#include "media/src/media/providers/VideoRenderer.h"

namespace nuv {
namespace ecc {

class MavoRenderSinkTee : public NUV::media::rtp::RenderSink {
 public:
  explicit MavoRenderSinkTee(VideoRenderObserver* observer) : observer_(observer) {}
  virtual ~MavoRenderSinkTee() = default;
  MavoRenderSinkTee(const MavoRenderSinkTee&) = delete;
  MavoRenderSinkTee& operator=(const MavoRenderSinkTee&) = delete;

  /// A null renderer is ignored; a window already present gets the new renderer.
  void addRenderer(void* window, std::shared_ptr<platform::VideoRenderer> renderer);
  /// True when the window had a renderer.
  bool removeRenderer(void* window);
  bool hasRenderers();
  /// Every window forgets its picture size; the owner hears 0 by 0.
  void reset();

  /// From the engine: frames without data, of size 0, not video or of an unknown layout are
  /// dropped.
  void render(NUV::media::rtp::MediaFormat* format, const void* data, unsigned size) override;
  using NUV::media::rtp::RenderSink::render;

 private:
  std::mutex mutex_;
  std::map<void*, std::shared_ptr<platform::VideoRenderer>> renderers_;
  VideoRenderObserver* observer_;
  unsigned width_ = 0;
  unsigned height_ = 0;
};

}  // namespace ecc
}  // namespace nuv
