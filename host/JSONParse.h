#pragma once
// The channel message codec: one inbound channel text to a ChannelClientMessage, one
// ChannelServerMessage to the outbound channel text.
//
// Inbound text: {"kestravaChannelMessage": {record}} and nothing else at the top level
// (record fields: ChannelMessagePtree.h). JSON scalars are kept as their text, so "false" and
// false read alike; repeated keys are kept so that they can be refused. Bytes that are not
// UTF-8 and escapes of lone surrogates are read as U+FFFD (JSONEscapes), so that one bad
// character does not cost the page its answer.
// Outbound text: the same envelope with the outbound record, written by JSONWriter and then
// passed through JSONHack::postprocessJSON.
//
// One codec per thread; it holds nothing but the optional log.

#include <memory>
#include <string>

#include "host/ChannelClientMessage.h"
#include "host/ChannelServerMessage.h"

namespace rivez {

class ILog;

class JSONParse {
 public:
  JSONParse() = default;
  void setLog(ILog* log) { log_ = log; }
  /// Switches the debug dump of parsed trees on standard error (on by default).
  void setDebugDump(bool on) { debugDump_ = on; }

  /// True when the text is a valid channel message. After a failure out holds what was read:
  /// null when the text was not JSON or had no "kestravaChannelMessage", else the partial
  /// message (used to address the error reply).
  bool parseChannelClientMessage(const std::string& text, std::shared_ptr<ChannelClientMessage>& out);

  /// The outbound text; empty when the message is null or cannot be written.
  std::string toJSONChannelServerMessage(std::shared_ptr<ChannelServerMessage> message);

  /// Why the last parse failed, in a few words and without the text itself; empty after a
  /// parse that succeeded.
  const std::string& error() const { return error_; }

 private:
  ILog* log_ = nullptr;
  bool debugDump_ = true;
  std::string error_;
};

}  // namespace rivez
