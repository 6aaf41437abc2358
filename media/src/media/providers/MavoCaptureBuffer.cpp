/*
 * Passes data pointer and size requests on to the held engine buffer and hands that buffer out for
 * pushing. An empty handle is logged and answered with null or 0 instead of being dereferenced.
 */
#include "media/src/media/providers/MavoCaptureBuffer.h"

#include "media/src/media/providers/ProviderLog.h"

namespace nuv {
namespace ecc {

using namespace providerlog;
using NUV::media::rtp::SharedPtr;

void* MavoCaptureBuffer::getData() {
  if (buffer_ == SharedPtr<NUV::media::rtp::CaptureBuffer>()) {
    MODEL_LOG(ecc(), NUVLogLevel_Warning, "Attempt to getData for expired Capture Buffer");
    return nullptr;
  }
  return buffer_->getDataPtr();
}

unsigned MavoCaptureBuffer::getDataSize() {
  if (buffer_ == SharedPtr<NUV::media::rtp::CaptureBuffer>()) {
    MODEL_LOG(ecc(), NUVLogLevel_Warning, "Attempt to getDataSize for expired Capture Buffer");
    return 0;
  }
  return buffer_->getDataSize();
}

// An empty handle is logged but still returned, so the caller receives it as an empty SharedPtr.
SharedPtr<NUV::media::rtp::CaptureBuffer> MavoCaptureBuffer::getRealCaptureBuffer() {
  if (buffer_ == SharedPtr<NUV::media::rtp::CaptureBuffer>())
    MODEL_LOG(ecc(), NUVLogLevel_Warning, "Attempt to getRealCaptureBuffer for expired Capture Buffer");
  return buffer_;
}

}  // namespace ecc
}  // namespace nuv
