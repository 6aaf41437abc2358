#pragma once
// The command client's interface: a log provider that also loads and releases the
// call-control wrapper.

#include "host/ILog.h"

namespace rivez {

class ICallControlWrapper;

class ICCWCmdClient : public ILog {
 public:
  virtual void loadCallControlWrapper() = 0;
  virtual ICallControlWrapper* getCallControlWrapper() const = 0;
  virtual void releaseCallControlWrapper() = 0;
};

}  // namespace rivez
