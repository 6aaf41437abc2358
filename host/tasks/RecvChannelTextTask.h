#pragma once
// The request dispatcher: one inbound channel text, parsed, checked field by field, its client
// registered (or unregistered), its named task looked up, authorisation checked, and the task
// run inline on the task thread. Every refusal that can be addressed gets an error reply; one
// that cannot (no client or no request to answer) prints one line on standard error saying
// why, so that a person typing at the terminal learns what was wrong with the line.
//
// Sizes: the browser closes the port of a host that sends it more than 1 MiB, and replies echo
// the client id, the message id and the request name, written with up to six characters per
// byte. So each of those is at most kMaxIdLength bytes and a whole text at most kMaxTextLength
// (no request needs more); a request beyond either is refused with eSyntaxError. An id too
// long to echo is left out of that refusal, as an empty one is.

#include <cstddef>
#include <string>

#include "host/TaskImpl.h"

namespace rivez {

class RecvChannelTextTask : public TaskImpl {
 public:
  static constexpr size_t kMaxTextLength = 64 * 1024;
  static constexpr size_t kMaxIdLength = 1024;

  void setMessageString(const std::string& text) { text_ = text; }
  std::string getMessageString() const { return text_; }
  void execute() override;

 private:
  std::string text_;
};

}  // namespace rivez
