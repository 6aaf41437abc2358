#include "host/callcontrol/Base64.h"

#include <cctype>

#include "platform/base/Base64.h"

namespace rivez {

namespace {

bool is_base64(unsigned char c) { return std::isalnum(c) || c == '+' || c == '/'; }

int valueOf(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  return c == '+' ? 62 : 63;
}

}  // namespace

std::string base64_encode(const unsigned char* data, unsigned int length) {
  return nuv::base64_encode(data, length, true);
}

std::string base64_decode(const std::string& text) {
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (unsigned char c : text) {
    if (c == '=' || !is_base64(c)) break;
    bits = (bits << 6) | static_cast<unsigned>(valueOf(c));
    if (++count == 4) {
      bytes.push_back(static_cast<char>((bits >> 16) & 0xFF));
      bytes.push_back(static_cast<char>((bits >> 8) & 0xFF));
      bytes.push_back(static_cast<char>(bits & 0xFF));
      bits = 0;
      count = 0;
    }
  }
  if (count == 2) {
    bytes.push_back(static_cast<char>((bits >> 4) & 0xFF));
  } else if (count == 3) {
    bytes.push_back(static_cast<char>((bits >> 10) & 0xFF));
    bytes.push_back(static_cast<char>((bits >> 2) & 0xFF));
  }
  return bytes;
}

}  // namespace rivez
