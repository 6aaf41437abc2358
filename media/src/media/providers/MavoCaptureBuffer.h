#pragma once
// A frame buffer of an engine capture sink as call control's CaptureBuffer. It keeps its
// engine buffer for its whole life, also after its sink has ended.

#include "media/mavo/src/main/MAVOGrabberFactory.h"
#include "media/src/media/contract/CaptureBuffer.h"

namespace nuv {
namespace ecc {

class MavoCaptureBuffer : public CaptureBuffer {
 public:
  explicit MavoCaptureBuffer(NUV::media::rtp::SharedPtr<NUV::media::rtp::CaptureBuffer> buffer)
      : buffer_(buffer) {}
  void* getData() override;
  unsigned getDataSize() override;
  /// The engine buffer, to push.
  virtual NUV::media::rtp::SharedPtr<NUV::media::rtp::CaptureBuffer> getRealCaptureBuffer();

 private:
  const NUV::media::rtp::SharedPtr<NUV::media::rtp::CaptureBuffer> buffer_;
};

}  // namespace ecc
}  // namespace nuv
