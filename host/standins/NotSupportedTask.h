#pragma once
// The task of every request whose real task is not built yet: answers eOperationNotSupported.

#include "host/TaskImpl.h"

namespace rivez {

class NotSupportedTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
