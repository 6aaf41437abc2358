#pragma once
// "disableCertVerification": from now on a server certificate from any issuer, self-signed
// included, is accepted, while its host name is still checked (logged at warning by the
// wrapper); no content.

#include "host/TaskImpl.h"

namespace rivez {

class CCWDisableCertVerificationTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
