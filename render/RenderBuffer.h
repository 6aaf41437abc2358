#pragma once
// One call's (or the self view's) frame hand-off point. The render sink the media provider
// makes for the buffer writes every frame here; the buffer copies it into a ZrlBuffer and hands
// that to each live listener. Listeners are held weakly, each at most once. Thread-safe.

#include <cstdint>
#include <memory>
#include <set>

#include "media/src/media/contract/VideoFormat.h"
#include "platform/base/Mutex.h"
#include "render/FrameListener.h"
#include "render/ZrlBuffer.h"

class RenderBuffer {
 public:
  RenderBuffer();

  /// An empty pointer is ignored; a listener already present stays once.
  void addFrameListener(std::shared_ptr<FrameListener> listener);
  void removeFrameListener(std::shared_ptr<FrameListener> listener);
  /// The next frame is logged and marked as the first of a sequence.
  RenderBuffer& logNextFrame();
  /// Copies the frame and hands it to the listeners; always 0.
  int writeFrame(std::shared_ptr<nuv::ecc::VideoFormat> format, const void* data, unsigned length);

  /// Frames written so far (for tests and statistics).
  uint64_t framesWritten() const;

 private:
  mutable nuv::Mutex mutex_;
  std::set<std::weak_ptr<FrameListener>, std::owner_less<std::weak_ptr<FrameListener>>> listeners_;
  bool logNextFrame_ = true;
  uint64_t frames_ = 0;
};
