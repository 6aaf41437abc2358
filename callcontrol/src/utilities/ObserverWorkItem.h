#pragma once
// A work item that delivers one event to a snapshot of observers: each observer still
// registered when the item reaches it is called under its record's read lock. An exception
// from an observer is logged and does not stop the delivery to the others.

#include <exception>

#include "callcontrol/src/common/thread/WorkItem.h"
#include "callcontrol/src/utilities/ObserverManager.h"

namespace nuv {
namespace ecc {

namespace observerworkitem_detail {
void logException(const char* what);
}

template <class T>
class ObserverWorkItem : public WorkItem {
 public:
  explicit ObserverWorkItem(const typename ObserverManager<T>::Map& snapshot)
      : snapshot_(snapshot) {}

  void run() override {
    for (auto& entry : snapshot_) {
      const auto& details = entry.second.details;
      if (!details) continue;
      ReadGuard guard(details->lock);
      if (details->observer == nullptr) continue;
      try {
        notify(details->observer);
      } catch (const std::exception& e) {
        observerworkitem_detail::logException(e.what());
      } catch (...) {
        observerworkitem_detail::logException("unknown exception");
      }
    }
  }

  virtual void notify(T* observer) = 0;

 private:
  struct ReadGuard {
    explicit ReadGuard(ReadWriteLock& l) : lock(l) { lock.readLock(); }
    ~ReadGuard() { lock.readUnlock(); }
    ReadWriteLock& lock;
  };
  typename ObserverManager<T>::Map snapshot_;
};

}  // namespace ecc
}  // namespace nuv
