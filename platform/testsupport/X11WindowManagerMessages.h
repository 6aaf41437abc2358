#pragma once
// What tests of desktop windows send as a window manager would (the test links X11).

#include <X11/Xlib.h>

namespace peers {

/// The window manager's close request (WM_DELETE_WINDOW), as when the user closes the window.
inline void closeAsWindowManager(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}

}  // namespace peers
