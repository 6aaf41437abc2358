/*
 * Maps a window to the sink for its frames: a client's own sink if one claims the window, else a
 * sink that writes into the window's RenderBuffer, else one that drops everything. The pointer is
 * checked against RenderBufferFactory before it is used as a buffer. create() does all of this
 * under mutex_, which also guards the client list.
 */
#include "render/BufferRenderSinkFactory.h"

#include <algorithm>

#include "platform/base/ScopedLock.h"
#include "render/RenderBuffer.h"
#include "render/RenderBufferFactory.h"

namespace {

// Writes every frame of a window into that window's RenderBuffer.
class BufferRenderSink : public nuv::ecc::RenderSink {
 public:
  explicit BufferRenderSink(RenderBuffer* buffer) : buffer_(buffer) {}
  void render(std::shared_ptr<nuv::ecc::VideoFormat> format, const void* data,
              unsigned length) override {
    // There is no null check, because create() builds this sink only for a pointer that
    // isKnownBuffer() accepted. The buffer is not owned and has to outlive the sink.
    buffer_->writeFrame(std::move(format), data, length);
  }

 private:
  RenderBuffer* buffer_;
};

// A window that is neither claimed by a client nor one of the factory's buffers: its frames are
// dropped rather than written through an unknown pointer.
class DroppingRenderSink : public nuv::ecc::RenderSink {
 public:
  explicit DroppingRenderSink(void* window) : window_(window) {}
  void render(std::shared_ptr<nuv::ecc::VideoFormat>, const void*, unsigned) override {
    if (dropped_++ == 0)
      NUV_LOGF(BufferRenderSinkFactory::getLogger(), NUVLogLevel_Warning,
               "dropping frames for window %p: not a render buffer", window_);
  }

 private:
  void* window_;
  unsigned long dropped_ = 0;
};

bool isKnownBuffer(void* window) {
  RenderBufferFactory* factory = RenderBufferFactory::get();
  auto* buffer = static_cast<RenderBuffer*>(window);
  // The preview buffer is compared separately because the call lookup covers call buffers only and
  // gives -1 for anything else.
  return buffer == factory->getPreviewBuffer() || factory->getCallIdForBuffer(buffer) != -1;
}

}  // namespace

NUVLoggerHandle BufferRenderSinkFactory::getLogger() { return RenderBufferFactory::getLogger(); }

void BufferRenderSinkFactory::AddClient(
    const std::shared_ptr<IBufferRenderSinkFactoryClient>& client) {
  if (!client) return;
  nuv::ScopedLock lock(mutex_);
  if (std::find(clients_.begin(), clients_.end(), client) == clients_.end())
    clients_.push_back(client);
}

nuv::ecc::RenderSink* BufferRenderSinkFactory::create(void* window,
                                                      nuv::ecc::RendererTypeEnum::RendererType) {
  // Held until return, so clients cannot be added while others are being asked.
  nuv::ScopedLock lock(mutex_);
  for (const auto& client : clients_)
    if (nuv::ecc::RenderSink* sink = client->GetSinkForWindow(window)) return sink;
  if (!isKnownBuffer(window)) return new DroppingRenderSink(window);
  auto* buffer = static_cast<RenderBuffer*>(window);
  // Set before the sink is handed out, so that the first frame it writes is the one flagged.
  buffer->logNextFrame();
  return new BufferRenderSink(buffer);
}

nuv::ecc::VideoLayoutEnum::VideoLayout BufferRenderSinkFactory::getSupportedVideoLayout(
    nuv::ecc::RendererTypeEnum::RendererType) const {
  return nuv::ecc::VideoLayoutEnum::eBGR24;
}
