#include "host/JSONReader.h"

#include <cstdio>
#include <istream>
#include <streambuf>

#include <boost/property_tree/json_parser.hpp>

#include "platform/base/Utf8Decoder.h"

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

std::string nameOf(char32_t codePoint) {
  if (codePoint == ' ') return "a space";
  if (codePoint > ' ' && codePoint < 0x7F) return std::string("'") + static_cast<char>(codePoint) + "'";
  char name[16];
  std::snprintf(name, sizeof name, "U+%04lX", static_cast<unsigned long>(codePoint));
  return name;
}

// The words of the error for a text that stopped being JSON at byte `offset` (its size when it
// ended too early). A reader that stopped inside a character names the whole character.
std::string whereItStopped(const std::string& text, size_t offset) {
  nuv::Utf8Decoder decoder(text);
  size_t total = 0, before = 0, line = 1, column = 1;
  bool found = false;
  char32_t unexpected = 0;
  char32_t cp = 0;
  for (nuv::Utf8Decoder::Result r; (r = decoder.next(cp)) != nuv::Utf8Decoder::kEnd;) {
    ++total;
    if (decoder.offset() <= offset) {
      ++before;
      if (r == nuv::Utf8Decoder::kCodePoint && cp == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    } else if (!found) {
      found = true;
      unexpected = r == nuv::Utf8Decoder::kCodePoint ? cp : 0xFFFD;
    }
  }
  if (total == 0) return "at the start (the text is empty)";
  const bool lines = text.find('\n') != std::string::npos;
  if (!found)
    return "at the end, after character " + std::to_string(total) + (lines ? ", line " + std::to_string(line) : "") +
           " (the JSON is not complete)";
  return "at character " + std::to_string(before + 1) + " of " + std::to_string(total) +
         (lines ? ", line " + std::to_string(line) + " column " + std::to_string(column) : "") + " (unexpected " +
         nameOf(unexpected) + ")";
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
