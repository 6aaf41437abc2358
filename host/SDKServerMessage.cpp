/*
 * Gives a new message its id from MessageId and formats the message for the log, where only null
 * content shows as empty.
 */
#include "host/SDKServerMessage.h"

#include "host/MessageId.h"

namespace rivez {

SDKServerMessage::SDKServerMessage() : messageId_(MessageId::getNext()) {}

std::string SDKServerMessage::toString() const {
  std::string s = "messageId=[" + messageId_ + "] name=[" + name_ + "] ";
  s += content_ ? "content=<opaque> " : "content=<empty> ";
  return s;
}

}  // namespace rivez
