/*
 * Allocates frame buffers from an engine sink and pushes filled ones back to it. Both calls first
 * take a copy of the handle under the mutex, so an invalidation meanwhile cannot take the sink
 * away from a call in progress. The capturing flag is separate: changing it neither needs nor
 * alters the handle.
 */
#include "media/src/media/providers/MavoCaptureSink.h"

#include "media/src/media/providers/MavoCaptureBuffer.h"
#include "media/src/media/providers/MavoVideoFormatImpl.h"
#include "media/src/media/providers/ProviderLog.h"

namespace nuv {
namespace ecc {

using namespace providerlog;
using namespace NUV::media::rtp;

MavoCaptureSink::Handle MavoCaptureSink::handle() {
  std::lock_guard<std::mutex> lock(mutex_);
  return sink_;
}

std::shared_ptr<CaptureBuffer> MavoCaptureSink::allocBuffer(VideoLayoutEnum::VideoLayout layout, unsigned width,
                                                            unsigned height) {
  Handle sink = handle();
  if (sink == Handle()) {
    MODEL_LOG(ecc(), NUVLogLevel_Warning, "Attempt to allocBuffer for expired Capture Sink");
    return nullptr;
  }
  MediaFormat format{MEDIA_TYPE_VIDEO, MavoVideoFormatImpl::eccToMavo(layout), width, height};
  MAVOError error(MAVO_NO_ERROR);
  SharedPtr<NUV::media::rtp::CaptureBuffer> buffer = sink->allocBuffer(&format, &error);
  // A failed allocation shows as an empty buffer and is returned as null; the error object is not
  // looked at.
  if (buffer == SharedPtr<NUV::media::rtp::CaptureBuffer>()) return nullptr;
  return std::make_shared<MavoCaptureBuffer>(buffer);
}

void MavoCaptureSink::pushCapture(std::shared_ptr<CaptureBuffer> buffer) {
  // A null buffer fails this cast as well, so it is logged and dropped like one of a foreign type.
  std::shared_ptr<MavoCaptureBuffer> ours = std::dynamic_pointer_cast<MavoCaptureBuffer>(buffer);
  if (!ours) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Could not cast CaptureBufferPtr to MavoCaptureBuffer");
    return;
  }
  Handle sink = handle();
  if (sink == Handle()) {
    MODEL_LOG(ecc(), NUVLogLevel_Warning, "Attempt to pushCapture for expired Capture Sink");
    return;
  }
  MAVOError error(MAVO_NO_ERROR);
  sink->pushCapture(ours->getRealCaptureBuffer(), &error);
}

void MavoCaptureSink::doInvalidate() {
  // Declared before the lock so that it is destroyed after the unlock: if this was the last
  // reference, the engine sink is released outside the mutex.
  Handle dropped;
  std::lock_guard<std::mutex> lock(mutex_);
  dropped = sink_;
  sink_ = Handle();
}

bool MavoCaptureSink::startCapturing() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (capturing_) return false;
  capturing_ = true;
  return true;
}

bool MavoCaptureSink::stopCapturing() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!capturing_) return false;
  capturing_ = false;
  return true;
}

}  // namespace ecc
}  // namespace nuv
