#pragma once
// GStreamer never frees its list of log functions when one is added or removed: other threads
// may still walk the old list without a lock, so the old one stays allocated for good. That is
// GStreamer's design, not a leak of ours, but LeakSanitizer reports the dropped list (its
// stack ends in g_malloc). A test that changes the log functions makes every list inside a
// GstLogListWindow: gst_init (which makes the first list) and each add or remove. Nothing else
// belongs in the window.

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace peers {

/// LeakSanitizer paused for the object's lifetime (nothing in other builds).
class GstLogListWindow {
 public:
  GstLogListWindow() {}  // user-provided: a window is a scope, never an unused variable
  ~GstLogListWindow() {}
  GstLogListWindow(const GstLogListWindow&) = delete;
  GstLogListWindow& operator=(const GstLogListWindow&) = delete;

 private:
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler paused_;
#endif
};

}  // namespace peers
