#pragma once
// Golden texts of messages the stack sends: what varies from run to run (branches, tags,
// Call-IDs, dates, the local port) is replaced by fixed words before comparing.

#include <regex>
#include <string>

namespace siptest {

inline std::string replace_port(std::string text, unsigned short port, const char* word) {
  std::string needle = ":" + std::to_string(port);
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at)) {
    size_t end = at + needle.size();
    if (end < text.size() && isdigit(static_cast<unsigned char>(text[end]))) {
      at = end;
      continue;
    }
    text.replace(at, needle.size(), word);
  }
  return text;
}

inline std::string normalise(std::string text, unsigned short local_port, unsigned short peer_port = 0) {
  text = std::regex_replace(text, std::regex("branch=z9hG4bK[0-9a-f]{8}"), "branch=z9hG4bKBRANCH");
  text = std::regex_replace(text, std::regex("tag=[0-9a-f]{24}-[0-9a-f]{8}"), "tag=TAG");
  text = std::regex_replace(text, std::regex("[0-9a-f]{8}-[0-9a-f]{8}-[0-9a-f]{8}-[0-9a-f]{8}@"), "CALLID@");
  text = std::regex_replace(text, std::regex("Date: [^\r]*"), "Date: DATE");
  text = std::regex_replace(text, std::regex("cnonce=\"[0-9a-f]{8}\""), "cnonce=\"CNONCE\"");
  text = std::regex_replace(text, std::regex("response=\"[0-9a-f]{32}\""), "response=\"RESPONSE\"");
  text = std::regex_replace(text, std::regex("Retry-After: ([0-9]|10)\r"), "Retry-After: N\r");
  text = replace_port(text, local_port, ":PORT");
  if (peer_port) text = replace_port(text, peer_port, ":PEER");
  return text;
}

}  // namespace siptest
