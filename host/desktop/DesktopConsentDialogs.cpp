/*
 * Chooses the dialog from the consent setting and the environment alone, without trying to open
 * the display, so a named display that fails to open is left to the fallback decider handed to the
 * GTK dialog.
 */
#include "host/desktop/DesktopConsentDialogs.h"

#include <cstdlib>

#include "host/ConfirmDialog.h"
#include "host/SettingConsentDecider.h"
#include "host/desktop/GtkConfirmDialog.h"
#include "host/desktop/GtkDialogThread.h"

namespace rivez {

namespace {

bool displayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    // An empty value counts as unset: DISPLAY="" with WAYLAND_DISPLAY="wayland-0" still yields
    // true, through the second name.
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

std::shared_ptr<ConfirmDialog> createDesktopConfirmDialog() {
  if (SettingConsentDecider::isSet() || !displayNamed()) return ConfirmDialog::createHeadlessConfirmLoadDialog();
  return std::make_shared<GtkConfirmDialog>(GtkDialogThread::instance(),
                                            std::make_shared<SettingConsentDecider>());
}

void installDesktopConsentDialogs() { ConfirmDialog::setFactory(createDesktopConfirmDialog); }

}  // namespace rivez
