#pragma once
// "logout": queues the log-out; no content; success once accepted (the outcome arrives as events).

#include "host/TaskImpl.h"

namespace rivez {

class CCWLogoutTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
