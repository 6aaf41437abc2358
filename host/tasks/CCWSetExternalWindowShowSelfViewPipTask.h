#pragma once
// "setExternalWindowShowSelfViewPip": shows the self-view as picture in picture or not {showSelfViewPip}.

#include "host/TaskImpl.h"

namespace rivez {

class CCWSetExternalWindowShowSelfViewPipTask : public TaskImpl {
 public:
  void execute() override;
};

}  // namespace rivez
