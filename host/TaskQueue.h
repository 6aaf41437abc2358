#pragma once
// An unbounded first-in first-out queue of tasks between two threads. Every push tells the
// one registered observer, on the pushing thread and under the queue's lock.

#include <deque>
#include <memory>

#include "host/ITaskSink.h"
#include "host/ITaskSource.h"
#include "platform/base/Mutex.h"

namespace rivez {

class TaskQueue : public ITaskSink, public ITaskSource {
 public:
  void push(std::shared_ptr<ITask> task) override;
  bool pop(std::shared_ptr<ITask>& task) override;
  void registerObserver(std::shared_ptr<ITaskSourceObserver> observer) override;
  void unregisterObserver() override;

 private:
  nuv::Mutex mutex_;
  std::deque<std::shared_ptr<ITask>> tasks_;
  std::weak_ptr<ITaskSourceObserver> observer_;
};

}  // namespace rivez
