#pragma once
// An observer list over one ObserverManager. A null observer is refused with a warning on
// "nuv.ecc" naming the observer kind. Thread-safe; see ObserverManager for removal rules.

#include <string>
#include <typeinfo>

#include "callcontrol/src/utilities/ObservedBy.h"
#include "callcontrol/src/utilities/ObserverManager.h"

namespace nuv {
namespace ecc {

namespace observedby_detail {
/// The readable run-time name of a type ("nuv::ecc::CC_Observer").
std::string typeName(const std::type_info& type);
/// Logs "Add of NULL <name> observer" / "Remove of NULL <name> observer".
void logNull(const char* action, const char* name);
}  // namespace observedby_detail

template <class T>
class ObservedByImpl : public virtual ObservedBy<T> {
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
    manager_.addObserver(observer);
  }
  virtual void removeObserver(T* observer, const char* name) {
    if (observer == nullptr) {
      observedby_detail::logNull("Remove", name);
      return;
    }
    manager_.removeObserver(observer);
  }
  virtual int getObserverCount() const { return manager_.getObserverCount(); }

  /// The registry, for the notifiers that take snapshots.
  ObserverManager<T>& observerManager() { return manager_; }

 private:
  mutable ObserverManager<T> manager_;
};

}  // namespace ecc
}  // namespace nuv
