#pragma once
// Where tasks are taken from (the front of a task queue), with one observer that is told of
// every push. notifyNewTask runs on the pushing thread under the queue's lock: an observer
// must only signal there, never call back into the queue.

#include <memory>

namespace rivez {

class ITask;

class ITaskSourceObserver {
 public:
  virtual ~ITaskSourceObserver() = default;
  virtual void notifyNewTask() = 0;
};

class ITaskSource {
 public:
  virtual ~ITaskSource() = default;
  /// Takes the front task; false (task untouched) when the queue is empty.
  virtual bool pop(std::shared_ptr<ITask>& task) = 0;
  virtual void registerObserver(std::shared_ptr<ITaskSourceObserver> observer) = 0;
  virtual void unregisterObserver() = 0;
};

}  // namespace rivez
