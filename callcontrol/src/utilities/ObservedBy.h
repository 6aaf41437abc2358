#pragma once
// The registration interface of an observer list.

namespace nuv {
namespace ecc {

template <class T>
class ObservedBy {
 public:
  virtual ~ObservedBy() {}
  virtual void addObserver(T* observer) = 0;
  virtual void removeObserver(T* observer) = 0;
};

}  // namespace ecc
}  // namespace nuv
