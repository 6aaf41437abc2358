#pragma once
// Asked by BufferRenderSinkFactory for the sink of a window it might own (the external video
// window claims its own two handles). Null: not mine.

#include "media/src/media/contract/RenderSink.h"

class IBufferRenderSinkFactoryClient {
 public:
  /// A new sink owned by the caller, or null.
  virtual nuv::ecc::RenderSink* GetSinkForWindow(void* window) = 0;

 protected:
  ~IBufferRenderSinkFactoryClient() = default;
};
