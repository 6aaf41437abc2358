#include "media/src/media/model/WindowRegistry.h"

#include <utility>

namespace nuv {
namespace ecc {

void WindowRegistry::put(void* window, VideoRenderObserver* observer) {
  Lock hold(&lock_);
  windows_[window] = observer;
}

bool WindowRegistry::forget(void* window) {
  Lock hold(&lock_);
  return windows_.erase(window) == 1;
}

std::size_t WindowRegistry::windowCount() const {
  Lock hold(&lock_);
  return windows_.size();
}

WindowRegistry::Windows WindowRegistry::windows() const {
  Lock hold(&lock_);
  return windows_;
}

WindowRegistry::Windows WindowRegistry::takeAll() {
  Lock hold(&lock_);
  Windows taken;
  taken.swap(windows_);
  return taken;
}

void WindowRegistry::forEach(
    const std::function<void(void*, VideoRenderObserver*)>& visit) const {
  Lock hold(&lock_);
  for (const auto& entry : windows_) visit(entry.first, entry.second);
}

}  // namespace ecc
}  // namespace nuv
