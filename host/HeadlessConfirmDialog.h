#pragma once
// The consent dialog of a machine without a desktop: "shown" on a main loop's thread, where a
// decider gives the answer, which reaches the callback on a thread of its own (never the loop's,
// so the loop never waits for the client manager's lock).
//
// The dialog owns that answer thread and joins it when it is ended (once the answer is out) and
// when it is destroyed, so that no answer outlives its dialog: nothing runs on after the owner
// has gone or the process has begun to exit. Joining waits only for the callback itself; the
// answer thread never waits for the loop. Ending or destroying the dialog from within its own
// callback joins nothing (the thread is then finishing anyway). Callers must not hold a lock the
// callback takes while they end or drop the dialog.
//
// A dialog ended before it was shown is answered as cancelled when its turn on the loop comes,
// so that nobody waits for an answer to a dialog that should not appear any more. The posted
// show keeps the object alive until it has run.

#include <memory>
#include <mutex>
#include <thread>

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
  ~HeadlessConfirmDialog() override;
  HeadlessConfirmDialog(const HeadlessConfirmDialog&) = delete;
  HeadlessConfirmDialog& operator=(const HeadlessConfirmDialog&) = delete;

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
  // Waits for the answer thread to finish, unless called on it. Called without mutex_ held.
  void joinAnswer();

  nuv::MainLoop& loop_;
  std::shared_ptr<IConsentDecider> decider_;
  mutable std::mutex mutex_;
  ILog* log_ = nullptr;
  ConfirmLoadParams params_;
  std::shared_ptr<Callback> callback_;
  bool onScreen_ = false;
  bool ended_ = false;
  bool answered_ = false;
  std::thread answerThread_;
};

}  // namespace rivez
