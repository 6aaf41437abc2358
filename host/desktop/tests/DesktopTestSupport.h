#pragma once
// What the desktop dialog's tests share: one Xvfb for the test process (DISPLAY points at it
// before the dialog thread starts), a connection of the test's own that finds windows by title,
// clicks through XTest and closes windows as a window manager does, and the recording of
// answers.

// gtest first: Xlib's macros (None, Bool, Status) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/ConfirmDialog.h"
#include "platform/testsupport/X11WindowManagerMessages.h"
#include "platform/testsupport/XvfbServer.h"

namespace rivez {
namespace desktoptest {

/// Quiet GTK start-up in tests: no accessibility bus, no settings daemon.
inline void quietGtkEnvironment() {
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
}

/// The test process's Xvfb, started on first use; null (with the reason) when there is none.
/// Never stopped: it ends with the process (stopping it earlier would have GDK end the process
/// with an error while it exits).
inline const peers::XvfbServer* sharedXvfb(std::string* reason = nullptr) {
  static peers::XvfbServer& server = *new peers::XvfbServer();
  static const bool started = [] {
    if (!server.start("1024x768x24")) return false;
    setenv("DISPLAY", server.display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    quietGtkEnvironment();
    return true;
  }();
  if (!started && reason) *reason = server.reason();
  return started ? &server : nullptr;
}

inline bool waitFor(const std::function<bool()>& done, int ms = 10000) {
  for (int waited = 0; waited < ms; waited += 5) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

/// The test's own connection to a display.
class XClient {
 public:
  explicit XClient(const std::string& display) : x_(XOpenDisplay(display.c_str())) {}
  ~XClient() {
    if (x_) XCloseDisplay(x_);
  }
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  bool ok() const { return x_ != nullptr; }
  Display* display() const { return x_; }

  /// The viewable top-level windows whose title (_NET_WM_NAME, UTF-8) is `title`.
  std::vector<Window> viewableWindowsTitled(const std::string& title) {
    std::vector<Window> found;
    Window root = DefaultRootWindow(x_), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x_, root, &root, &parent, &children, &count)) return found;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(x_, children[i], &attributes) && attributes.map_state == IsViewable &&
          utf8Title(children[i]) == title)
        found.push_back(children[i]);
    }
    if (children) XFree(children);
    return found;
  }
  std::string utf8Title(Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(x_, window, XInternAtom(x_, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(x_, "UTF8_STRING", False), &type, &format, &items, &after,
                           &data) == Success &&
        data != nullptr && format == 8)
      title.assign(reinterpret_cast<char*>(data), items);
    if (data) XFree(data);
    return title;
  }
  /// The width and height of each of the window's icons (_NET_WM_ICON holds, per icon, its
  /// width, its height and then its pixels); empty when it has none.
  std::vector<std::pair<unsigned long, unsigned long>> iconSizes(Window window) {
    std::vector<std::pair<unsigned long, unsigned long>> sizes;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x_, window, XInternAtom(x_, "_NET_WM_ICON", False), 0, 1 << 20, False,
                           XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
        data != nullptr && format == 32) {
      const unsigned long* values = reinterpret_cast<const unsigned long*>(data);  // 32-bit items arrive as longs
      for (unsigned long at = 0; at + 2 <= items;) {
        const unsigned long width = values[at], height = values[at + 1];
        sizes.emplace_back(width, height);
        at += 2 + width * height;
      }
    }
    if (data) XFree(data);
    return sizes;
  }
  bool isViewable(Window window) {
    Window root = DefaultRootWindow(x_), parent = 0, *children = nullptr;
    unsigned count = 0;
    bool viewable = false;
    if (XQueryTree(x_, root, &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (children[i] == window && XGetWindowAttributes(x_, window, &attributes))
          viewable = attributes.map_state == IsViewable;
      }
    }
    if (children) XFree(children);
    return viewable;
  }

  void movePointer(int x, int y) {
    XTestFakeMotionEvent(x_, -1, x, y, CurrentTime);
    XSync(x_, False);
  }
  void click() {
    XTestFakeButtonEvent(x_, 1, True, CurrentTime);
    XTestFakeButtonEvent(x_, 1, False, CurrentTime);
    XSync(x_, False);
  }
  /// What a window manager sends when the user closes the window.
  void closeAsWindowManager(Window window) { peers::closeAsWindowManager(x_, window); }

 private:
  Display* x_;
};

/// Every answer a dialog gives, with the thread it arrived on.
class Answers {
 public:
  struct Answer {
    std::string clientId;
    bool cancelled, confirm, remember;
    std::wstring site;
    std::thread::id thread;
  };
  std::shared_ptr<ConfirmDialog::Callback> callback() {
    return std::make_shared<ConfirmDialog::Callback>(
        [this](const std::string& id, bool cancelled, bool confirm, bool remember, const std::wstring& site) {
          std::lock_guard<std::mutex> lock(mutex_);
          answers_.push_back({id, cancelled, confirm, remember, site, std::this_thread::get_id()});
          arrived_.notify_all();
        });
  }
  bool waitCount(size_t n, int ms = 10000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return answers_.size() >= n; });
  }
  std::vector<Answer> all() {
    std::lock_guard<std::mutex> lock(mutex_);
    return answers_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Answer> answers_;
};

}  // namespace desktoptest
}  // namespace rivez
