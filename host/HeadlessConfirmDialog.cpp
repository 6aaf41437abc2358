#include "host/HeadlessConfirmDialog.h"

#include "platform/mainloop/MainLoop.h"

namespace rivez {

HeadlessConfirmDialog::HeadlessConfirmDialog(nuv::MainLoop& loop,
                                             std::shared_ptr<IConsentDecider> decider)
    : loop_(loop), decider_(std::move(decider)) {}

void HeadlessConfirmDialog::post(std::function<void()> task) { loop_.post(std::move(task)); }

bool HeadlessConfirmDialog::onDialogThread() const { return loop_.isLoopThread(); }

void HeadlessConfirmDialog::present(const ConfirmLoadParams& params) {
  answerFrom(decider_.get(), params);
}

}  // namespace rivez
