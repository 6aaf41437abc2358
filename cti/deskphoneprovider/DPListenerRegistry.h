#pragma once
// The provider's listeners and the delivery of its events to them.
//
// Listeners are called with no lock held: an event is raised by the reader thread while it
// holds a line's or call's lock, and a listener that reads the model takes those locks again,
// so a registry lock held across the call would order itself against every CTI lock. Instead
// each listener's record counts the deliveries in progress, and removal waits for them.
//
// Threading: add, remove and forEach may run on any thread at once. remove returns only when
// no other thread is still inside a call to that listener, and no later forEach calls it; a
// listener may remove itself (or another) from inside its own callback.

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class IDPProviderEvent;

class DPListenerRegistry {
 public:
  /// Null is ignored; a second add of the same listener changes nothing.
  void add(IDPProviderEvent* listener);
  /// Null and unknown listeners are ignored.
  void remove(IDPProviderEvent* listener);
  /// Calls `deliver` for each listener registered when the walk began and still registered
  /// when its turn comes, in the order of their addresses.
  void forEach(const std::function<void(IDPProviderEvent*)>& deliver);
  int count();

 private:
  struct Record {
    explicit Record(IDPProviderEvent* l) : listener(l) {}
    IDPProviderEvent* listener;  // null once removed
    int deliveries = 0;          // calls in progress, on any thread
  };

  std::mutex m_mutex;
  std::condition_variable m_idle;  // a delivery ended
  std::map<IDPProviderEvent*, std::shared_ptr<Record>> m_records;
};
