#pragma once
// Makes the render sink for every window a media provider is given (installed through
// VideoControl::setRenderSinkFactory). Called on the provider's threads.

#include "media/src/media/contract/RenderSink.h"
#include "media/src/media/contract/RendererTypeEnum.h"
#include "media/src/media/contract/VideoLayoutEnum.h"

namespace nuv {
namespace ecc {

class RenderSinkFactory {
 public:
  virtual ~RenderSinkFactory() {}
  /// A new sink for window, owned by the caller; never null.
  virtual RenderSink* create(void* window, RendererTypeEnum::RendererType type) = 0;
  /// The pixel layout the factory's sinks want for that kind of renderer.
  virtual VideoLayoutEnum::VideoLayout getSupportedVideoLayout(
      RendererTypeEnum::RendererType type) const = 0;
};

}  // namespace ecc
}  // namespace nuv
