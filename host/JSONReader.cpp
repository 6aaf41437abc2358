#include "host/JSONReader.h"

#include <cstdio>
#include <istream>
#include <streambuf>

#include <boost/property_tree/json_parser.hpp>

namespace rivez {

namespace {

// The text as a stream that knows how far the reader took it: the reader moves through it
// one byte at a time and throws with the offending byte still unread.
class TextBuffer : public std::streambuf {
 public:
  explicit TextBuffer(const std::string& text) {
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
  size_t consumed() const { return static_cast<size_t>(gptr() - eback()); }
};

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point that starts at `at` (a lead byte), U+FFFD when the sequence is cut short.
unsigned long codePointAt(const std::string& text, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  if (isContinuation(lead) || lead >= 0xF8) return 0xFFFD;
  const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  unsigned long value = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    if (at + i >= text.size() || !isContinuation(static_cast<unsigned char>(text[at + i]))) return 0xFFFD;
    value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  }
  return value;
}

std::string nameOf(unsigned long codePoint) {
  if (codePoint == ' ') return "a space";
  if (codePoint > ' ' && codePoint < 0x7F) return std::string("'") + static_cast<char>(codePoint) + "'";
  char name[16];
  std::snprintf(name, sizeof name, "U+%04lX", codePoint);
  return name;
}

// The words of the error for a text that stopped being JSON at byte `offset` (its size when it
// ended too early).
std::string whereItStopped(const std::string& text, size_t offset) {
  if (offset > text.size()) offset = text.size();
  // A reader that stopped inside a character names the whole character.
  while (offset > 0 && offset < text.size() && isContinuation(static_cast<unsigned char>(text[offset]))) --offset;
  size_t total = 0, before = 0, line = 1, column = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (isContinuation(static_cast<unsigned char>(text[i]))) continue;
    ++total;
    if (i >= offset) continue;
    ++before;
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  if (total == 0) return "at the start (the text is empty)";
  const bool lines = text.find('\n') != std::string::npos;
  if (offset == text.size())
    return "at the end, after character " + std::to_string(total) + (lines ? ", line " + std::to_string(line) : "") +
           " (the JSON is not complete)";
  return "at character " + std::to_string(before + 1) + " of " + std::to_string(total) +
         (lines ? ", line " + std::to_string(line) + " column " + std::to_string(column) : "") + " (unexpected " +
         nameOf(codePointAt(text, offset)) + ")";
}

}  // namespace

void JSONReader::read(const std::string& text, ContentTree& tree) {
  TextBuffer buffer(text);
  std::istream in(&buffer);
  try {
    boost::property_tree::read_json(in, tree);
  } catch (const boost::property_tree::json_parser_error&) {
    throw Error(whereItStopped(text, buffer.consumed()));
  }
}

}  // namespace rivez
