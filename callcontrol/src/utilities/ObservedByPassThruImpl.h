#pragma once
// An observer list that also forwards its observers to other lists (targets): an observer
// added here is added to every target, and a target added later receives every observer
// already here. Thread-safe under its own mutex.

#include "callcontrol/src/common/thread/Mutex.h"
#include "callcontrol/src/utilities/ObservedByImpl.h"

namespace nuv {
namespace ecc {

template <class T>
class ObservedByPassThruImpl : public virtual ObservedBy<T> {
 public:
  void addObserver(T* observer) override {
    addObserver(observer, observedby_detail::typeName(typeid(T)).c_str());
  }
  void removeObserver(T* observer) override {
    removeObserver(observer, observedby_detail::typeName(typeid(T)).c_str());
  }
  virtual void addObserver(T* observer, const char* name) {
    if (observer == nullptr) {
      observedby_detail::logNull("Add", name);
      return;
    }
    Lock lock(&mutex_);
    own_.addObserver(observer);
    forEachTarget([observer](ObservedBy<T>* t) { t->addObserver(observer); });
  }
  virtual void removeObserver(T* observer, const char* name) {
    if (observer == nullptr) {
      observedby_detail::logNull("Remove", name);
      return;
    }
    Lock lock(&mutex_);
    own_.removeObserver(observer);
    forEachTarget([observer](ObservedBy<T>* t) { t->removeObserver(observer); });
  }
  virtual void addObservedBy(ObservedBy<T>* target) {
    if (target == nullptr) return;
    Lock lock(&mutex_);
    targets_.addObserver(target);
    for (auto& entry : own_.getObservers()) target->addObserver(entry.first);
  }
  virtual void removeObservedBy(ObservedBy<T>* target) {
    if (target == nullptr) return;
    Lock lock(&mutex_);
    targets_.removeObserver(target);
    for (auto& entry : own_.getObservers()) target->removeObserver(entry.first);
  }

 private:
  template <class F>
  void forEachTarget(F f) {
    for (auto& entry : targets_.getObservers()) {
      const auto& details = entry.second.details;
      if (!details) continue;
      details->lock.readLock();
      if (details->observer != nullptr) f(details->observer);
      details->lock.readUnlock();
    }
  }

  ::Mutex mutex_;
  ObserverManager<T> own_;
  ObserverManager<ObservedBy<T> > targets_;
};

}  // namespace ecc
}  // namespace nuv
