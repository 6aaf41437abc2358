#pragma once
// One unit of work for a WorkerThread or a Timer.
//
// Work items are owned through std::shared_ptr<WorkItem>; an operation that takes a raw
// WorkItem* takes the item over. run() must catch its own exceptions: neither the worker loop
// nor the timer loop catches any.

class WorkItem {
 public:
  virtual ~WorkItem();
  /// The work; the base does nothing.
  virtual void run();
};
