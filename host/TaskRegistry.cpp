#include "host/TaskRegistry.h"

#include "platform/base/ScopedLock.h"

namespace rivez {

void TaskRegistry::registerTaskFactory(const std::string& name,
                                       std::shared_ptr<ITaskFactory> factory,
                                       bool needsAuthorization) {
  if (!factory || name.empty()) return;
  nuv::ScopedLock lock(mutex_);
  if (elements_.count(name)) return;
  auto element = std::make_shared<Element>();
  element->factory = std::move(factory);
  element->needsAuthorization = needsAuthorization;
  elements_.emplace(name, element);
}

std::shared_ptr<ITask> TaskRegistry::getTaskForName(const std::string& name) const {
  nuv::ScopedLock lock(mutex_);
  auto it = elements_.find(name);
  if (it == elements_.end() || !it->second->factory) return nullptr;
  return it->second->factory->createInstance();
}

bool TaskRegistry::taskRequiresAuthorization(const std::string& name) const {
  nuv::ScopedLock lock(mutex_);
  auto it = elements_.find(name);
  return it == elements_.end() ? true : it->second->needsAuthorization;
}

std::string TaskRegistry::dumpNames() const {
  nuv::ScopedLock lock(mutex_);
  std::string names;
  for (const auto& entry : elements_) names += entry.first + " ";
  return names;
}

}  // namespace rivez
