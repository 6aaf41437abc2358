#include "host/JSONHack.h"

#include <gtest/gtest.h>

#include <sstream>

#include <boost/property_tree/json_parser.hpp>

#include "host/JSONWriter.h"

namespace rivez {
namespace {

// Writes {"v": text} and resolves the markers, as the channel writer does.
std::string written(const std::string& text) {
  ContentTree root;
  root.put("v", text);
  return JSONHack::postprocessJSON(JSONWriter::write(root));
}

const std::string kFormerUnicodeMarker = "CEB4CEB5CEB9CEBDCF8CCF82_JSONHack_UNICODE_ESCAPE";

std::string member(const std::string& text) {
  const std::string out = written(text);
  const std::string head = "{\n    \"v\": ";
  EXPECT_EQ(out.compare(0, head.size(), head), 0) << out;
  return out.substr(head.size(), out.size() - head.size() - 3);  // without "\n}\n"
}

TEST(JSONHackTest, MarkersBecomeBareLiterals) {
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {JSONHack::getBool(true), "true"},
      {JSONHack::getBool(false), "false"},
      {JSONHack::getInt(42), "42"},
      {JSONHack::getInt(-5), "-5"},
      {JSONHack::getInt(0), "0"},
      {JSONHack::getInt(-2147483647 - 1), "-2147483648"},
      {JSONHack::getEmptyArray(), "[]"},
      {JSONHack::getEmptyObject(), "{}"},
      {"plain", "\"plain\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(member(c.text), c.expected);
  }
}

TEST(JSONHackTest, ContentWhoseOwnTextIsAMarkerIsWrittenBare) {
  ContentTree root;
  root.put("content", JSONHack::getBool(true));
  EXPECT_EQ(JSONHack::postprocessJSON(JSONWriter::write(root)), "{\n    \"content\": true\n}\n");
}

TEST(JSONHackTest, EmptyTreeIsAnEmptyStringButEmptyObjectMarkerIsBraces) {
  ContentTree root;
  root.put_child("a", ContentTree());
  root.put("b", JSONHack::getEmptyObject());
  EXPECT_EQ(JSONHack::postprocessJSON(JSONWriter::write(root)),
            "{\n    \"a\": \"\",\n    \"b\": {}\n}\n");
}

TEST(JSONHackTest, EscapeUnicodeGivesUtf16Escapes) {
  struct Case {
    std::string utf8;
    std::string expected;  // as written after post-processing
  } cases[] = {
      {"\xC3\xA9", "\"\\u00E9\""},                     // é: single byte, escaped by the writer
      {"\xE4\xB8\xAD", "\"\\u4E2D\""},                 // U+4E2D
      {"\xF0\x9F\x98\x80", "\"\\uD83D\\uDE00\""},      // U+1F600 as a surrogate pair
      {"a\xFF" "b", "\"ab\""},                         // invalid byte dropped
      {"x\\uy", "\"x\\\\uy\""},                        // a literal backslash-u stays literal
      {"Caf\xC3\xA9 \xE2\x82\xAC", "\"Caf\\u00E9 \\u20AC\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.utf8));
    EXPECT_EQ(member(JSONHack::escapeUnicode(c.utf8)), c.expected);
  }
}

TEST(JSONHackTest, EscapeUnicodeKeepsUtf8AndDropsWhatIsNot) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"\xE4\xB8\xAD", "\xE4\xB8\xAD"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"a\xFF" "b", "ab"},
      {"\xED\xA0\x80x", "x"},         // an encoded surrogate is not UTF-8
      {std::string("a\0b", 3), "a"},  // text after a NUL is lost
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    EXPECT_EQ(JSONHack::escapeUnicode(c.in), c.out);
  }
}

// Text from outside (caller names, device names, window titles) must never become structure,
// whatever markers, quotes or escapes it carries. Every result must parse as JSON with exactly
// the one member "v".
TEST(JSONHackTest, HostileTextNeverBecomesStructure) {
  const std::string& pre = JSONHack::_sINTPREFIX;
  const std::string& suf = JSONHack::_sINTSUFFIX;
  const std::string& uni = kFormerUnicodeMarker;
  const std::string hostile[] = {
      pre + ",\"evil\":{\"a\":1},\"x\":\"" + suf,
      "a\"" + pre + "1" + suf,
      pre + "12" + suf + "tail",
      "head" + JSONHack::_sTRUE,
      JSONHack::_sTRUE + "\",\"evil\":\"",
      uni + "0022,\"evil\":1",
      uni + "zzzz",
      "\x1C" + uni.substr(1) + "0041",  // marker text that starts inside an escape
      "\\" + uni + "0041",
      pre + "1e5" + suf,
      pre + suf,
      pre + "-" + suf,
      pre + "007" + suf,                   // JSON numbers have no leading zeros
      pre + "-0" + suf,
      pre + "+1" + suf,
      "\"}]{[,:",
      "\xE4\xB8\xAD\"" + pre + "\\",
      "\\\x91ude00",                   // dropping 0x91 must not make an escape
      uni + "D83D",                        // lone high surrogate
      uni + "DE00" + uni + "D83D",         // reversed pair
      uni + "D83D" + "x" + uni + "DE00",   // broken pair
  };
  for (const std::string& text : hostile) {
    for (const std::string& variant : {text, JSONHack::escapeUnicode(text)}) {
      SCOPED_TRACE(::testing::PrintToString(variant));
      const std::string out = written(variant);
      ContentTree parsed;
      std::istringstream in(out);
      ASSERT_NO_THROW(boost::property_tree::read_json(in, parsed)) << out;
      ASSERT_EQ(parsed.size(), 1u) << out;
      EXPECT_EQ(parsed.begin()->first, "v");
      EXPECT_TRUE(parsed.begin()->second.empty()) << out;
    }
  }
}

// Unicode escapes once travelled as a marker text that the post-processing turned into \u;
// now the writer escapes UTF-8 itself, and a page that sends that text gets it back as sent.
TEST(JSONHackTest, FormerUnicodeMarkerTextStaysText) {
  const std::string& uni = kFormerUnicodeMarker;
  EXPECT_EQ(member(uni + "D83D" + uni + "DE00"), "\"" + uni + "D83D" + uni + "DE00\"");
  EXPECT_EQ(member(uni + "0041"), "\"" + uni + "0041\"");
}

TEST(JSONHackTest, MarkerInKeyStaysText) {
  ContentTree root;
  root.put(JSONHack::getBool(true), "x");
  const std::string out = JSONHack::postprocessJSON(JSONWriter::write(root));
  EXPECT_EQ(out, "{\n    \"" + JSONHack::_sTRUE + "\": \"x\"\n}\n");
}

}  // namespace
}  // namespace rivez
