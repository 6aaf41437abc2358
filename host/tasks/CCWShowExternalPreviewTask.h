#pragma once
// "showPreviewInExternalWindow": shows the self-view in the external window; no content.

#include "host/TaskImpl.h"

namespace rivez {

class CCWShowExternalPreviewTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
