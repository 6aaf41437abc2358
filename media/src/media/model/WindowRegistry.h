#pragma once
// The video windows of one kind that a call shows (far-end video, far-end presentation or
// self view): window handle to the observer told of its picture size, at most one entry per
// window, under a lock of its own. Windows outlive streams: a call keeps them here and attaches
// them to each new stream of the right kind.

#include <cstddef>
#include <functional>
#include <map>

#include "callcontrol/src/common/thread/Mutex.h"

namespace nuv {
namespace ecc {

class VideoRenderObserver;

class WindowRegistry {
 public:
  typedef std::map<void*, VideoRenderObserver*> Windows;

  WindowRegistry() = default;
  WindowRegistry(const WindowRegistry&) = delete;
  WindowRegistry& operator=(const WindowRegistry&) = delete;

  /// Stores the window, replacing the observer of a window already there.
  void put(void* window, VideoRenderObserver* observer);
  /// True when the window was there.
  bool forget(void* window);
  std::size_t windowCount() const;
  Windows windows() const;
  /// A copy of all windows, leaving the registry empty.
  Windows takeAll();
  /// Calls visit for every window in ascending handle order while holding the lock, so the
  /// set cannot change under it; visit must not come back to this registry.
  void forEach(const std::function<void(void*, VideoRenderObserver*)>& visit) const;

 private:
  mutable ::Mutex lock_;
  Windows windows_;
};

}  // namespace ecc
}  // namespace nuv
