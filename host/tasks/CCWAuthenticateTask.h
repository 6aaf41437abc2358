#pragma once
// "authenticate": {username, password?, usePlorix? (true)}; starts the log-in, whose outcome arrives as events. Neither the name nor the password is logged.

#include "host/TaskImpl.h"

namespace rivez {

class CCWAuthenticateTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
