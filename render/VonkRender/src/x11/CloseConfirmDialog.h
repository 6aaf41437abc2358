#pragma once
// The small modal window that asks "End current call?" (localized) before the video window
// closes during a call. Its texts are drawn with Pango over cairo-xlib, which shapes every
// script, lays right-to-left text out and falls back across fonts. The first button ("Yes") sits
// at the right, the second ("No") to its left; in a right-to-left locale the message is
// right-aligned. Return answers yes, Escape or the close button answers no.
//
// GUI thread only. The answer is posted to the GUI thread, so the owner may destroy the dialog
// from its callback.

#include <X11/Xlib.h>

#include <functional>
#include <string>

#include "render/VonkRender/src/VonkRenderTypes.h"

class X11GuiThread;

class CloseConfirmDialog {
 public:
  CloseConfirmDialog(X11GuiThread& gui, Window parent, std::string message, std::string yes,
                     std::string no, bool rightToLeft, std::function<void(bool yes)> answered);
  ~CloseConfirmDialog();
  CloseConfirmDialog(const CloseConfirmDialog&) = delete;
  CloseConfirmDialog& operator=(const CloseConfirmDialog&) = delete;

  Window window() const { return window_; }
  void Raise();
  /// Dialog coordinates of the parts, for tests.
  RECT yesButton() const { return yes_; }
  RECT noButton() const { return no_; }
  RECT messageBox() const { return message_; }

 private:
  void OnEvent(XEvent& event);
  void Paint();
  void Answer(bool yes);

  X11GuiThread& gui_;
  Window window_ = 0;
  std::string messageText_, yesText_, noText_;
  bool rightToLeft_;
  std::function<void(bool)> answered_;
  bool answeredOnce_ = false;
  int width_ = 380;
  int height_ = 140;
  RECT yes_{}, no_{}, message_{};
  int pressed_ = 0;  // 1 yes, 2 no
};
