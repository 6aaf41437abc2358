#pragma once
// "connect": {deviceName, lineDN?, phoneMode? (SoftPhone), forceRegistration? (true)}; starts connecting, whose outcome arrives as events.

#include "host/TaskImpl.h"

namespace rivez {

class CCWConnectTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
