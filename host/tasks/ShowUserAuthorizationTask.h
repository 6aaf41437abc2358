#pragma once
// "showUserAuthorization": asks for the user's decision about the requesting page. A decided page
// gets its answer again as the event "userauthorized" (a bare boolean, to that page alone); a
// page with a dialog open gets nothing more; any other page gets the consent dialog, whose
// answer arrives later as the same event. The reply is a success without content, after the
// event. No content is allowed. Open to unauthorised pages.

#include "host/TaskImpl.h"

namespace rivez {

class ShowUserAuthorizationTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
