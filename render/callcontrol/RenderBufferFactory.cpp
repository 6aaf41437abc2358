/*
 * Owns the preview buffer and one RenderBuffer per call id, all of which take their frames from
 * the same ZrlBufferFactory. get() builds the process-wide instance on first use. Callers receive
 * plain pointers: a call's buffer lives until removeCallId() drops it. mutex_ guards the call map,
 * while the preview pointer is set in the constructor and read without the lock.
 */
#include "render/RenderBufferFactory.h"

#include <atomic>
#include <mutex>

#include "platform/base/ScopedLock.h"

namespace {
std::atomic<RenderBufferFactory*> instance{nullptr};
std::mutex instanceMutex;
}  // namespace

RenderBufferFactory* RenderBufferFactory::get() {
  // The acquire load pairs with the release store below, so a thread that sees the pointer also
  // sees the finished object.
  if (RenderBufferFactory* existing = instance.load(std::memory_order_acquire)) return existing;
  std::lock_guard<std::mutex> lock(instanceMutex);
  // Another thread may have built the instance while this one waited for the mutex. The mutex
  // already orders the two, so a relaxed load is enough.
  if (RenderBufferFactory* existing = instance.load(std::memory_order_relaxed)) return existing;
  auto frames = std::make_shared<ZrlBufferFactory>();
  // On failure the instance stays null, and the next call tries again.
  if (!frames->init()) return nullptr;
  auto preview = std::make_unique<RenderBuffer>(frames);
  RenderBuffer* previewAddress = preview.get();
  // Never destroyed: render threads may still write into buffers while the process ends.
  auto* made = new RenderBufferFactory(frames, std::move(preview));
  NUV_LOGF(getLogger(), NUVLogLevel_Info,
           "RenderBufferFactory set new RenderBufferFactory=%p PreviewBuffer=%p",
           static_cast<void*>(made), static_cast<void*>(previewAddress));
  instance.store(made, std::memory_order_release);
  return made;
}

NUVLoggerHandle RenderBufferFactory::getLogger() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("rivez.renderbuffers");
  return logger;
}

RenderBufferFactory::RenderBufferFactory(std::shared_ptr<ZrlBufferFactory> factory,
                                         std::unique_ptr<RenderBuffer> preview)
    : factory_(std::move(factory)), preview_(std::move(preview)) {}

RenderBufferFactory::~RenderBufferFactory() {
  nuv::ScopedLock lock(mutex_);
  callBuffers_.clear();
  preview_.reset();
}

RenderBuffer* RenderBufferFactory::getPreviewBuffer() { return preview_.get(); }

// With existingOnly false, call 7 gets a buffer on the first request and the same address
// afterwards. With existingOnly true, an id without a buffer yields null.
RenderBuffer* RenderBufferFactory::getBufferForCall(int callId, bool existingOnly) {
  nuv::ScopedLock lock(mutex_);
  auto it = callBuffers_.find(callId);
  if (it != callBuffers_.end()) return it->second.get();
  if (existingOnly) {
    NUV_LOG(getLogger(), NUVLogLevel_Info, "RenderBufferFactory::getBufferForCall() returning NULL");
    return nullptr;
  }
  auto buffer = std::make_unique<RenderBuffer>(factory_);
  RenderBuffer* address = buffer.get();
  callBuffers_[callId] = std::move(buffer);
  NUV_LOGF(getLogger(), NUVLogLevel_Info,
           "RenderBufferFactory::getBufferForCall() returning new RenderBuffer=%p",
           static_cast<void*>(address));
  return address;
}

void RenderBufferFactory::removeCallId(int callId) {
  nuv::ScopedLock lock(mutex_);
  // Destroys the buffer, so pointers handed out for this call must no longer be used. An unknown
  // id changes nothing.
  callBuffers_.erase(callId);
}

int RenderBufferFactory::getCallIdForBuffer(RenderBuffer* buffer) {
  nuv::ScopedLock lock(mutex_);
  for (const auto& entry : callBuffers_)
    if (entry.second.get() == buffer) return entry.first;
  // The preview buffer is not in the map, so it also yields -1.
  return -1;
}

// Only compares addresses and never reads through the pointer, so it can be asked about a pointer
// of any origin.
bool RenderBufferFactory::isKnownBuffer(const void* buffer) {
  if (buffer == nullptr) return false;
  if (buffer == preview_.get()) return true;
  nuv::ScopedLock lock(mutex_);
  for (const auto& entry : callBuffers_)
    if (entry.second.get() == buffer) return true;
  return false;
}
