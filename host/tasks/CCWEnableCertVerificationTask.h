#pragma once
// "enableCertVerification": judges server certificates again; no content.

#include "host/TaskImpl.h"

namespace rivez {

class CCWEnableCertVerificationTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
