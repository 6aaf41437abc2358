// Feeds arbitrary inbound channel texts to the channel-message parser, answers whatever it
// accepted as the dispatcher would, and checks that every outbound text is valid JSON whose
// structure outside data cannot change.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include <boost/property_tree/json_parser.hpp>

#include "host/ChannelServerMessage.h"
#include "host/ChannelTextRedaction.h"
#include "host/JSONHack.h"
#include "host/JSONParse.h"
#include "platform/base/Utf8Decoder.h"

namespace {

// Parses an outbound text; it must be JSON with exactly one top-level member.
boost::property_tree::ptree requireOneMember(const std::string& json) {
  std::istringstream in(json);
  boost::property_tree::ptree tree;
  try {
    boost::property_tree::read_json(in, tree);
  } catch (...) {
    std::abort();
  }
  if (tree.size() != 1) std::abort();
  return tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)rivez::ChannelTextRedaction::logCopy(text);

  rivez::JSONParse codec;
  codec.setDebugDump(false);
  std::shared_ptr<rivez::ChannelClientMessage> message;
  codec.parseChannelClientMessage(text, message);
  if (message && message->getClient() && message->getSDKClientMessage()) {
    (void)message->toString();
    auto request = message->getSDKClientMessage();
    // Echo the request's own content and texts back, raw and escaped, as a reply would.
    auto content = std::make_shared<rivez::ContentTree>();
    content->put("name", request->getName());
    content->put("escaped", rivez::JSONHack::escapeUnicode(request->getName()));
    if (request->getContent() && !request->getContent()->empty())
      content->add_child("echo", *request->getContent());
    auto reply = rivez::ChannelServerMessage::createSuccessReplyTo(message->getClient(), request, content);
    const std::string out = codec.toJSONChannelServerMessage(reply);
    if (!out.empty()) {
      // Text the page sent comes back with the same code points.
      const auto tree = requireOneMember(out);
      const auto name = tree.get_optional<std::string>(
          "kestravaChannelMessage.kestravaSDKServerMessage.content.name");
      if (nuv::isValidUtf8(request->getName()) && (!name || *name != request->getName()))
        std::abort();
    }
  }

  // Any text, stored as a value, must stay a value.
  rivez::ContentTree root;
  root.put_child("v", rivez::ContentTree(text));
  auto event = rivez::ChannelServerMessage::createEvent(nullptr, "e", std::make_shared<rivez::ContentTree>(text));
  const std::string written = codec.toJSONChannelServerMessage(event);
  if (written.empty()) std::abort();
  requireOneMember(written);
  const std::string escaped = codec.toJSONChannelServerMessage(rivez::ChannelServerMessage::createEvent(
      nullptr, "e", std::make_shared<rivez::ContentTree>(rivez::JSONHack::escapeUnicode(text))));
  requireOneMember(escaped);
  return 0;
}
