/*
 * Keeps an observer's log, sink and wrapper behind one mutex and turns its events into tasks for
 * the sink. The three event functions differ only in the content they prepare and meet in push,
 * which reads the shared fields through the locking getters and so calls the sink without taking
 * the mutex around that call.
 */
#include "host/ManagedEventObserverBase.h"

#include "host/ILog.h"
#include "host/ITaskSink.h"
#include "host/tasks/HandleKnownContentEventTask.h"
#include "platform/base/ScopedLock.h"

namespace rivez {

void ManagedEventObserverBase::setLog(ILog* log) {
  nuv::ScopedLock lock(mutex_);
  log_ = log;
}

void ManagedEventObserverBase::setTaskSink(std::shared_ptr<ITaskSink> sink) {
  nuv::ScopedLock lock(mutex_);
  sink_ = sink;
}

void ManagedEventObserverBase::setCCW(ICallControlWrapper* wrapper) {
  nuv::ScopedLock lock(mutex_);
  wrapper_ = wrapper;
}

ILog* ManagedEventObserverBase::getLog() const {
  nuv::ScopedLock lock(mutex_);
  return log_;
}

std::weak_ptr<ITaskSink> ManagedEventObserverBase::getTaskSink() const {
  nuv::ScopedLock lock(mutex_);
  return sink_;
}

ICallControlWrapper* ManagedEventObserverBase::getCCW() const {
  nuv::ScopedLock lock(mutex_);
  return wrapper_;
}

void ManagedEventObserverBase::say(const std::string& text) const {
  // The pointer is read under the lock but used after it is released, so the log must outlive this
  // call.
  if (ILog* log = getLog()) log->logInfo(text);
}

void ManagedEventObserverBase::push(const std::string& name, ContentTreePtr content) const {
  // The shared pointer keeps the sink alive until push returns, even if its owner lets go
  // meanwhile.
  auto sink = getTaskSink().lock();
  if (!sink) {
    say("No task sink. Ignore event.");
    return;
  }
  auto task = std::make_shared<HandleKnownContentEventTask>();
  task->setEventName(name);
  task->setContent(std::move(content));
  sink->push(task);
}

void ManagedEventObserverBase::pushTextEvent(const std::string& name, const std::string& text) const {
  push(name, std::make_shared<ContentTree>(text));
}

void ManagedEventObserverBase::pushTreeEvent(const std::string& name, const ContentTree& content) const {
  // The tree is copied, so the caller may change or destroy its own afterwards.
  push(name, std::make_shared<ContentTree>(content));
}

// Null content marks an event that carries none.
void ManagedEventObserverBase::pushEmptyEvent(const std::string& name) const { push(name, nullptr); }

}  // namespace rivez
