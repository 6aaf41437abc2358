#pragma once
// "sendDTMF": sends one key {callId, digit} of 0-9 * # A-D +.

#include "host/TaskImpl.h"

namespace rivez {

class CCWSendDTMFTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
