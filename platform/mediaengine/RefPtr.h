#pragma once
// Counted handles of the media layer: every object of the layer derives vry::ObjectBase, whose
// reference count lives inside the object, and is held through vry::RefPtr.
//
// Threading: the count is atomic, so handles to one object may be copied and dropped on any
// thread; a single RefPtr variable is not itself safe for concurrent modification.

#include <atomic>
#include <cstddef>
#include <utility>

namespace vry {

class ObjectBase {
 public:
  ObjectBase() = default;
  ObjectBase(const ObjectBase&) = delete;
  ObjectBase& operator=(const ObjectBase&) = delete;
  virtual ~ObjectBase() = default;

  void ref() const { count_.fetch_add(1, std::memory_order_relaxed); }
  void unref() const {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  int refCount() const { return count_.load(std::memory_order_relaxed); }

  /// Hook the binding calls when a handle starts to refer to the object; nothing to do here.
  virtual void update_handle() {}

 private:
  mutable std::atomic<int> count_{0};
};

template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}
  RefPtr(T* p) : p_(p) {
    if (p_) p_->ref();
  }
  RefPtr(const RefPtr& o) : p_(o.p_) {
    if (p_) p_->ref();
  }
  RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U>
  RefPtr(const RefPtr<U>& o) : p_(o.get()) {
    if (p_) p_->ref();
  }
  ~RefPtr() {
    if (p_) p_->unref();
  }
  RefPtr& operator=(RefPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  bool is_null() const { return p_ == nullptr; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() { RefPtr().swap(*this); }
  void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

  /// The run-time-checked conversion of the held object to U, or a null handle.
  template <class U>
  RefPtr<U> cast_dynamic() const {
    return RefPtr<U>(dynamic_cast<U*>(p_));
  }

  template <class U>
  bool operator==(const RefPtr<U>& o) const {
    return static_cast<const void*>(p_) == static_cast<const void*>(o.get());
  }
  template <class U>
  bool operator!=(const RefPtr<U>& o) const {
    return !(*this == o);
  }

 private:
  T* p_ = nullptr;
};

/// Makes a new object and its first handle.
template <class T, class... Args>
RefPtr<T> make_ref(Args&&... args) {
  return RefPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace vry

using vry::RefPtr;
