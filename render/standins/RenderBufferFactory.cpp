/*
 * Keeps the buffers that video frames are written to, behind one process-wide factory. The preview
 * buffer is made with the factory, a call's buffer on the first request for its id. Callers get
 * raw pointers while the factory keeps ownership, and the lookups by id and by pointer take the
 * same mutex.
 */
#include "render/RenderBufferFactory.h"

#include <sstream>

#include "platform/base/ScopedLock.h"

namespace {
std::string pointerText(const void* p) {
  std::ostringstream out;
  out << p;
  return out.str();
}
}  // namespace

RenderBufferFactory* RenderBufferFactory::get() {
  // Never destroyed: render threads may still write into buffers while the process ends.
  static RenderBufferFactory* factory = new RenderBufferFactory();
  return factory;
}

NUVLoggerHandle RenderBufferFactory::getLogger() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("rivez.renderbuffers");
  return logger;
}

RenderBufferFactory::RenderBufferFactory() : preview_(new RenderBuffer()) {}

RenderBuffer* RenderBufferFactory::getPreviewBuffer() { return preview_.get(); }

RenderBuffer* RenderBufferFactory::getBufferForCall(int callId, bool noCreate) {
  nuv::ScopedLock lock(mutex_);
  auto it = callBuffers_.find(callId);
  if (it != callBuffers_.end()) return it->second.get();
  // A caller that only probes passes noCreate: an unknown id then leaves the map as it was.
  if (noCreate) {
    NUV_LOG(getLogger(), NUVLogLevel_Debug, "RenderBufferFactory::getBufferForCall() returning NULL");
    return nullptr;
  }
  RenderBuffer* buffer = new RenderBuffer();
  callBuffers_[callId].reset(buffer);
  NUV_LOG(getLogger(), NUVLogLevel_Info,
          "RenderBufferFactory::getBufferForCall() returning new RenderBuffer=" + pointerText(buffer));
  return buffer;
}

int RenderBufferFactory::getCallIdForBuffer(RenderBuffer* buffer) {
  nuv::ScopedLock lock(mutex_);
  // Compares addresses without dereferencing the argument. The preview buffer is not in this map,
  // so it gives -1 too.
  for (const auto& entry : callBuffers_)
    if (entry.second.get() == buffer) return entry.first;
  return -1;
}
