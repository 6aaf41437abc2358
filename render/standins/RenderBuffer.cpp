/*
 * Turns each written frame into a newly allocated ZrlBuffer and delivers it to the live listeners
 * on the writer's thread. mutex_ covers the counter, the first-frame flag and the weakly held
 * listener set, but not the copy or the callbacks.
 */
#include "render/RenderBuffer.h"

#include <cstring>
#include <vector>

#include "platform/base/ScopedLock.h"
#include "render/RenderBufferFactory.h"

RenderBuffer::RenderBuffer() = default;

void RenderBuffer::addFrameListener(std::shared_ptr<FrameListener> listener) {
  if (!listener) return;
  nuv::ScopedLock lock(mutex_);
  listeners_.insert(listener);
}

void RenderBuffer::removeFrameListener(std::shared_ptr<FrameListener> listener) {
  if (!listener) return;
  nuv::ScopedLock lock(mutex_);
  listeners_.erase(listener);
}

RenderBuffer& RenderBuffer::logNextFrame() {
  nuv::ScopedLock lock(mutex_);
  logNextFrame_ = true;
  return *this;
}

uint64_t RenderBuffer::framesWritten() const {
  nuv::ScopedLock lock(mutex_);
  return frames_;
}

int RenderBuffer::writeFrame(std::shared_ptr<nuv::ecc::VideoFormat> format, const void* data,
                             unsigned length) {
  // A null pointer with length 0 passes as an empty frame, which is counted and delivered.
  if (!format || (data == nullptr && length != 0)) return 0;
  const int width = format->getWidth();
  const int height = format->getHeight();
  // Negative sizes become 0, so -1x480 is stored as 0x480.
  auto frame = std::make_shared<ZrlBuffer>(width > 0 ? width : 0, height > 0 ? height : 0, length,
                                           format->getLayout());
  if (length != 0) std::memcpy(frame->getData(), data, length);

  // Strong pointers keep these listeners alive until all callbacks are done, even if one is
  // removed or released elsewhere meanwhile.
  std::vector<std::shared_ptr<FrameListener>> live;
  bool first = false;
  {
    nuv::ScopedLock lock(mutex_);
    ++frames_;
    // Read and cleared under one lock, so with several writers a single frame gets the flag.
    first = logNextFrame_;
    logNextFrame_ = false;
    for (auto it = listeners_.begin(); it != listeners_.end();) {
      if (auto listener = it->lock()) {
        live.push_back(listener);
        ++it;
      } else {
        it = listeners_.erase(it);
      }
    }
  }
  if (first) {
    // Has to happen before delivery, since listeners share this same frame object.
    frame->setFlag(ZrlBuffer::ZRL_FLAG_FIRST_FRAME);
    NUV_LOGF(RenderBufferFactory::getLogger(), NUVLogLevel_Info,
             "RenderBuffer=%p first frame %dx%d, %u bytes", static_cast<void*>(this), width,
             height, length);
  }
  // Listeners run after the lock is released, so they may call back into the buffer.
  for (auto& listener : live) listener->onFrameReady(this, frame);
  return 0;
}
