/*
 * Holds an event name and optional content, and sends them as one event when run; an empty name is
 * logged and nothing is sent.
 */
#include "host/tasks/HandleKnownContentEventTask.h"

#include "host/ILog.h"
#include "host/TaskImplUtil.h"

namespace rivez {

void HandleKnownContentEventTask::setContentStringValue(const std::string& value) {
  if (!content_) content_ = std::make_shared<ContentTree>();
  // A tree passed to setContent is shared, so its other holders see this value too.
  content_->put_value(value);
}

void HandleKnownContentEventTask::execute() {
  auto context = getTaskContext();
  if (!context) return;
  ILog* log = context->getLog();
  say(log, "HandleKnownContentEventTask::execute");
  if (eventName_.empty()) {
    say(log, "UNEXPECTED HandleKnownContentEventTask::execute eventName empty");
    return;
  }
  TaskImplUtil::sendEvent(context, eventName_, content_);
}

}  // namespace rivez
