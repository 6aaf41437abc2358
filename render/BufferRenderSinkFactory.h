#pragma once
// The render-sink factory the call-control wrapper installs in the video control: a window a
// client claims gets the client's sink; any other window is a RenderBuffer and gets a sink that
// writes into it. Thread-safe.

#include <memory>
#include <vector>

#include "media/src/media/contract/RenderSinkFactory.h"
#include "platform/base/Mutex.h"
#include "platform/logging/NUVLog.h"
#include "render/IBufferRenderSinkFactoryClient.h"

class BufferRenderSinkFactory : public nuv::ecc::RenderSinkFactory {
 public:
  /// The logger "rivez.renderbuffers".
  static NUVLoggerHandle getLogger();

  /// Added once; clients are asked in the order they were added.
  void AddClient(const std::shared_ptr<IBufferRenderSinkFactoryClient>& client);

  nuv::ecc::RenderSink* create(void* window, nuv::ecc::RendererTypeEnum::RendererType type) override;
  nuv::ecc::VideoLayoutEnum::VideoLayout getSupportedVideoLayout(
      nuv::ecc::RendererTypeEnum::RendererType type) const override;

 private:
  nuv::Mutex mutex_;
  std::vector<std::shared_ptr<IBufferRenderSinkFactoryClient>> clients_;
};
