#pragma once
// One reply or event. A new message gets a fresh message id; replies carry the request's id
// in replyToMessageId, error replies the code's name in error. Empty texts are left out of
// the JSON.

#include <string>

#include "host/ContentTree.h"

namespace rivez {

class SDKServerMessage {
 public:
  SDKServerMessage();

  std::string getName() const { return name_; }
  void setName(const std::string& v) { name_ = v; }
  std::string getMessageId() const { return messageId_; }
  void setMessageId(const std::string& v) { messageId_ = v; }
  std::string getReplyToMessageId() const { return replyToMessageId_; }
  void setReplyToMessageId(const std::string& v) { replyToMessageId_ = v; }
  std::string getError() const { return error_; }
  void setError(const std::string& v) { error_ = v; }
  ContentTreePtr getContent() const { return content_; }
  void setContent(ContentTreePtr v) { content_ = std::move(v); }

  /// Log text; the content is never shown.
  std::string toString() const;

 private:
  std::string name_;
  std::string messageId_;
  std::string replyToMessageId_;
  std::string error_;
  ContentTreePtr content_;
};

}  // namespace rivez
