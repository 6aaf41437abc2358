#pragma once
// The presentation control that the call-control manager hands the host: forwards the
// observer registrations to the provider's presentation control until destroy(), then logs
// each call at warning level on "nuv.ecc.api" and does nothing. destroy() may race calls from
// other threads, as with the video control wrapper.

#include <memory>
#include <mutex>

#include "media/src/media/contract/PresentationControl.h"

namespace nuv {
namespace ecc {

class PresentationControlWrapper : public PresentationControl {
 public:
  explicit PresentationControlWrapper(std::shared_ptr<PresentationControl> control);
  ~PresentationControlWrapper() override;

  void addPresentationControlObserver(PresentationControlObserver* observer) override;
  void removePresentationControlObserver(PresentationControlObserver* observer) override;
  /// Drops the control for good; harmless to repeat.
  virtual void destroy();

 private:
  std::shared_ptr<PresentationControl> control() const;

  mutable std::mutex mutex_;
  std::shared_ptr<PresentationControl> control_;
};

}  // namespace ecc
}  // namespace nuv
