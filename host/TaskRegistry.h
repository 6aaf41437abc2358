#pragma once
// Request names mapped to task factories and whether only an authorised client may run them.
// Filled once at start-up, then only read (from the task thread). Names compare byte-wise
// and exactly.

#include <map>
#include <memory>
#include <string>

#include "host/ITaskFactory.h"
#include "platform/base/Mutex.h"

namespace rivez {

class TaskRegistry {
 public:
  struct Element {
    std::shared_ptr<ITaskFactory> factory;
    bool needsAuthorization = false;
  };

  /// Ignored for an empty name, an empty factory, or a name already registered.
  void registerTaskFactory(const std::string& name, std::shared_ptr<ITaskFactory> factory,
                           bool needsAuthorization);
  /// A new task for the name; empty when the name is unknown.
  std::shared_ptr<ITask> getTaskForName(const std::string& name) const;
  /// The name's flag; true for an unknown name.
  bool taskRequiresAuthorization(const std::string& name) const;
  /// Every name in ascending byte order, each followed by one blank.
  std::string dumpNames() const;

 private:
  std::map<std::string, std::shared_ptr<Element>> elements_;
  mutable nuv::Mutex mutex_;
};

}  // namespace rivez
