/*
 * Formats a request for the log, treating null content and a tree without text or members alike.
 */
#include "host/SDKClientMessage.h"

namespace rivez {

std::string SDKClientMessage::toString() const {
  std::string s = "messageId=[" + messageId_ + "] name=[" + name_ + "]";
  if (!content_ || (content_->data().empty() && content_->empty()))
    s += " content=<empty>";
  else
    s += " content=<opaque>";
  return s;
}

}  // namespace rivez
