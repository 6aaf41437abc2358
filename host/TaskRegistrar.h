#pragma once
// Fills the registry with the browser interface's request names.

#include <memory>

namespace rivez {

class TaskRegistry;

class TaskRegistrar {
 public:
  static void registerTasks(const std::shared_ptr<TaskRegistry>& registry);
};

}  // namespace rivez
