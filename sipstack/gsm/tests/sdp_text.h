#pragma once
// Remote SDP for the negotiation tests: a session head, then the test's own lines, joined with
// CRLF; and the captured offers of tests/data.

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

namespace gsmtest {

/// v=, o=, s=, c= (the address given), t= and then the lines.
inline std::string remote_sdp(std::initializer_list<const char*> lines, const char* address = "127.0.0.1") {
  std::string text = std::string("v=0\r\no=- 20518 0 IN IP4 ") + address + "\r\ns=-\r\nc=IN IP4 " + address +
                     "\r\nt=0 0\r\n";
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

/// A captured offer of tests/data ("offer_savp.sdp").
inline std::string fixture(const std::string& name) {
  std::ifstream in(std::string(SPROCALL_SOURCE_DIR) + "/sipstack/gsm/tests/data/" + name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace gsmtest
