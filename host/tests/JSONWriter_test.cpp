#include "host/JSONWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace rivez {
namespace {

// The escape of one byte as the outbound channel text needs it, written out from the rules:
// printable ASCII but '"', '/' and '\' unchanged (0x7F too), those three after a backslash,
// \b \f \n \r for their four control bytes, and \u00XX (upper-case) for every other byte.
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

TEST(JSONWriterTest, EveryByteIsEscapedAsTheTableSays) {
  for (unsigned c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(JSONWriter::escape(std::string(1, static_cast<char>(c))), expectedEscape(c));
  }
}

TEST(JSONWriterTest, KeysAreEscapedLikeTexts) {
  ContentTree root;
  root.put_child("k\"/\xE9", ContentTree("v"));
  EXPECT_EQ(JSONWriter::write(root), "{\n    \"k\\\"\\/\\u00E9\": \"v\"\n}\n");
}

}  // namespace
}  // namespace rivez
