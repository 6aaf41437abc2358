#pragma once
// Where tasks are handed over (the back of a task queue).

#include <memory>

namespace rivez {

class ITask;

class ITaskSink {
 public:
  virtual ~ITaskSink() = default;
  virtual void push(std::shared_ptr<ITask> task) = 0;
};

}  // namespace rivez
