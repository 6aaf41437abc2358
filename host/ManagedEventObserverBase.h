#pragma once
// What every event observer shares: its log, the sink its events go into, the wrapper, and one
// re-entrant mutex guarding them. pushEvent builds the event task and hands it to the sink,
// which runs it before returning.
//
// Lock order: the wrapper's observer lock, then this mutex, then the event manager's. The add
// and remove calls to the wrapper are made without this mutex.

#include <memory>
#include <string>

#include "host/ContentTree.h"
#include "host/IManagedEventObserver.h"
#include "platform/base/Mutex.h"

namespace rivez {

class ManagedEventObserverBase : public IManagedEventObserver {
 public:
  void setLog(ILog* log) override;
  void setTaskSink(std::shared_ptr<ITaskSink> sink) override;
  void setCCW(ICallControlWrapper* wrapper) override;

  ILog* getLog() const;
  std::weak_ptr<ITaskSink> getTaskSink() const;
  ICallControlWrapper* getCCW() const;
  nuv::Mutex& getMutex() const { return mutex_; }

 protected:
  void say(const std::string& text) const;
  /// Sends one event: a text content (bare JSON string), a tree content, or none. Logs
  /// "No task sink. Ignore event." when the sink is gone.
  void pushTextEvent(const std::string& name, const std::string& text) const;
  void pushTreeEvent(const std::string& name, const ContentTree& content) const;
  void pushEmptyEvent(const std::string& name) const;

 private:
  void push(const std::string& name, ContentTreePtr content) const;

  ILog* log_ = nullptr;
  std::weak_ptr<ITaskSink> sink_;
  ICallControlWrapper* wrapper_ = nullptr;
  mutable nuv::Mutex mutex_;
};

}  // namespace rivez
