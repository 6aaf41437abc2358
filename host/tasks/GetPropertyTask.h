#pragma once
// "getProperty": one property of the phone connection, named by the content as a bare string
// ("connectionStatus", "mode", "device", "line", "successfulTftpAddress", "successfulCtiAddress",
// "PreferredLine", "PreferredDevice"; exact case). The reply has one member named like it.

#include "host/TaskImpl.h"

namespace rivez {

class GetPropertyTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
