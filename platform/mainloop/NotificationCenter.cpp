#include "platform/mainloop/NotificationCenter.h"

#include <algorithm>

#include "platform/base/Condition.h"
#include "platform/base/ScopedLock.h"

namespace nuv {

// One observer. `active` and `inCalls` live under the registration's own mutex so that
// removal can wait for calls in progress without holding the centre's mutex.
struct NotificationCenter::Registration {
  ObserverId id;
  std::string name;
  Callback callback;
  Mutex mutex;
  Condition callsEnded;
  bool active = true;
  int inCalls = 0;
};

namespace {
// Registrations whose callback runs on this thread now, so that an observer that removes
// itself does not wait for its own call.
thread_local std::vector<const void*> tlsCallsInProgress;
}  // namespace

NotificationCenter::NotificationCenter() = default;

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter* center = new NotificationCenter();  // never destroyed
  return *center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(const std::string& name,
                                                               Callback callback) {
  if (!callback) return 0;
  auto registration = std::make_shared<Registration>();
  registration->name = name;
  registration->callback = std::move(callback);
  ScopedLock lock(mutex_);
  registration->id = nextId_++;
  registrations_.push_back(registration);
  return registration->id;
}

void NotificationCenter::removeObserver(ObserverId id) {
  std::shared_ptr<Registration> found;
  {
    ScopedLock lock(mutex_);
    auto it = std::find_if(registrations_.begin(), registrations_.end(),
                           [id](const std::shared_ptr<Registration>& r) { return r->id == id; });
    if (it == registrations_.end()) return;
    found = *it;
    registrations_.erase(it);
  }
  const int own = static_cast<int>(
      std::count(tlsCallsInProgress.begin(), tlsCallsInProgress.end(), found.get()));
  ScopedLock lock(found->mutex);
  found->active = false;
  while (found->inCalls > own) found->callsEnded.wait(found->mutex);
}

void NotificationCenter::post(const Notification& notification) {
  std::vector<std::shared_ptr<Registration>> targets;
  {
    ScopedLock lock(mutex_);
    for (const auto& r : registrations_)
      if (r->name.empty() || r->name == notification.name) targets.push_back(r);
  }
  for (const auto& r : targets) {
    {
      ScopedLock lock(r->mutex);
      if (!r->active) continue;
      ++r->inCalls;
    }
    tlsCallsInProgress.push_back(r.get());
    struct EndCall {
      Registration& r;
      ~EndCall() {
        tlsCallsInProgress.pop_back();
        ScopedLock lock(r.mutex);
        --r.inCalls;
        r.callsEnded.broadcast();
      }
    } endCall{*r};
    r->callback(notification);
  }
}

void NotificationCenter::post(const std::string& name, const void* object,
                              std::map<std::string, std::any> userInfo) {
  Notification notification;
  notification.name = name;
  notification.object = object;
  notification.userInfo = std::move(userInfo);
  post(notification);
}

size_t NotificationCenter::observerCount(const std::string& name) {
  ScopedLock lock(mutex_);
  return static_cast<size_t>(
      std::count_if(registrations_.begin(), registrations_.end(),
                    [&](const std::shared_ptr<Registration>& r) { return r->name == name; }));
}

}  // namespace nuv
