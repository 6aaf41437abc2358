/*
 * Copies each incoming frame into a ZrlBuffer and hands it to the frame listeners on the writer's
 * thread. The copy is made before mutex_ is taken; the lock covers the counter, the first-frame
 * flag and the listener set. Listeners are held weakly, so registering one does not keep it alive.
 */
#include "render/RenderBuffer.h"

#include <cstring>
#include <vector>

#include "platform/base/ScopedLock.h"
#include "render/RenderBufferFactory.h"

RenderBuffer::RenderBuffer(std::shared_ptr<ZrlBufferFactory> factory)
    : factory_(std::move(factory)) {}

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

size_t RenderBuffer::listenerCount() const {
  nuv::ScopedLock lock(mutex_);
  return listeners_.size();
}

int RenderBuffer::writeFrame(std::shared_ptr<nuv::ecc::VideoFormat> format, const void* data,
                             unsigned length) {
  // Null data is accepted with length 0, and such an empty frame is still counted and delivered.
  // The result is 0 for refused and delivered frames alike.
  if (!format || !factory_ || (data == nullptr && length != 0)) return 0;
  const int width = format->getWidth();
  const int height = format->getHeight();
  std::shared_ptr<ZrlBuffer> frame = factory_->createZrlBuffer(
      width > 0 ? width : 0, height > 0 ? height : 0, length, format->getLayout());
  if (!frame) return 0;
  if (length != 0) std::memcpy(frame->getData(), data, length);

  // Weak copies let a listener that dies before its turn be skipped; one removed after the
  // snapshot can still get this frame.
  std::vector<std::weak_ptr<FrameListener>> snapshot;
  {
    nuv::ScopedLock lock(mutex_);
    ++frames_;
    if (logNextFrame_) {
      NUV_LOGF(RenderBufferFactory::getLogger(), NUVLogLevel_Info,
               "RenderBuffer::writeFrame() frames starting RenderBuffer=%p",
               static_cast<void*>(this));
      logNextFrame_ = false;
      frame->setFlag(ZrlBuffer::ZRL_FLAG_FIRST_FRAME);
    }
    for (auto it = listeners_.begin(); it != listeners_.end();) {
      // Dead listeners are cleared out only here, so listenerCount() may include them until the
      // next frame.
      if (it->expired()) {
        it = listeners_.erase(it);
      } else {
        snapshot.push_back(*it);
        ++it;
      }
    }
  }
  // Listeners run after the lock is released, so they may call back into the buffer.
  for (auto& entry : snapshot)
    if (auto listener = entry.lock()) listener->onFrameReady(this, frame);
  return 0;
}
