#pragma once
// Told by the engine adapter when the picture size of the self view changes (0 by 0: no self
// view any more), on the thread that renders it or the one that removed the last window.

namespace nuv {
namespace ecc {

class MavoEngineLocalVideoObserver {
 public:
  virtual ~MavoEngineLocalVideoObserver() {}
  virtual void onLocalVideoResolutionChanged(unsigned width, unsigned height) = 0;
};

}  // namespace ecc
}  // namespace nuv
