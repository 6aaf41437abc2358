#pragma once
// What every kind of consent dialog shares: the dialog is shown on a thread of its own (a main
// loop's), answered once, and its answer reaches the callback on a further thread (never the
// dialog's, so the dialog's thread never waits for the client manager's lock).
//
// The dialog owns that answer thread and joins it when it is ended (once the answer is out) and
// when it is destroyed, so that no answer outlives its dialog: nothing runs on after the owner
// has gone or the process has begun to exit. Joining waits only for the callback itself; the
// answer thread never waits for the dialog's thread. Ending or destroying the dialog from within
// its own callback joins nothing (the thread is then finishing anyway). Callers must not hold a
// lock the callback takes while they end or drop the dialog.
//
// A dialog ended before it was shown is answered as cancelled when its turn on the dialog's
// thread comes, so that nobody waits for an answer to a dialog that should not appear any
// more. The posted show keeps the object alive until it has run.

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "host/ConfirmDialog.h"

namespace rivez {

class IConsentDecider;

class ConfirmDialogBase : public ConfirmDialog, public std::enable_shared_from_this<ConfirmDialogBase> {
 public:
  ~ConfirmDialogBase() override;
  ConfirmDialogBase(const ConfirmDialogBase&) = delete;
  ConfirmDialogBase& operator=(const ConfirmDialogBase&) = delete;

  void setLog(ILog* log) override;
  void endConfirmLoadDialog() override;
  void showConfirmLoadDialog(const ConfirmLoadParams& params,
                             std::shared_ptr<Callback> callback) override;

  /// True while the dialog is shown and unanswered.
  bool isOnScreen() const;

 protected:
  ConfirmDialogBase() = default;

  /// Runs task on the dialog's thread, after everything posted before it.
  virtual void post(std::function<void()> task) = 0;
  virtual bool onDialogThread() const = 0;
  /// On the dialog's thread, once, unless the dialog was answered or ended before: puts the
  /// dialog in front of the user. The answer comes through answer(), at once or later.
  virtual void present(const ConfirmLoadParams& params) = 0;
  /// Any thread, once, when an outside end has answered a dialog that is on screen: takes it
  /// off the screen (the answer is out already).
  virtual void dismiss() {}

  /// Records the answer, unless the dialog has one already (then false), and hands it to the
  /// answer thread. Remembering needs a site: without one there is no third button.
  bool answer(bool cancelled, bool userConfirm, bool remember);
  /// Answers with the decider's choice (a deny without a decider); a decider that gives no
  /// answer leaves the dialog open until it is ended.
  void answerFrom(IConsentDecider* decider, const ConfirmLoadParams& params);
  ILog* log() const;

 private:
  void showOnDialogThread();
  // Records the answer once and starts the answer thread. Called with mutex_ held.
  void answerLocked(bool cancelled, bool userConfirm, bool remember);
  // Waits for the answer thread to finish, unless called on it. Called without mutex_ held.
  void joinAnswer();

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
