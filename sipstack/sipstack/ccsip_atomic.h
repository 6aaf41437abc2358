#pragma once
// A word the SIP task writes and other threads (call control, media capabilities) read
// without a lock. Unlike std::atomic it copies, so records holding it can still be reset by
// assignment, and it reads like the plain field it replaces: a pointer reads once per use.

#include <atomic>
#include <type_traits>

template <typename T>
class ccsip_atomic {
  static_assert(std::is_trivially_copyable_v<T>, "a single word");

 public:
  constexpr ccsip_atomic(T value = T()) noexcept : value_(value) {}  // NOLINT: reads as the plain field
  ccsip_atomic(const ccsip_atomic& other) noexcept : value_(other.load()) {}
  ccsip_atomic& operator=(const ccsip_atomic& other) noexcept {
    store(other.load());
    return *this;
  }
  ccsip_atomic& operator=(T value) noexcept {
    store(value);
    return *this;
  }

  operator T() const noexcept { return load(); }  // NOLINT: reads as the plain field
  T load() const noexcept { return value_.load(std::memory_order_acquire); }
  void store(T value) noexcept { value_.store(value, std::memory_order_release); }

  template <typename U = T, typename = std::enable_if_t<std::is_pointer_v<U>>>
  U operator->() const noexcept {
    return load();
  }

 private:
  std::atomic<T> value_;
};
