#include "host/JSONWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace rivez {
namespace {

// The escape of one ASCII character as the outbound channel text needs it, written out from
// the rules: printable ASCII but '"', '/' and '\' unchanged (0x7F too), those three after a
// backslash, \b \f \n \r for their four control characters, \u00XX (upper-case) for the other
// control characters.
std::string expectedEscape(unsigned c) {
  switch (c) {
    case '"': return "\\\"";
    case '/': return "\\/";
    case '\\': return "\\\\";
    case 0x08: return "\\b";
    case 0x0C: return "\\f";
    case 0x0A: return "\\n";
    case 0x0D: return "\\r";
  }
  if (c >= 0x20 && c <= 0x7F) return std::string(1, static_cast<char>(c));
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\u00%02X", c);
  return hex;
}

TEST(JSONWriterTest, EveryAsciiCharacterIsEscapedAsTheTableSays) {
  for (unsigned c = 0; c < 0x80; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(JSONWriter::escape(std::string(1, static_cast<char>(c))), expectedEscape(c));
  }
}

// Text is read as UTF-8 and each code point written as its UTF-16 escape, so that the page
// reads back what it sent; what is not UTF-8 becomes U+FFFD.
TEST(JSONWriterTest, Utf8TextIsWrittenAsCodePoints) {
  struct Case {
    const char* name;
    std::string text;
    std::string escaped;
  } cases[] = {
      {"latin", "id-\xC3\xA9", "id-\\u00E9"},
      {"first two-byte", "\xC2\x80", "\\u0080"},
      {"cjk", "\xE4\xB8\xAD\xE6\x96\x87", "\\u4E2D\\u6587"},
      {"last of the BMP", "\xEF\xBF\xBF", "\\uFFFF"},
      {"emoji", "\xF0\x9F\x98\x80", "\\uD83D\\uDE00"},
      {"highest code point", "\xF4\x8F\xBF\xBF", "\\uDBFF\\uDFFF"},
      {"mixed", "a\xC3\xA9\xE2\x82\xAC/\"\xF0\x9F\x8E\xB5", "a\\u00E9\\u20AC\\/\\\"\\uD83C\\uDFB5"},
      {"separate surrogates that pair", "\xED\xA0\xBD\xED\xB8\x80", "\\uD83D\\uDE00"},
      {"lone high surrogate", "\xED\xA0\xBDx", "\\uFFFDx"},
      {"lone low surrogate", "\xED\xB8\x80", "\\uFFFD"},
      {"reversed pair", "\xED\xB8\x80\xED\xA0\xBD", "\\uFFFD\\uFFFD"},
      {"stray continuation byte", "a\x80" "b", "a\\uFFFDb"},
      {"byte that never starts UTF-8", "\xFF", "\\uFFFD"},
      {"overlong solidus", "\xC0\xAF", "\\uFFFD\\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\\uFFFD\\uFFFD\\uFFFD\\uFFFD"},
      {"cut short", "\xE4\xB8", "\\uFFFD\\uFFFD"},
      {"NUL inside", std::string("a\0b", 3), "a\\u0000b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JSONWriter::escape(c.text), c.escaped);
  }
}

TEST(JSONWriterTest, EveryByteAboveAsciiAloneIsReplaced) {
  for (unsigned c = 0x80; c < 0x100; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(JSONWriter::escape(std::string(1, static_cast<char>(c))), "\\uFFFD");
  }
}

TEST(JSONWriterTest, KeysAreEscapedLikeTexts) {
  ContentTree root;
  root.put_child("k\"/\xC3\xA9", ContentTree("v"));
  EXPECT_EQ(JSONWriter::write(root), "{\n    \"k\\\"\\/\\u00E9\": \"v\"\n}\n");
}

}  // namespace
}  // namespace rivez
