#pragma once
// Where an application pushes the frames it captures for presentation sharing, between the
// PresentationControlObserver's onCaptureBegin and onCaptureEnd. One capture thread per sink;
// after the end both operations only log and refuse.

#include <memory>

#include "media/src/media/contract/CaptureBuffer.h"
#include "media/src/media/contract/VideoLayoutEnum.h"

namespace nuv {
namespace ecc {

class CaptureSink {
 public:
  virtual ~CaptureSink() {}
  /// A buffer for one frame of that layout (the packed 24-bit layouts) and size in pixels;
  /// empty when the sink has ended or refuses the format.
  virtual std::shared_ptr<CaptureBuffer> allocBuffer(VideoLayoutEnum::VideoLayout layout,
                                                     unsigned width, unsigned height) = 0;
  /// Hands a filled buffer of this sink to the media engine; other buffers are refused.
  virtual void pushCapture(std::shared_ptr<CaptureBuffer> buffer) = 0;
};

}  // namespace ecc
}  // namespace nuv
