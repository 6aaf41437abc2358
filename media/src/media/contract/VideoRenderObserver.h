#pragma once
// Told when the picture size in a window given with a video-window operation of CC_Call
// changes (a null window: a whole stream or the whole self view).

namespace nuv {
namespace ecc {

class VideoRenderObserver {
 public:
  virtual ~VideoRenderObserver() {}
  virtual void onVideoResolutionChanged(void* window, unsigned width, unsigned height) = 0;
};

}  // namespace ecc
}  // namespace nuv
