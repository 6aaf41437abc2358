#pragma once
// "getUserAuthStatus": the requesting page's authorisation status as a bare JSON string
// ("UserDenied", "UserAuthorized", "UserAuthPending", "MustShowAuth"). No content is allowed.
// Open to unauthorised pages, which is how a page learns that it must ask.

#include "host/TaskImpl.h"

namespace rivez {

class GetUserAuthStatusTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
