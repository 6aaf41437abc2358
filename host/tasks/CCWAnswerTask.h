#pragma once
// "answer": answers {callId, videoDirection?, windowhandle?}; Inactive and no window by default.

#include "host/TaskImpl.h"

namespace rivez {

class CCWAnswerTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
