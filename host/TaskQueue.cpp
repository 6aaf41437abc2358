#include "host/TaskQueue.h"

#include "platform/base/ScopedLock.h"

namespace rivez {

void TaskQueue::push(std::shared_ptr<ITask> task) {
  nuv::ScopedLock lock(mutex_);
  tasks_.push_back(std::move(task));
  if (auto observer = observer_.lock()) observer->notifyNewTask();
}

bool TaskQueue::pop(std::shared_ptr<ITask>& task) {
  nuv::ScopedLock lock(mutex_);
  if (tasks_.empty()) return false;
  task = std::move(tasks_.front());
  tasks_.pop_front();
  return true;
}

void TaskQueue::registerObserver(std::shared_ptr<ITaskSourceObserver> observer) {
  nuv::ScopedLock lock(mutex_);
  observer_ = observer;
}

void TaskQueue::unregisterObserver() {
  nuv::ScopedLock lock(mutex_);
  observer_.reset();
}

}  // namespace rivez
