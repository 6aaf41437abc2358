/*
 * Makes consent dialogs through one process-wide replaceable factory, falling back to the headless
 * dialog while none is set.
 */
#include "host/ConfirmDialog.h"

#include <mutex>

#include "host/HeadlessConfirmDialog.h"
#include "host/SettingConsentDecider.h"
#include "platform/mainloop/MainLoop.h"

namespace rivez {

namespace {

std::mutex& factoryMutex() {
  static std::mutex mutex;
  return mutex;
}

ConfirmDialog::Factory& factory() {
  static ConfirmDialog::Factory current;
  return current;
}

}  // namespace

std::shared_ptr<ConfirmDialog> ConfirmDialog::createConfirmLoadDialog() {
  {
    std::lock_guard<std::mutex> lock(factoryMutex());
    // The factory runs with the mutex held, and std::mutex is not re-entrant, so it must not call
    // setFactory or createConfirmLoadDialog itself.
    if (factory()) return factory()();
  }
  return createHeadlessConfirmLoadDialog();
}

std::shared_ptr<ConfirmDialog> ConfirmDialog::createHeadlessConfirmLoadDialog() {
  return std::make_shared<HeadlessConfirmDialog>(nuv::MainLoop::instance(),
                                                 std::make_shared<SettingConsentDecider>());
}

void ConfirmDialog::setFactory(Factory f) {
  std::lock_guard<std::mutex> lock(factoryMutex());
  factory() = std::move(f);
}

}  // namespace rivez
