#include "host/EventManager.h"

#include <cstdio>
#include <exception>
#include <string>

#include "host/ClientManager.h"
#include "host/ILog.h"
#include "host/IManagedEventObserver.h"
#include "host/ITask.h"
#include "host/TaskContext.h"
#include "host/observers/CCWAuthenticationObserverImpl.h"
#include "host/observers/CCWCallStateObserverImpl.h"
#include "host/observers/CCWConnectionObserverImpl.h"
#include "host/observers/CCWExternalWindowObserverImpl.h"
#include "host/observers/MultimediaDevicesObserverImpl.h"
#include "platform/base/ScopedLock.h"

namespace rivez {

EventManager::EventManager() : delegate_(std::make_shared<TaskSinkDelegate>()) {}

EventManager::~EventManager() { std::fputs("~EventManager", stderr); }

void EventManager::configure(ILog* log, ICallControlWrapper* wrapper,
                             std::shared_ptr<ITaskSink> taskDoneSink,
                             std::shared_ptr<ClientManager> clientManager) {
  log_ = log;
  wrapper_ = wrapper;
  doneSink_ = taskDoneSink;
  clientManager_ = clientManager;
  delegate_->setEventManager(shared_from_this());
  addObserver(std::make_shared<CCWAuthenticationObserverImpl>());
  addObserver(std::make_shared<CCWCallStateObserverImpl>());
  addObserver(std::make_shared<CCWExternalWindowObserverImpl>());
  addObserver(std::make_shared<CCWConnectionObserverImpl>());
  addObserver(std::make_shared<MultimediaDevicesObserverImpl>());
}

void EventManager::addObserver(std::shared_ptr<IManagedEventObserver> observer) {
  if (!observer) return;
  observer->setLog(log_);
  observer->setTaskSink(delegate_);
  observer->setCCW(wrapper_);
  observers_.insert(observer);
}

void EventManager::registerAll() {
  for (const auto& observer : observers_) observer->registerSelf();
}

void EventManager::unregisterAll() {
  for (const auto& observer : observers_) observer->unregisterSelf();
  delegate_->setEventManager(nullptr);
}

void EventManager::push(std::shared_ptr<ITask> task) {
  auto sink = doneSink_.lock();
  auto clientManager = clientManager_.lock();
  if (!task) {
    say(log_, "EventManager spTask empty, unable to process event");
    return;
  }
  if (!sink) {
    say(log_, "EventManager no TaskDoneSink, unable to process event");
    return;
  }
  if (!clientManager) {
    say(log_, "EventManager no ClientManager, unable to process event");
    return;
  }
  auto context = std::make_shared<TaskContext>();
  context->setLog(log_);
  context->setCallControlWrapper(wrapper_);
  context->setTaskDoneSink(sink);
  context->setClientManager(clientManager);
  task->setContext(context);
  try {
    task->execute();
  } catch (const std::exception& e) {
    // The wrapper's notifying thread must survive a failed event.
    say(log_, std::string("UNEXPECTED event task threw an exception: ") + e.what());
  }
}

void EventManager::TaskSinkDelegate::setEventManager(std::shared_ptr<EventManager> manager) {
  nuv::ScopedLock lock(mutex_);
  manager_ = manager;
}

void EventManager::TaskSinkDelegate::push(std::shared_ptr<ITask> task) {
  nuv::ScopedLock lock(mutex_);
  if (auto manager = manager_.lock()) manager->push(std::move(task));
}

}  // namespace rivez
