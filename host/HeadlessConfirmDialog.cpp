#include "host/HeadlessConfirmDialog.h"

#include <thread>

#include "host/ILog.h"
#include "platform/mainloop/MainLoop.h"

namespace rivez {

HeadlessConfirmDialog::HeadlessConfirmDialog(nuv::MainLoop& loop,
                                             std::shared_ptr<IConsentDecider> decider)
    : loop_(loop), decider_(std::move(decider)) {}

HeadlessConfirmDialog::~HeadlessConfirmDialog() {
  if (!answerThread_.joinable()) return;
  if (answerThread_.get_id() == std::this_thread::get_id()) {
    // Dropped by its own callback, which holds copies only: joining here would wait for itself.
    answerThread_.detach();
  } else {
    answerThread_.join();
  }
}

void HeadlessConfirmDialog::setLog(ILog* log) {
  std::lock_guard<std::mutex> lock(mutex_);
  log_ = log;
}

bool HeadlessConfirmDialog::isOnScreen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return onScreen_;
}

void HeadlessConfirmDialog::showConfirmLoadDialog(const ConfirmLoadParams& params,
                                                  std::shared_ptr<Callback> callback) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    say(log_, "showConfirmLoadDialog");
    params_ = params;
    callback_ = std::move(callback);
  }
  auto self = shared_from_this();
  loop_.post([self] { self->_showConfirmLoadDialog(); });
}

void HeadlessConfirmDialog::_showConfirmLoadDialog() {
  ConfirmLoadParams params;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    say(log_, "_showConfirmLoadDialog");
    say(log_, std::string("isMainThread->") + (loop_.isLoopThread() ? "true" : "false"));
    if (answered_) return;
    if (ended_) {
      answerLocked(true, false, false);
      return;
    }
    onScreen_ = true;
    params = params_;
  }
  const ConsentAnswer answer = decider_ ? decider_->decide(params) : ConsentAnswer::Deny;
  std::lock_guard<std::mutex> lock(mutex_);
  if (answered_ || answer == ConsentAnswer::NoAnswer) return;
  const bool confirm = answer != ConsentAnswer::Deny;
  // Without a site there is no third button, so nothing can be remembered.
  const bool remember = answer == ConsentAnswer::AlwaysAllow && !params_.site.empty();
  answerLocked(false, confirm, remember);
}

void HeadlessConfirmDialog::endConfirmLoadDialog() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!answered_) {
      ended_ = true;
      if (onScreen_) answerLocked(true, false, false);
    }
  }
  joinAnswer();
}

void HeadlessConfirmDialog::joinAnswer() {
  std::thread answering;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!answerThread_.joinable() || answerThread_.get_id() == std::this_thread::get_id()) return;
    answering = std::move(answerThread_);
  }
  answering.join();
}

void HeadlessConfirmDialog::answerLocked(bool cancelled, bool userConfirm, bool remember) {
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
