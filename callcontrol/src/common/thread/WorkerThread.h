#pragma once
// A thread that runs work items one at a time, in order of arrival.
//
// The thread starts when the object is made. join() refuses new items, lets the queued ones
// run and waits for the thread to end; the destructor calls join(). The worker's mutex is
// never held while an item runs, so an item may enqueue to its own worker.
//
// join() must not be called from one of the worker's own items (it would wait for itself):
// such a call only stops the worker and returns; destroying the worker from its own item
// leaves the thread to free its data when its queue is done.

#include <memory>
#include <string>

#include "callcontrol/src/common/thread/WorkItem.h"

class WorkerThread {
 public:
  /// Starts a thread named name (as the operating system allows; logs keep the whole name).
  explicit WorkerThread(const std::string& name);
  /// Starts an unnamed thread.
  WorkerThread();
  virtual ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  /// Appends the item to the queue; ignored (the item only released) after join().
  void enqueue(std::shared_ptr<WorkItem> item);
  /// Takes the item over and appends it.
  void enqueue(WorkItem* item);

  /// Stops the worker once its queue is empty and waits for the thread to end. A second call
  /// returns at once.
  void join();

 private:
  class WorkerThreadData;

  // The queue, thread, mutex, condition and stop flag (set once by join, under the mutex).
  WorkerThreadData* data_;
};
