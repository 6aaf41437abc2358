#pragma once
// An atomic value that can be copied, for the media record: its volume and
// mute flags are written by the application's thread and read by media callbacks without a
// lock, and the record itself is copied into snapshots.

#include <atomic>

namespace nuv {
namespace ecc {

template <typename T>
class CopyableAtomic {
 public:
  CopyableAtomic(T value) : value_(value) {}  // implicit, like the plain field it replaces
  CopyableAtomic(const CopyableAtomic& other) : value_(other.load()) {}
  CopyableAtomic& operator=(const CopyableAtomic& other) {
    store(other.load());
    return *this;
  }

  T load() const { return value_.load(std::memory_order_relaxed); }
  void store(T value) { value_.store(value, std::memory_order_relaxed); }

 private:
  std::atomic<T> value_;
};

}  // namespace ecc
}  // namespace nuv
