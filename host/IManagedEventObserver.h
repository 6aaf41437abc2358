#pragma once
// What the event manager sees of one event observer.

#include <memory>

namespace rivez {

class ICallControlWrapper;
class ILog;
class ITaskSink;

class IManagedEventObserver {
 public:
  virtual ~IManagedEventObserver() {}
  virtual void setLog(ILog* log) = 0;
  /// Kept weakly.
  virtual void setTaskSink(std::shared_ptr<ITaskSink> sink) = 0;
  virtual void setCCW(ICallControlWrapper* wrapper) = 0;
  /// Adds the observer to the wrapper (logs a failure line without one).
  virtual void registerSelf() = 0;
  virtual void unregisterSelf() = 0;
};

}  // namespace rivez
