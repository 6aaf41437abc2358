#pragma once
// Which consent dialog a page gets on this machine. The consent setting (SPROCALL_CONSENT_ANSWER
// or the preferences key "ConsentAnswer"), when set, answers every dialog: the headless dialog.
// Otherwise, where a display is named (DISPLAY or WAYLAND_DISPLAY), the desktop dialog asks the
// user; it falls back to the setting's answer (deny) when that display cannot be opened. Without
// a display: the headless dialog. The choice never waits for a display.

#include <memory>

namespace rivez {

class ConfirmDialog;

/// A new dialog of the kind this machine calls for. Any thread.
std::shared_ptr<ConfirmDialog> createDesktopConfirmDialog();

/// Makes createDesktopConfirmDialog the kind ConfirmDialog::createConfirmLoadDialog makes.
void installDesktopConsentDialogs();

}  // namespace rivez
