#pragma once
// The process-wide owner of the render buffers: one per call id, made on demand and kept for
// the life of the process, plus the one preview (self-view) buffer. Thread-safe.

#include <map>
#include <memory>

#include "platform/base/Mutex.h"
#include "platform/logging/NUVLog.h"
#include "render/RenderBuffer.h"

class RenderBufferFactory {
 public:
  /// The process's factory, made at first use.
  static RenderBufferFactory* get();
  /// The logger "rivez.renderbuffers".
  static NUVLoggerHandle getLogger();

  RenderBuffer* getPreviewBuffer();
  /// The buffer stored for callId; with noCreate, null when there is none; otherwise one is
  /// made and stored.
  RenderBuffer* getBufferForCall(int callId, bool noCreate);
  /// The call id for which buffer is stored; -1 for none (the preview buffer included).
  int getCallIdForBuffer(RenderBuffer* buffer);

 private:
  RenderBufferFactory();

  nuv::Mutex mutex_;
  std::unique_ptr<RenderBuffer> preview_;
  std::map<int, std::unique_ptr<RenderBuffer>> callBuffers_;
};
