/*
 * Packs three bytes at a time into 24 bits and looks up four characters of six bits each, then
 * pads a remainder of one or two bytes. Every character goes through `put`, which keeps the column
 * for the line breaks.
 */
#include "platform/base/Base64.h"

namespace nuv {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const size_t kMimeLineLength = 76;

}  // namespace

std::string base64_encode(const unsigned char* bytes, size_t length, bool singleLine) {
  std::string out;
  if (bytes == nullptr || length == 0) return out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  const size_t textLength = (length + 2) / 3 * 4;
  out.reserve(textLength + (singleLine ? 0 : textLength / kMimeLineLength));
  size_t column = 0;
  auto put = [&](char c) {
    // Breaking before the 77th character, not after the 76th, leaves no line feed behind a full
    // last line.
    if (!singleLine && column == kMimeLineLength) {
      out += '\n';
      column = 0;
    }
    out += c;
    ++column;
  };
  size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    const unsigned v = unsigned(bytes[i]) << 16 | unsigned(bytes[i + 1]) << 8 | bytes[i + 2];
    put(kAlphabet[v >> 18]);
    put(kAlphabet[(v >> 12) & 63]);
    put(kAlphabet[(v >> 6) & 63]);
    put(kAlphabet[v & 63]);
  }
  const size_t rest = length - i;
  if (rest > 0) {
    unsigned v = unsigned(bytes[i]) << 16;
    if (rest == 2) v |= unsigned(bytes[i + 1]) << 8;
    put(kAlphabet[v >> 18]);
    put(kAlphabet[(v >> 12) & 63]);
    put(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    put('=');
  }
  return out;
}

}  // namespace nuv
