#pragma once
// The common base of every task: keeps the context it is given.

#include <memory>

#include "host/ITask.h"
#include "host/ITaskContext.h"

namespace rivez {

class TaskImpl : public ITask {
 public:
  void setContext(std::shared_ptr<ITaskContext> context) override { context_ = std::move(context); }
  std::shared_ptr<ITaskContext> getTaskContext() const { return context_; }

 private:
  std::shared_ptr<ITaskContext> context_;
};

}  // namespace rivez
