#pragma once
// One browser event whose name and content an observer already knows. Run inline by the event
// manager; sends the event to every authorised page and answers no request.

#include <string>

#include "host/ContentTree.h"
#include "host/TaskImpl.h"

namespace rivez {

class HandleKnownContentEventTask : public TaskImpl {
 public:
  void setEventName(const std::string& name) { eventName_ = name; }
  /// Shared, not copied; null means an event without "content".
  void setContent(ContentTreePtr content) { content_ = std::move(content); }
  /// Makes the content a bare JSON string (keeps members already set).
  void setContentStringValue(const std::string& value);
  const std::string& getEventName() const { return eventName_; }
  ContentTreePtr getContent() const { return content_; }

  void execute() override;

 private:
  std::string eventName_;
  ContentTreePtr content_;
};

}  // namespace rivez
