#include "host/JSONParse.h"

#include <cstdio>
#include <exception>

#include "host/ChannelMessagePtree.h"
#include "host/ChannelTextRedaction.h"
#include "host/ILog.h"
#include "host/JSONDepth.h"
#include "host/JSONEscapes.h"
#include "host/JSONHack.h"
#include "host/JSONReader.h"
#include "host/JSONWriter.h"

namespace rivez {

namespace {

const char kEnvelope[] = "kestravaChannelMessage";

// Debug dump of a parsed tree on standard error: the tree as JSON, with its objects and arrays
// and every text escaped as toward the page, so that no raw byte from the pipe reaches the
// terminal.
std::string dumpOf(const ContentTree& tree) {
  try {
    return "Parsed message:\n" + JSONWriter::write(tree);
  } catch (const std::exception& e) {
    return std::string("Parsed message cannot be shown: ") + e.what() + "\n";
  }
}

}  // namespace

bool JSONParse::parseChannelClientMessage(const std::string& text,
                                          std::shared_ptr<ChannelClientMessage>& out) {
  if (log_) log_->logInfo("JSONParse::parseChannelClientMessage");
  error_.clear();
  ContentTree tree;
  // `why` follows the log line's fixed words; `said` is the short form for error().
  std::string why, said;
  bool read = false;
  try {
    if (!JSONDepth::within(text)) {
      why = said = "nesting deeper than " + std::to_string(JSONDepth::kMaxDepth) + " levels";
    } else {
      JSONReader::read(JSONEscapes::replaceLoneSurrogates(JSONEscapes::replaceInvalidUtf8(text)), tree);
      read = true;
    }
  } catch (const JSONReader::Error& e) {
    why = e.what();
    said = std::string("stopped ") + e.what();
  } catch (const std::exception& e) {
    why = said = e.what();
  }
  if (!read) {
    if (log_)
      log_->logInfo("Syntax error: JSON parse failed " + why + " [" + ChannelTextRedaction::logCopy(text) + "]");
    error_ = "not JSON: " + said;
    return false;
  }

  if (debugDump_ && !ChannelTextRedaction::isSecret(text)) {
    std::fputs(dumpOf(tree).c_str(), stderr);
  }

  bool result = true;
  bool found = false;
  try {
    for (const auto& member : tree) {
      if (member.first != kEnvelope) {
        if (log_) log_->logInfo("Syntax error: unknown message=" + member.first);
        if (error_.empty()) error_ = "unknown message=" + member.first;
        result = false;
        continue;
      }
      if (found) {
        if (error_.empty()) error_ = std::string(kEnvelope) + " given twice";
        result = false;
        continue;
      }
      found = true;
      out = std::make_shared<ChannelClientMessage>();
      if (!ChannelClientMessagePtree::fromPtree(member.second, log_, out)) {
        if (error_.empty()) error_ = std::string(kEnvelope) + " holds unexpected or repeated members";
        result = false;
      }
    }
  } catch (const std::exception& e) {
    if (log_)
      log_->logInfo(std::string("Syntax error: parseChannelClientMessage ") + e.what() + " [" +
                    ChannelTextRedaction::logCopy(text) + "]");
    error_ = std::string("unreadable message: ") + e.what();
    return false;
  }
  if (!found) error_ = std::string("no ") + kEnvelope;
  return found && result;
}

std::string JSONParse::toJSONChannelServerMessage(std::shared_ptr<ChannelServerMessage> message) {
  if (log_) log_->logInfo("JSONParse::toJSONChannelServerMessage");
  if (!message) return std::string();
  try {
    ContentTree root;
    root.push_back(ContentTree::value_type(kEnvelope, ChannelServerMessagePtree::toPtree(message)));
    return JSONHack::postprocessJSON(JSONWriter::write(root));
  } catch (const std::exception& e) {
    if (log_)
      log_->logInfo(std::string("Syntax error: toJSONChannelServerMessage failed ") + e.what());
    return std::string();
  }
}

}  // namespace rivez
