#pragma once
// The render-sink factory the call-control wrapper installs in the video control: a window a
// client claims gets the client's sink; a window that is one of RenderBufferFactory's buffers
// gets a BufferRenderSink that writes into it; any other window gets a sink that drops its
// frames (logged), so no unknown pointer is ever written through. Thread-safe.

#include <memory>
#include <vector>

#include "media/src/media/contract/RenderSinkFactory.h"
#include "platform/base/Mutex.h"
#include "platform/logging/NUVLog.h"
#include "render/IBufferRenderSinkFactoryClient.h"

class RenderBuffer;

/// Writes every frame of a window into that window's RenderBuffer; a null buffer drops them.
class BufferRenderSink : public nuv::ecc::RenderSink {
 public:
  BufferRenderSink(RenderBuffer* buffer, nuv::ecc::RendererTypeEnum::RendererType type);
  void render(std::shared_ptr<nuv::ecc::VideoFormat> format, const void* data,
              unsigned length) override;
  RenderBuffer* buffer() const { return buffer_; }

 private:
  RenderBuffer* buffer_;
  bool logFirstRender_ = true;
};

class BufferRenderSinkFactory : public nuv::ecc::RenderSinkFactory {
 public:
  /// The logger "rivez.renderbuffers".
  static NUVLoggerHandle getLogger();

  /// Added once; clients are asked in the order they were added. Null is ignored.
  void AddClient(const std::shared_ptr<IBufferRenderSinkFactoryClient>& client);
  void RemoveClient(const std::shared_ptr<IBufferRenderSinkFactoryClient>& client);
  size_t clientCount() const;

  /// Clients are asked under the factory's lock: GetSinkForWindow must not call back here.
  nuv::ecc::RenderSink* create(void* window, nuv::ecc::RendererTypeEnum::RendererType type) override;
  /// Always packed 24-bit, blue byte first.
  nuv::ecc::VideoLayoutEnum::VideoLayout getSupportedVideoLayout(
      nuv::ecc::RendererTypeEnum::RendererType type) const override;

 private:
  mutable nuv::Mutex mutex_;
  std::vector<std::shared_ptr<IBufferRenderSinkFactoryClient>> clients_;
};
