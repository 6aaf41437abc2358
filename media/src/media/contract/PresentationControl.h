#pragma once
// The host-facing presentation (content sharing) control.

namespace nuv {
namespace ecc {

class PresentationControlObserver;

class PresentationControl {
 public:
  virtual ~PresentationControl() {}
  virtual void addPresentationControlObserver(PresentationControlObserver* observer) = 0;
  virtual void removePresentationControlObserver(PresentationControlObserver* observer) = 0;
};

}  // namespace ecc
}  // namespace nuv
