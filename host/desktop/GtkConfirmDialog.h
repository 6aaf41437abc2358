#pragma once
// The consent dialog of a desktop: a modal GTK 3 message dialog on the dialog thread
// (GtkDialogThread), with the headline, the question and the additional information after an
// empty line, and the buttons Deny, Allow and, for a known site, Always Allow. Deny is the
// default button. Closing the window (or Escape) answers deny; right-to-left texts are aligned
// right and cannot be selected; an end from outside takes the dialog off the screen and answers
// cancelled. Without a display (none could be opened) the fallback decider answers, as the
// headless dialog does. See ConfirmDialogBase for how answers and ends are delivered.

#include <memory>

#include "host/ConfirmDialogBase.h"
#include "host/IConsentDecider.h"

typedef struct _GtkWidget GtkWidget;

namespace rivez {

class GtkDialogThread;

class GtkConfirmDialog : public ConfirmDialogBase {
 public:
  /// Response ids of the three buttons.
  enum Response { kDeny = 1, kAllow = 2, kAlwaysAllow = 3 };

  GtkConfirmDialog(std::shared_ptr<GtkDialogThread> thread, std::shared_ptr<IConsentDecider> fallback);
  ~GtkConfirmDialog() override;

  /// The dialog's window while it is on screen, else null. On the dialog thread only.
  GtkWidget* window() const { return window_; }

  /// The icon's path: "audio-and-camera-icon.png" beside the executable; empty when the
  /// executable's folder cannot be found. The file need not exist.
  static std::string iconPath();

 protected:
  void post(std::function<void()> task) override;
  bool onDialogThread() const override;
  void present(const ConfirmLoadParams& params) override;
  void dismiss() override;

 private:
  // The window's "response" signal (dialog thread).
  static void onResponse(void* window, int response, void* target);
  void respond(int response);
  // Takes the window off the screen (dialog thread).
  void close();

  std::shared_ptr<GtkDialogThread> thread_;
  std::shared_ptr<IConsentDecider> fallback_;
  // On the dialog thread only (or in the destructor, when nothing else can reach the object).
  GtkWidget* window_ = nullptr;
};

}  // namespace rivez
