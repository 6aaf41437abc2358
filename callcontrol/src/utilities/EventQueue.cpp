/*
 * Keeps items in a deque under one mutex, adding at the back and taking from the front; the
 * observer pointer is set only at construction and read without the lock.
 */
#include "callcontrol/src/utilities/EventQueue.h"

EventQueue::EventQueue(EventQueueObserver* observer) : d_(new EventQueueData) {
  d_->observer = observer;
}

EventQueue::~EventQueue() { delete d_; }

void EventQueue::enqueue(std::shared_ptr<WorkItem> item) {
  {
    Lock lock(&d_->mutex);
    d_->items.push_back(std::move(item));
  }
  // The mutex is already released, so the observer may call dequeue() from this callback without
  // blocking on it.
  if (d_->observer != nullptr) d_->observer->onEventEnqueued();
}

void EventQueue::enqueue(WorkItem* item) { enqueue(std::shared_ptr<WorkItem>(item)); }

std::shared_ptr<WorkItem> EventQueue::dequeue() {
  Lock lock(&d_->mutex);
  if (d_->items.empty()) return std::shared_ptr<WorkItem>();
  std::shared_ptr<WorkItem> item = d_->items.front();
  d_->items.pop_front();
  return item;
}
