#pragma once
// One browser request: its name (the task that serves it), the page's message id (echoed as
// replyToMessageId) and its content (object, array or single text; null when absent).

#include <atomic>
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

  /// Set when a reply to this request has been queued, so that the dispatcher does not
  /// answer a second time when the task fails after replying.
  void setAnswered() { answered_ = true; }
  bool isAnswered() const { return answered_; }

 private:
  std::string name_;
  std::string messageId_;
  ContentTreePtr content_;
  std::atomic<bool> answered_{false};
};

}  // namespace rivez
