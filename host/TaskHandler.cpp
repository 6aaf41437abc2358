#include "host/TaskHandler.h"

#include <exception>
#include <string>

#include "host/ILog.h"
#include "host/ITask.h"
#include "host/TaskContext.h"

namespace rivez {

TaskHandler::~TaskHandler() {
  if (started_) {
    stop();
    thread_.join();
  }
}

void TaskHandler::start() {
  bool expected = false;
  if (started_.compare_exchange_strong(expected, true)) thread_.start(*this);
}

void TaskHandler::stop() {
  stop_ = true;
  wake_.set();
}

bool TaskHandler::join() {
  if (log_) log_->logInfo("TaskHandler wait for thread to exit.");
  return thread_.join();
}

void TaskHandler::notifyNewTask() { wake_.set(); }

void TaskHandler::run() {
  if (!log_) return;
  log_->logInfo("Task handler running");
  if (auto source = source_.lock())
    source->registerObserver(shared_from_this());
  else
    log_->logInfo("UNEXPECTED TaskHandler::_registerObserver: no TaskSource, unable to register observer");

  while (!stop_) {
    auto source = source_.lock();
    if (!source) {
      // The queue belongs to the host main routine; it is gone only while the process ends.
      log_->logInfo("TaskHandler::run: no TaskSource, cannot process task.");
      break;
    }
    std::shared_ptr<ITask> task;
    while (source->pop(task)) {
      if (task)
        processTask(task);
      else
        log_->logInfo("UNEXPECTED popped empty Task smart pointer.");
      task.reset();
    }
    source.reset();
    wake_.wait();
  }

  if (auto source = source_.lock())
    source->unregisterObserver();
  else
    log_->logInfo("UNEXPECTED TaskHandler::_unregisterObserver: no TaskSource, unable to unregister observer");
  log_->logInfo("Task handler exiting");
}

void TaskHandler::processTask(const std::shared_ptr<ITask>& task) {
  if (!log_) return;
  auto doneSink = doneSink_.lock();
  auto registry = registry_.lock();
  auto clientManager = clientManager_.lock();
  if (!doneSink) {
    log_->logInfo("TaskHandler::processTask !spTaskDoneSink, skipping task");
    return;
  }
  if (!registry) {
    log_->logInfo("TaskHandler::processTask !spTaskRegistry, skipping task");
    return;
  }
  if (!clientManager) {
    log_->logInfo("TaskHandler::processTask !spClientManager, skipping task");
    return;
  }
  auto context = std::make_shared<TaskContext>();
  context->setLog(log_);
  context->setTaskDoneSink(doneSink);
  context->setTaskRegistry(registry);
  context->setClientManager(clientManager);
  context->setCallControlWrapper(wrapper_);
  log_->logInfo("execute task");
  // A task that throws must not take the task thread, and with it every later request, down.
  try {
    task->setContext(context);
    task->execute();
  } catch (const std::exception& e) {
    log_->logInfo(std::string("UNEXPECTED task threw an exception: ") + e.what());
  } catch (...) {
    log_->logInfo("UNEXPECTED task threw an unknown exception");
  }
}

}  // namespace rivez
