#pragma once
// The request dispatcher: one inbound channel text, parsed, checked field by field, its client
// registered (or unregistered), its named task looked up, authorisation checked, and the task
// run inline on the task thread. Every refusal that can be addressed gets an error reply.

#include <string>

#include "host/TaskImpl.h"

namespace rivez {

class RecvChannelTextTask : public TaskImpl {
 public:
  void setMessageString(const std::string& text) { text_ = text; }
  std::string getMessageString() const { return text_; }
  void execute() override;

 private:
  std::string text_;
};

}  // namespace rivez
