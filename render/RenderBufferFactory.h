#pragma once
// The process-wide owner of the render buffers: one per call id, made on demand, plus the one
// preview (self-view) buffer. All share one frame pool. Thread-safe.

#include <map>
#include <memory>

#include "platform/base/Mutex.h"
#include "platform/logging/NUVLog.h"
#include "render/RenderBuffer.h"

class RenderBufferFactory {
 public:
  /// The process's factory, made once at first use (also when threads race for it); null when
  /// the frame pool could not be made, in which case the next call tries again.
  static RenderBufferFactory* get();
  /// The logger "rivez.renderbuffers".
  static NUVLoggerHandle getLogger();

  RenderBufferFactory(std::shared_ptr<ZrlBufferFactory> factory,
                      std::unique_ptr<RenderBuffer> preview);
  ~RenderBufferFactory();

  RenderBuffer* getPreviewBuffer();
  /// The buffer stored for callId; with existingOnly, null when there is none; otherwise one is
  /// made and stored.
  RenderBuffer* getBufferForCall(int callId, bool existingOnly);
  /// Releases the call's buffer; unknown ids are ignored.
  void removeCallId(int callId);
  /// The call id for which buffer is stored; -1 for none (the preview buffer included).
  int getCallIdForBuffer(RenderBuffer* buffer);
  /// Whether buffer is one this factory made and still holds.
  bool isKnownBuffer(const void* buffer);

  const std::shared_ptr<ZrlBufferFactory>& frameFactory() const { return factory_; }

 private:
  nuv::Mutex mutex_;
  std::shared_ptr<ZrlBufferFactory> factory_;
  std::unique_ptr<RenderBuffer> preview_;
  std::map<int, std::unique_ptr<RenderBuffer>> callBuffers_;
};
