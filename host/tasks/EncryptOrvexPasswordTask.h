#pragma once
// "encryptOrvexPassword": the content is the password as one JSON string; the reply's content is its encrypted Base64 form. A failed encryption (the empty password among them) answers the failure's code. Neither text is logged.

#include "host/TaskImpl.h"

namespace rivez {

class EncryptOrvexPasswordTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
