#pragma once
// The engine's intrusive reference counting: every public engine object derives RefCounted
// (through a virtual base where interfaces are combined, so an object has exactly one count)
// and is held through SharedPtr. The count starts at 0; the SharedPtr that takes it back to 0
// deletes the object through its virtual destructor.
//
// Threading: addRef/decRef are atomic; one SharedPtr variable is not safe for concurrent change.

#include <atomic>

namespace NUV {
namespace media {
namespace rtp {

class RefCounted {
 public:
  RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;
  virtual ~RefCounted() = default;

  /// Adds one reference; returns the new count.
  int addRef() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
  /// Drops one reference; returns the new count. Never deletes (the SharedPtr does).
  int decRef() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

 private:
  std::atomic<int> count_{0};
};

}  // namespace rtp
}  // namespace media
}  // namespace NUV
