#pragma once
// Shared call-model objects over an engine's raw handles.
//
// A service hands its clients shared objects (calls, lines, devices) while its engine names
// them by handles. WrapperStore keeps exactly one live object per handle, creates it on first
// use, tells an observer when objects come and go, and cuts every object off from its owner
// when its handle is released or the store is reset; a client may keep an object longer, and
// then its operations find no owner and refuse. WrapperFactory makes a fresh snapshot object
// each time it is asked.

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "callcontrol/src/common/thread/Mutex.h"
#include "callcontrol/src/utilities/ObserverManager.h"

namespace nuv {
namespace ecc {

/// Base of every live wrapped object: the owner pointer, guarded by a mutex that the object's
/// engine-driving operations hold across the engine call, so an invalidation waits for them.
template <class Owner>
class WrapperObject {
 public:
  virtual ~WrapperObject() = default;
  /// The object's last act when it is cut off from its owner.
  virtual void doInvalidate() = 0;
  /// Called by release only, before observers hear of the destruction.
  virtual void doEarlyInvalidate() {}
  virtual void onSetOwner(Owner*) {}

  void setOwner(Owner* owner) {
    ::Lock lock(&ownerMutex_);
    owner_ = owner;
    onSetOwner(owner);
  }
  void clearOwner() {
    ::Lock lock(&ownerMutex_);
    owner_ = nullptr;
  }

 protected:
  ::Mutex ownerMutex_;
  Owner* owner_ = nullptr;
};

/// Base of every snapshot: shown the owner once, right after construction.
template <class Owner>
class WrapperSnapshotObject {
 public:
  virtual ~WrapperSnapshotObject() = default;
  virtual void useOwner(Owner* owner) = 0;
};

template <class P>
class WrapperStoreObserver {
 public:
  virtual ~WrapperStoreObserver() = default;
  virtual void onWrapperObjectCreated(P object) = 0;
  virtual void onWrapperObjectDestroyed(P object) = 0;
};

template <class Owner, class T, class Compare>
class WrapperStore;

template <class Owner, class T, class Handle>
class WrapperStore<Owner, T, std::less<Handle>> {
 public:
  using Observer = WrapperStoreObserver<std::shared_ptr<T>>;

  WrapperStore(Owner* owner, Observer* observer) : owner_(owner) { observers_.addObserver(observer); }
  explicit WrapperStore(Owner* owner) : owner_(owner) {}
  ~WrapperStore() { reset(); }
  WrapperStore(const WrapperStore&) = delete;
  WrapperStore& operator=(const WrapperStore&) = delete;

  /// The one object of the handle, created (owner set, init run, observers told) when new.
  std::shared_ptr<T> wrap(Handle handle, void (T::*init)(bool) = nullptr, bool argument = false) {
    std::shared_ptr<T> object;
    bool created = false;
    Owner* owner = nullptr;
    {
      ::Lock lock(&mutex_);
      auto it = objects_.find(handle);
      if (it != objects_.end()) {
        object = it->second;
      } else {
        object = std::make_shared<T>(handle);
        objects_[handle] = object;
        created = true;
        owner = owner_;
      }
    }
    if (created) {
      object->setOwner(owner);
      if (init) ((*object).*init)(argument);
      notifyObserver(object, &Observer::onWrapperObjectCreated);
    }
    return object;
  }

  /// The object of the handle, or empty; nothing is created.
  std::shared_ptr<T> find(Handle handle) {
    ::Lock lock(&mutex_);
    auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : it->second;
  }
  /// Forgets the handle and cuts its object off; false when the handle is unknown.
  bool release(Handle handle) {
    std::shared_ptr<T> object;
    {
      ::Lock lock(&mutex_);
      auto it = objects_.find(handle);
      if (it == objects_.end()) return false;
      object = it->second;
      objects_.erase(it);
    }
    object->doEarlyInvalidate();
    notifyObserver(object, &Observer::onWrapperObjectDestroyed);
    object->clearOwner();
    object->doInvalidate();
    return true;
  }

  /// Moves the object of oldHandle to newHandle, replacing what newHandle held; nobody is told.
  bool changeHandle(Handle oldHandle, Handle newHandle) {
    ::Lock lock(&mutex_);
    auto it = objects_.find(oldHandle);
    if (it == objects_.end()) return false;
    std::shared_ptr<T> object = it->second;
    objects_.erase(it);
    objects_[newHandle] = object;
    return true;
  }

  /// Cuts every object off, empties the store and detaches it from its owner.
  void reset() {
    ::Lock lock(&mutex_);
    for (auto& entry : objects_) {
      notifyObserver(entry.second, &Observer::onWrapperObjectDestroyed);
      entry.second->clearOwner();
      entry.second->doInvalidate();
    }
    objects_.clear();
    owner_ = nullptr;
  }

  /// The live objects, in handle order.
  std::vector<std::shared_ptr<T>> objects() {
    ::Lock lock(&mutex_);
    std::vector<std::shared_ptr<T>> out;
    for (auto& entry : objects_) out.push_back(entry.second);
    return out;
  }
  size_t size() {
    ::Lock lock(&mutex_);
    return objects_.size();
  }

  void notifyObserver(std::shared_ptr<T> object, void (Observer::*event)(std::shared_ptr<T>)) {
    auto registrations = observers_.getObservers();
    for (auto& entry : registrations) {
      auto& details = entry.second.details;
      if (!details) continue;
      details->lock.readLock();
      if (details->observer) (details->observer->*event)(object);
      details->lock.readUnlock();
    }
  }

 private:
  std::map<Handle, std::shared_ptr<T>, std::less<Handle>> objects_;
  ::Mutex mutex_;
  Owner* owner_;
  ObserverManager<Observer> observers_;
};

/// Makes a new snapshot for each request and shows it the owner once.
template <class Owner, class T>
class WrapperFactory {
 public:
  explicit WrapperFactory(Owner* owner) : owner_(owner) {}
  ~WrapperFactory() {
    ::Lock lock(&mutex_);
    owner_ = nullptr;
  }
  WrapperFactory(const WrapperFactory&) = delete;
  WrapperFactory& operator=(const WrapperFactory&) = delete;

  template <class Argument>
  std::shared_ptr<T> wrap(Argument&& argument) {
    // A snapshot reads the engine's objects, whose own locks may be held by a thread that is
    // asking this factory too: only the owner is read under the factory's mutex.
    Owner* owner;
    {
      ::Lock lock(&mutex_);
      owner = owner_;
    }
    auto object = std::make_shared<T>(std::forward<Argument>(argument));
    object->useOwner(owner);
    return object;
  }

 private:
  ::Mutex mutex_;
  Owner* owner_;
};

}  // namespace ecc
}  // namespace nuv
