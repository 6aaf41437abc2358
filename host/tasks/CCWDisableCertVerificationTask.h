#pragma once
// "disableCertVerification": accepts every server certificate from now on (logged at warning by the wrapper); no content.

#include "host/TaskImpl.h"

namespace rivez {

class CCWDisableCertVerificationTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
