#include "host/StdoutHandler.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "host/FileWriter.h"
#include "host/ILog.h"
#include "host/ITask.h"
#include "host/tasks/SendChannelTextTask.h"

namespace rivez {

namespace {
std::string typeNameOf(const ITask& task) {
  const char* mangled = typeid(task).name();
  int status = 0;
  char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = (status == 0 && readable) ? readable : mangled;
  std::free(readable);
  return name;
}
}  // namespace

StdoutHandler::~StdoutHandler() {
  if (started_) {
    stop();
    thread_.join();
  }
}

void StdoutHandler::start() {
  bool expected = false;
  if (started_.compare_exchange_strong(expected, true)) thread_.start(*this);
}

void StdoutHandler::stop() {
  stop_ = true;
  wake_.set();
}

bool StdoutHandler::join() { return thread_.join(); }

void StdoutHandler::notifyNewTask() { wake_.set(); }

void StdoutHandler::drain(ITaskSource& source) {
  std::shared_ptr<ITask> task;
  while (source.pop(task)) {
    if (task)
      processTask(task);
    else
      log_->logInfo("UNEXPECTED popped empty Task smart pointer.");
    task.reset();
  }
}

void StdoutHandler::run() {
  if (!log_) return;
  log_->logInfo("Stdout handler running");
  if (auto source = source_.lock())
    source->registerObserver(shared_from_this());
  else
    log_->logInfo("UNEXPECTED StdoutHandler::_registerObserver: no TaskSource, unable to register observer");

  while (!stop_) {
    auto source = source_.lock();
    if (!source) {
      log_->logInfo("StdoutHandler::run: no TaskSource, cannot process task.");
      break;
    }
    drain(*source);
    source.reset();
    wake_.wait();
  }
  // Whatever was queued before stop() still goes out: these are the last replies the
  // browser gets before the process ends.
  if (auto source = source_.lock()) drain(*source);

  if (auto source = source_.lock())
    source->unregisterObserver();
  else
    log_->logInfo("UNEXPECTED StdoutHandler::_unregisterObserver: no TaskSource, unable to unregister observer");
  log_->logInfo("Stdout handler exiting");
}

void StdoutHandler::processTask(const std::shared_ptr<ITask>& task) {
  if (!log_) return;
  if (!task) {
    log_->logInfo("UNEXPECTED: Unable to process empty Task smart pointer");
    return;
  }
  auto sendTask = std::dynamic_pointer_cast<SendChannelTextTask>(task);
  if (!sendTask) {
    log_->logInfo("UNEXPECTED: Type of Task to output: " + typeNameOf(*task));
    return;
  }
  const std::string text = sendTask->getMessageString();
  if (auto writer = fileWriter_.lock())
    writer->write(text);
  else
    log_->logInfo("StdoutHandler, no FileWriter, unable to process task");
}

}  // namespace rivez
