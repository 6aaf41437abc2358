/*
 * Carries a dialog from show to its single answer. showConfirmLoadDialog stores the input and
 * posts showOnDialogThread, which calls the subclass's present; the answer then comes from
 * answer() or from an outside end, and both go through answerLocked, which starts the thread that
 * runs the callback. The flags ended_, onScreen_ and answered_, guarded by mutex_, decide which of
 * them wins.
 */
#include "host/ConfirmDialogBase.h"

#include "host/IConsentDecider.h"
#include "host/ILog.h"

namespace rivez {

ConfirmDialogBase::~ConfirmDialogBase() {
  if (!answerThread_.joinable()) return;
  if (answerThread_.get_id() == std::this_thread::get_id()) {
    // Dropped by its own callback, which holds copies only: joining here would wait for itself.
    answerThread_.detach();
  } else {
    answerThread_.join();
  }
}

void ConfirmDialogBase::setLog(ILog* log) {
  std::lock_guard<std::mutex> lock(mutex_);
  log_ = log;
}

ILog* ConfirmDialogBase::log() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

bool ConfirmDialogBase::isOnScreen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return onScreen_;
}

void ConfirmDialogBase::showConfirmLoadDialog(const ConfirmLoadParams& params,
                                              std::shared_ptr<Callback> callback) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    say(log_, "showConfirmLoadDialog");
    params_ = params;
    callback_ = std::move(callback);
  }
  // shared_from_this needs an object already owned by a shared_ptr, so dialogs have to be created
  // that way.
  auto self = shared_from_this();
  post([self] { self->showOnDialogThread(); });
}

void ConfirmDialogBase::showOnDialogThread() {
  ConfirmLoadParams params;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    say(log_, "_showConfirmLoadDialog");
    say(log_, std::string("isMainThread->") + (onDialogThread() ? "true" : "false"));
    if (answered_) return;
    if (ended_) {
      answerLocked(true, false, false);
      return;
    }
    onScreen_ = true;
    // The copy lets present run without mutex_, which it needs because it may call answer() at
    // once, and that locks mutex_.
    params = params_;
  }
  present(params);
}

void ConfirmDialogBase::answerFrom(IConsentDecider* decider, const ConfirmLoadParams& params) {
  const ConsentAnswer choice = decider ? decider->decide(params) : ConsentAnswer::Deny;
  if (choice == ConsentAnswer::NoAnswer) return;
  // AlwaysAllow becomes answer(false, true, true) and Deny becomes answer(false, false, false).
  answer(false, choice != ConsentAnswer::Deny, choice == ConsentAnswer::AlwaysAllow);
}

bool ConfirmDialogBase::answer(bool cancelled, bool userConfirm, bool remember) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (answered_) return false;
  answerLocked(cancelled, userConfirm, remember && !params_.site.empty());
  return true;
}

void ConfirmDialogBase::endConfirmLoadDialog() {
  bool takeOffScreen = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!answered_) {
      ended_ = true;
      if (onScreen_) {
        answerLocked(true, false, false);
        takeOffScreen = true;
      }
    }
  }
  if (takeOffScreen) dismiss();
  joinAnswer();
}

void ConfirmDialogBase::joinAnswer() {
  std::thread answering;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!answerThread_.joinable() || answerThread_.get_id() == std::this_thread::get_id()) return;
    // Moving the thread out under the lock leaves a non-joinable one behind, so of several callers
    // ending the dialog together just one joins it.
    answering = std::move(answerThread_);
  }
  answering.join();
}

void ConfirmDialogBase::answerLocked(bool cancelled, bool userConfirm, bool remember) {
  // Set before the thread starts and checked by the callers, so answerThread_ is assigned once;
  // assigning over a running thread would terminate the process.
  answered_ = true;
  onScreen_ = false;
  if (!callback_) return;
  std::shared_ptr<Callback> callback = callback_;
  std::string clientId = params_.clientId;
  std::wstring site = params_.site;
  // The callback may drop this object, so the thread holds copies only.
  answerThread_ = std::thread([callback, clientId, site, cancelled, userConfirm, remember] {
    (*callback)(clientId, cancelled, userConfirm, remember, site);
  });
}

}  // namespace rivez
