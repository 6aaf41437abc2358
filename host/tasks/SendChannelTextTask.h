#pragma once
// Carries one finished outbound JSON text (reply or event) to the writer thread. The writer
// takes the text and never runs execute().

#include <string>

#include "host/TaskImpl.h"

namespace rivez {

class SendChannelTextTask : public TaskImpl {
 public:
  void setMessageString(const std::string& text) { text_ = text; }
  std::string getMessageString() const { return text_; }
  /// Only logs the text, when a context with a log is set.
  void execute() override;

 private:
  std::string text_;
};

}  // namespace rivez
