#pragma once
// The manager's event queue: a FIFO of work items with a mutex. The queue's observer (the
// manager) is told on every enqueue, on the enqueuing thread and outside the queue's lock;
// whoever pumps the queue dequeues and runs the items. Destroying the queue releases the
// items still in it without running them.

#include <deque>
#include <memory>

#include "callcontrol/src/common/thread/Mutex.h"
#include "callcontrol/src/common/thread/WorkItem.h"

class EventQueueObserver {
 public:
  virtual ~EventQueueObserver() {}
  virtual void onEventEnqueued() = 0;
};

class EventQueue {
 public:
  /// `observer` is not owned and may be null.
  explicit EventQueue(EventQueueObserver* observer);
  ~EventQueue();
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  void enqueue(std::shared_ptr<WorkItem> item);
  /// Takes the item over.
  void enqueue(WorkItem* item);
  /// The oldest item, or an empty pointer when the queue is empty; never waits.
  std::shared_ptr<WorkItem> dequeue();

 private:
  struct EventQueueData {
    std::deque<std::shared_ptr<WorkItem> > items;
    Mutex mutex;
    EventQueueObserver* observer = nullptr;
  };
  EventQueueData* d_;
};
