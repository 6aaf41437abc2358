#pragma once
// The consent dialog: asks the user whether a page may use the phone, microphone and camera,
// and reports the answer through a callback on a thread other than the one that showed it.
//
// One object serves one dialog. showConfirmLoadDialog returns at once; the dialog is shown on
// the main loop's thread. endConfirmLoadDialog may be called from any thread; the answer then
// arrives as cancelled.

#include <functional>
#include <memory>
#include <string>

#include "host/ConfirmLoadParams.h"

namespace rivez {

class ILog;

class ConfirmDialog {
 public:
  /// (clientId, cancelled, userConfirm, remember, site)
  using Callback = std::function<void(const std::string&, bool, bool, bool, const std::wstring&)>;
  using Factory = std::function<std::shared_ptr<ConfirmDialog>()>;

  virtual ~ConfirmDialog() = default;
  virtual void setLog(ILog* log) = 0;
  virtual void endConfirmLoadDialog() = 0;
  virtual void showConfirmLoadDialog(const ConfirmLoadParams& params,
                                     std::shared_ptr<Callback> callback) = 0;

  /// A new dialog of the process's kind: the headless dialog, unless setFactory chose another.
  static std::shared_ptr<ConfirmDialog> createConfirmLoadDialog();
  /// The headless dialog on the process main loop, answered from the consent setting.
  static std::shared_ptr<ConfirmDialog> createHeadlessConfirmLoadDialog();
  /// Replaces the kind of dialog made (an empty factory restores the default). For tests and for
  /// a desktop dialog.
  static void setFactory(Factory factory);
};

}  // namespace rivez
