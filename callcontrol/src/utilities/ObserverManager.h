#pragma once
// Observer registry with validity records.
//
// Each registered observer has a record (a read-write lock and the observer pointer) shared
// by the registry and by every snapshot taken from it. Removal erases the entry, then clears
// the record's pointer under its write lock: it waits for a delivery in progress to that
// observer, and no snapshot, even one taken earlier, calls the observer afterwards.
// Deliverers walk a snapshot and call an observer only under the record's read lock.
//
// Consequently an observer must not remove itself from inside its own callback on the
// delivering thread (the removal would wait for the call it is in), and every observer
// must be removed before it is destroyed.

#include <map>
#include <memory>

#include "callcontrol/src/common/thread/Mutex.h"
#include "callcontrol/src/common/thread/ReadWriteLock.h"

namespace nuv {
namespace ecc {

template <class T>
struct RawDetails {
  explicit RawDetails(T* o) : observer(o) {}
  ReadWriteLock lock;
  T* observer;  // null once removed
};

template <class T>
struct Raw {
  Raw() = default;
  explicit Raw(std::shared_ptr<RawDetails<T> > d) : details(std::move(d)) {}
  std::shared_ptr<RawDetails<T> > details;
};

}  // namespace ecc
}  // namespace nuv

template <class T>
class ObserverManager {
 public:
  typedef std::map<T*, nuv::ecc::Raw<T> > Map;

  ObserverManager() = default;
  ObserverManager(const ObserverManager&) = delete;
  ObserverManager& operator=(const ObserverManager&) = delete;

  /// Null is ignored; a second add of the same observer changes nothing.
  void addObserver(T* observer) {
    if (observer == nullptr) return;
    Lock lock(&mutex_);
    if (map_.find(observer) == map_.end())
      map_[observer] = nuv::ecc::Raw<T>(std::make_shared<nuv::ecc::RawDetails<T> >(observer));
  }

  /// Null and unknown observers are ignored. Returns after any call in progress to the
  /// observer has returned.
  void removeObserver(T* observer) {
    if (observer == nullptr) return;
    nuv::ecc::Raw<T> found;
    {
      Lock lock(&mutex_);
      auto it = map_.find(observer);
      if (it == map_.end()) return;
      found = it->second;
      map_.erase(it);
    }
    if (found.details) {
      found.details->lock.writeLock();
      found.details->observer = nullptr;
      found.details->lock.writeUnlock();
    }
  }

  /// A snapshot; it shares the validity records.
  Map getObservers() {
    Lock lock(&mutex_);
    return map_;
  }

  int getObserverCount() {
    Lock lock(&mutex_);
    return static_cast<int>(map_.size());
  }

 private:
  Mutex mutex_;
  Map map_;
};

namespace nuv {
namespace ecc {

/// Delivery to a snapshot of a registry: each observer still registered when its turn comes is
/// called under its validity record's read lock, so that a removal either waits for the call or
/// prevents it.
template <class T, class Call>
void deliverToObservers(ObserverManager<T>& registry, Call call) {
  for (auto& entry : registry.getObservers()) {
    const auto& details = entry.second.details;
    if (!details) continue;
    details->lock.readLock();
    if (details->observer != nullptr) call(details->observer);
    details->lock.readUnlock();
  }
}

}  // namespace ecc
}  // namespace nuv
