#pragma once
// The consent dialog of a machine without a desktop: "shown" on a main loop's thread, where a
// decider gives the answer, which reaches the callback on a thread of its own (never the loop's,
// so the loop never waits for the client manager's lock).
//
// A dialog ended before it was shown is answered as cancelled when its turn on the loop comes,
// so that nobody waits for an answer to a dialog that should not appear any more. The posted
// show keeps the object alive until it has run.

#include <memory>
#include <mutex>

#include "host/ConfirmDialog.h"
#include "host/IConsentDecider.h"

namespace nuv {
class MainLoop;
}

namespace rivez {

class HeadlessConfirmDialog : public ConfirmDialog,
                              public std::enable_shared_from_this<HeadlessConfirmDialog> {
 public:
  HeadlessConfirmDialog(nuv::MainLoop& loop, std::shared_ptr<IConsentDecider> decider);

  void setLog(ILog* log) override;
  void endConfirmLoadDialog() override;
  void showConfirmLoadDialog(const ConfirmLoadParams& params,
                             std::shared_ptr<Callback> callback) override;

  /// True while the dialog is shown and unanswered.
  bool isOnScreen() const;

 private:
  void _showConfirmLoadDialog();
  // Records the answer once and hands it to a thread of its own. Called with mutex_ held.
  void answerLocked(bool cancelled, bool userConfirm, bool remember);

  nuv::MainLoop& loop_;
  std::shared_ptr<IConsentDecider> decider_;
  mutable std::mutex mutex_;
  ILog* log_ = nullptr;
  ConfirmLoadParams params_;
  std::shared_ptr<Callback> callback_;
  bool onScreen_ = false;
  bool ended_ = false;
  bool answered_ = false;
};

}  // namespace rivez
