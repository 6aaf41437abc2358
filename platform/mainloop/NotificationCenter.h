#pragma once
// A synchronous in-process notification centre.
//
// Observers register for a notification name (or for every name with an empty name) and are
// called on the posting thread, inside post(), in order of registration. Nothing is queued.
//
// Threading: every operation may be called from any thread and from inside an observer.
// removeObserver returns only after calls to that observer in progress on other threads have
// returned; after it returns the observer is not called again. An observer must therefore not
// wait for a thread that is removing it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Mutex.h"
#include "platform/mainloop/Notification.h"

namespace nuv {

class NotificationCenter {
 public:
  using ObserverId = std::uint64_t;
  using Callback = std::function<void(const Notification&)>;

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  /// The process's default centre.
  static NotificationCenter& defaultCenter();

  /// Registers callback for notifications called name (every notification when name is
  /// empty). Returns the id to remove it with; 0 when callback is empty (nothing registered).
  ObserverId addObserver(const std::string& name, Callback callback);

  /// Unregisters the observer; unknown ids are ignored.
  void removeObserver(ObserverId id);

  /// Calls every observer of notification.name (and every all-names observer) on this thread.
  void post(const Notification& notification);
  void post(const std::string& name, const void* object = nullptr,
            std::map<std::string, std::any> userInfo = {});

  /// Number of registered observers of name (all-names observers not counted for a name).
  size_t observerCount(const std::string& name);

 private:
  struct Registration;

  Mutex mutex_;
  ObserverId nextId_ = 1;
  std::vector<std::shared_ptr<Registration>> registrations_;
};

}  // namespace nuv
