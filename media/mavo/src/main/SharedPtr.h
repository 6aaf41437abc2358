#pragma once
// SharedPtr: holder of one reference to a RefCounted engine object, one pointer wide. No weak
// form, no raw accessor but operator->, no conversion to bool: compare with an empty holder.

#include "media/mavo/src/main/RefCounted.h"

namespace NUV {
namespace media {
namespace rtp {

template <class T>
class SharedPtr {
 public:
  SharedPtr() = default;
  SharedPtr(T* p) : p_(p) {
    if (p_) p_->addRef();
  }
  SharedPtr(const SharedPtr& o) : p_(o.p_) {
    if (p_) p_->addRef();
  }
  template <class U>
  SharedPtr(const SharedPtr<U>& o) : p_(o.operator->()) {
    if (p_) p_->addRef();
  }
  ~SharedPtr() { release(p_); }

  /// Adds the new reference before dropping the old one: self-assignment is safe.
  SharedPtr& operator=(const SharedPtr& o) {
    T* old = p_;
    p_ = o.p_;
    if (p_) p_->addRef();
    release(old);
    return *this;
  }

  T* operator->() const { return p_; }
  bool operator==(const SharedPtr& o) const { return p_ == o.p_; }
  bool operator!=(const SharedPtr& o) const { return p_ != o.p_; }
  bool operator<(const SharedPtr& o) const { return p_ < o.p_; }

  /// The run-time-checked downcast of the held object, or an empty holder.
  template <class U>
  static SharedPtr<T> cast_dynamic(const SharedPtr<U>& source) {
    U* raw = source.operator->();
    return SharedPtr<T>(raw ? dynamic_cast<T*>(raw) : nullptr);
  }

 private:
  static void release(T* p) {
    if (p && p->decRef() == 0) delete p;
  }
  T* p_ = nullptr;
};

}  // namespace rtp
}  // namespace media
}  // namespace NUV
