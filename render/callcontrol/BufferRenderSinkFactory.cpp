/*
 * Chooses the sink that receives a window's decoded frames. create() asks the registered clients
 * in the order they were added; when none claims the window, it treats the pointer as a
 * RenderBuffer address, but only after RenderBufferFactory confirms that it knows it. Frames then
 * go from the sink's render() into RenderBuffer::writeFrame(). The client list is shared between
 * threads under mutex_.
 */
#include "render/BufferRenderSinkFactory.h"

#include <algorithm>
#include <atomic>

#include "platform/base/ScopedLock.h"
#include "render/RenderBuffer.h"
#include "render/RenderBufferFactory.h"

namespace {

// A window that is neither claimed by a client nor one of the factory's buffers: its frames are
// dropped rather than written through an unknown pointer.
class DroppingRenderSink : public nuv::ecc::RenderSink {
 public:
  explicit DroppingRenderSink(void* window) : window_(window) {}
  void render(std::shared_ptr<nuv::ecc::VideoFormat>, const void*, unsigned) override {
    // fetch_add returns the count before the increment, so just the first dropped frame is logged,
    // even when several threads render at once.
    if (dropped_.fetch_add(1) == 0)
      NUV_LOGF(BufferRenderSinkFactory::getLogger(), NUVLogLevel_Warning,
               "dropping frames for window %p: not a render buffer", window_);
  }

 private:
  void* window_;
  std::atomic<unsigned long> dropped_{0};
};

}  // namespace

// The buffer is not owned, so it has to outlive the sink. The renderer type is ignored.
BufferRenderSink::BufferRenderSink(RenderBuffer* buffer, nuv::ecc::RendererTypeEnum::RendererType)
    : buffer_(buffer) {}

void BufferRenderSink::render(std::shared_ptr<nuv::ecc::VideoFormat> format, const void* data,
                              unsigned length) {
  // create() makes a sink without a buffer for a null window; its frames end here without a log
  // line.
  if (buffer_ == nullptr) return;
  if (logFirstRender_) {
    NUV_LOGF(BufferRenderSinkFactory::getLogger(), NUVLogLevel_Info,
             "BufferRenderSink::render() called for BufferRenderSink=%p", static_cast<void*>(this));
    logFirstRender_ = false;
  }
  buffer_->writeFrame(std::move(format), data, length);
}

NUVLoggerHandle BufferRenderSinkFactory::getLogger() { return RenderBufferFactory::getLogger(); }

void BufferRenderSinkFactory::AddClient(
    const std::shared_ptr<IBufferRenderSinkFactoryClient>& client) {
  if (!client) return;
  nuv::ScopedLock lock(mutex_);
  // A client that is already listed keeps its place, so a repeated add does not change the order
  // in which create() asks.
  if (std::find(clients_.begin(), clients_.end(), client) != clients_.end()) return;
  NUV_LOGF(getLogger(), NUVLogLevel_Info, "BufferRenderSinkFactory::AddClient adding client %p",
           static_cast<void*>(client.get()));
  clients_.push_back(client);
}

void BufferRenderSinkFactory::RemoveClient(
    const std::shared_ptr<IBufferRenderSinkFactoryClient>& client) {
  NUV_LOGF(getLogger(), NUVLogLevel_Info, "BufferRenderSinkFactory::RemoveClient removing client %p",
           static_cast<void*>(client.get()));
  nuv::ScopedLock lock(mutex_);
  clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

size_t BufferRenderSinkFactory::clientCount() const {
  nuv::ScopedLock lock(mutex_);
  return clients_.size();
}

nuv::ecc::RenderSink* BufferRenderSinkFactory::create(void* window,
                                                      nuv::ecc::RendererTypeEnum::RendererType type) {
  nuv::ecc::RenderSink* sink = nullptr;
  {
    // The lock stays held while clients are asked, so the list cannot change during the loop. It
    // is released before RenderBufferFactory is called, which takes a lock of its own.
    nuv::ScopedLock lock(mutex_);
    for (const auto& client : clients_) {
      NUV_LOGF(getLogger(), NUVLogLevel_Info,
               "BufferRenderSinkFactory create checking client %p with window %p",
               static_cast<void*>(client.get()), window);
      // The first client to return a sink wins, and the clients after it are not asked.
      sink = client->GetSinkForWindow(window);
      if (sink) {
        NUV_LOGF(getLogger(), NUVLogLevel_Info, "BufferRenderSinkFactory client %p returned sink %p",
                 static_cast<void*>(client.get()), static_cast<void*>(sink));
        break;
      }
    }
  }
  if (sink) return sink;
  if (window == nullptr) {
    sink = new BufferRenderSink(nullptr, type);
  } else {
    RenderBufferFactory* buffers = RenderBufferFactory::get();
    // This check has to come before the cast below: window is an untyped pointer, and writing
    // through one that is no RenderBuffer would corrupt memory.
    if (!buffers || !buffers->isKnownBuffer(window)) {
      NUV_LOGF(getLogger(), NUVLogLevel_Warning,
               "BufferRenderSinkFactory window %p is no render buffer: its frames are dropped",
               window);
      return new DroppingRenderSink(window);
    }
    auto* buffer = static_cast<RenderBuffer*>(window);
    // Makes the next frame written to this buffer carry ZRL_FLAG_FIRST_FRAME, so listeners can
    // tell where the new sink's frames start.
    buffer->logNextFrame();
    sink = new BufferRenderSink(buffer, type);
  }
  NUV_LOGF(getLogger(), NUVLogLevel_Info,
           "BufferRenderSinkFactory creating BufferRenderSink=%p RenderBuffer=%p",
           static_cast<void*>(sink), window);
  return sink;
}

nuv::ecc::VideoLayoutEnum::VideoLayout BufferRenderSinkFactory::getSupportedVideoLayout(
    nuv::ecc::RendererTypeEnum::RendererType) const {
  return nuv::ecc::VideoLayoutEnum::eBGR24;
}
