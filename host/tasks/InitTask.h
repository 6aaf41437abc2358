#pragma once
// "init": which program instance the page talks to, whether its client is authorised, which
// features this build offers, and the versions. Any request content is ignored.
//
// Reply content, in this order:
//   version {ecc, plugin, plugin_revision, system_release}, instanceId (process id),
//   userauthstatus, capabilities {video, multireg, delayedUserAuth, certValidation: true;
//   videoPluginObject: false}

#include "host/TaskImpl.h"

namespace rivez {

class InitTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
