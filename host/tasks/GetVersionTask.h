#pragma once
// "getVersion": the versions alone; the request must carry no content.
//
// Reply content, in this order: ecc, version {plugin, plugin_revision, system_release}

#include "host/TaskImpl.h"

namespace rivez {

class GetVersionTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
