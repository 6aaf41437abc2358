// Un-escaping of the user part of a SIP URI.

#include "sipstack/sipstack/ccsip_unescape.h"

#include <cstring>

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int unescape_UserInfo(const char* text, char* buffer, size_t size) {
  if (!text || !buffer || size == 0 || !strchr(text, '%')) return 0;
  // The output never grows past the input, and one byte stays for the terminator.
  size_t out = 0;
  for (const char* in = text; *in && out + 1 < size; ++in) {
    if (in[0] == '%' && hex_value(in[1]) >= 0 && hex_value(in[2]) >= 0) {
      buffer[out++] = static_cast<char>(((hex_value(in[1]) << 4) | hex_value(in[2])) & 0x7F);
      in += 2;
    } else {
      buffer[out++] = *in;
    }
  }
  buffer[out] = '\0';
  return 1;
}
