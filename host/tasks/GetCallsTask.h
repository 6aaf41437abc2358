#pragma once
// "getCalls": every call the host knows, as {"calls": [call objects]} in the order of the
// wrapper's call ids, so a page that (re)loads can rebuild its view. Any content is ignored.

#include "host/TaskImpl.h"

namespace rivez {

class GetCallsTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
