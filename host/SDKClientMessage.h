#pragma once
// One browser request: its name (the task that serves it), the page's message id (echoed as
// replyToMessageId) and its content (object, array or single text; null when absent).

#include <string>

#include "host/ContentTree.h"

namespace rivez {

class SDKClientMessage {
 public:
  std::string getName() const { return name_; }
  void setName(const std::string& v) { name_ = v; }
  std::string getMessageId() const { return messageId_; }
  void setMessageId(const std::string& v) { messageId_ = v; }
  ContentTreePtr getContent() const { return content_; }
  void setContent(ContentTreePtr v) { content_ = std::move(v); }

  /// Log text; the content is never shown, only whether there is any.
  std::string toString() const;

 private:
  std::string name_;
  std::string messageId_;
  ContentTreePtr content_;
};

}  // namespace rivez
