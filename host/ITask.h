#pragma once
// A unit of host work: given a context, then executed once on the thread that runs it.

#include <memory>

namespace rivez {

class ITaskContext;

class ITask {
 public:
  virtual ~ITask() = default;
  virtual void setContext(std::shared_ptr<ITaskContext> context) = 0;
  /// Does the work; whatever the task has to say it pushes onto the context's done sink.
  virtual void execute() = 0;
};

}  // namespace rivez
