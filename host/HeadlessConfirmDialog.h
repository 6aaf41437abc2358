#pragma once
// The consent dialog of a machine without a desktop: "shown" on a main loop's thread, where a
// decider gives the answer (see ConfirmDialogBase for how answers and ends are delivered).

#include <memory>

#include "host/ConfirmDialogBase.h"
#include "host/IConsentDecider.h"

namespace nuv {
class MainLoop;
}

namespace rivez {

class HeadlessConfirmDialog : public ConfirmDialogBase {
 public:
  HeadlessConfirmDialog(nuv::MainLoop& loop, std::shared_ptr<IConsentDecider> decider);

 protected:
  void post(std::function<void()> task) override;
  bool onDialogThread() const override;
  void present(const ConfirmLoadParams& params) override;

 private:
  nuv::MainLoop& loop_;
  std::shared_ptr<IConsentDecider> decider_;
};

}  // namespace rivez
