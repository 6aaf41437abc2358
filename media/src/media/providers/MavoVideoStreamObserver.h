#pragma once
// Told by a video stream (the video provider listens) when its receiver wants a key frame from
// the far end, and when the size of its received pictures changes (0 by 0: receive stopped).

#include <memory>

namespace nuv {
namespace ecc {

class MavoVideoStream;

class MavoVideoStreamObserver {
 public:
  virtual ~MavoVideoStreamObserver() {}
  virtual void onKeyFrameRequest(std::shared_ptr<MavoVideoStream> stream) = 0;
  virtual void onVideoResolutionChanged(std::shared_ptr<MavoVideoStream> stream, unsigned width,
                                        unsigned height) = 0;
};

}  // namespace ecc
}  // namespace nuv
