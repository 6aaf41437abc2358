#pragma once
// The media provider's description of one rendered frame, handed to every render sink with
// the frame's bytes.

#include "media/src/media/contract/VideoLayoutEnum.h"

namespace nuv {
namespace ecc {

class VideoFormat {
 public:
  virtual ~VideoFormat() {}
  virtual VideoLayoutEnum::VideoLayout getLayout() = 0;
  /// Pixels; 0 when the frame is not video.
  virtual int getWidth() = 0;
  virtual int getHeight() = 0;
};

}  // namespace ecc
}  // namespace nuv
