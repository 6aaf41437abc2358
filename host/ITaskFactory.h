#pragma once
// Makes a fresh task for one request; TaskFactoryImpl<T> makes a T by its default constructor.

#include <memory>

#include "host/ITask.h"

namespace rivez {

class ITaskFactory {
 public:
  virtual ~ITaskFactory() = default;
  virtual std::shared_ptr<ITask> createInstance() const = 0;
};

template <typename T>
class TaskFactoryImpl : public ITaskFactory {
 public:
  std::shared_ptr<ITask> createInstance() const override { return std::make_shared<T>(); }
};

}  // namespace rivez
