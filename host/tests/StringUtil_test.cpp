/*
 * Pins the text conversions and the byte order probe at their edges: invalid UTF-8, numbers out of
 * range, empty patterns. Most tests are tables of input and expected output. The parsers report
 * failure by their return value and leave the output alone, while the converters return a
 * shortened or empty text.
 */
#include "host/StringUtil.h"

#include <gtest/gtest.h>

#include "host/PlatformUtil.h"
#include "host/tests/fakes/RecordingLog.h"

namespace rivez {
namespace {

TEST(StringUtilTest, StringToBoolIsExactAndCaseSensitive) {
  struct Case {
    const char* text;
    bool ok;
    bool value;
  } cases[] = {{"true", true, true}, {"false", true, false}, {"TRUE", false, false},
               {"True", false, false}, {"", false, false}, {"1", false, false},
               {"true ", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool out = true;
    EXPECT_EQ(StringUtil::stringToBool(c.text, out), c.ok);
    if (c.ok) EXPECT_EQ(out, c.value);
    else EXPECT_TRUE(out) << "output untouched on failure";
  }
}

TEST(StringUtilTest, StringToIntTakesTheWholeText) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {{"12", true, 12}, {"-7", true, -7}, {"12a", false, 0}, {"", false, 0},
               {" 1", false, 0}, {"2147483648", false, 0}, {"1.5", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // 99 occurs in no row, so any write on failure shows. 2147483648 is one more than a 32-bit int
    // can hold.
    int out = 99;
    EXPECT_EQ(StringUtil::stringToInt(c.text, out), c.ok);
    EXPECT_EQ(out, c.ok ? c.value : 99);
  }
}

TEST(StringUtilTest, Utf8ToEscStringTable) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"abc", "abc"},
      {"\xC3\xA9", "\xE9"},
      {"\xE4\xB8\xAD", "\\u4E2D"},
      {"\xF0\x9F\x98\x80", "\\uD83D\\uDE00"},
      {"\xF4\x8F\xBF\xBF", "\\uDBFF\\uDFFF"},  // U+10FFFF
      {"a\xFF" "b", "ab"},
      {"\xC0\xAF", ""},                // overlong solidus
      {"\xED\xA0\x80x", "x"},          // encoded surrogate
      {"\xE4\xB8", ""},                // cut short
      {std::string("a\0b", 3), "a"},   // text after a NUL is lost
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    EXPECT_EQ(StringUtil::utf8ToEscString(c.in), c.out);
  }
}

TEST(StringUtilTest, WideTextRoundTrip) {
  const std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
  const std::wstring wide = StringUtil::utf8ToWcs(text);
  // Four characters need a 32-bit wchar_t; with 16 bits the last one would take two units.
  ASSERT_EQ(wide.size(), 4u);
  EXPECT_EQ(static_cast<char32_t>(wide[3]), U'\U0001F600');
  EXPECT_EQ(StringUtil::wcsToUtf8(wide), text);
  // One bad byte empties the whole result, whereas utf8ToEscString drops only that byte.
  EXPECT_EQ(StringUtil::utf8ToWcs("a\xFF"), std::wstring());
  EXPECT_EQ(StringUtil::wcsToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "");
}

TEST(StringUtilTest, ReplaceAllDoesNotRescanInsertedText) {
  // The search goes on after the inserted text; rescanning it would find new matches without end.
  EXPECT_EQ(StringUtil::replaceAll("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(StringUtil::replaceAll("x\\uy\\u", "\\u", "<>"), "x<>y<>");
  EXPECT_EQ(StringUtil::replaceAll("abc", "", "z"), "abc");
}

TEST(PlatformUtilTest, LittleEndianHostIsReported) {
  testing::RecordingLog log;
  EXPECT_FALSE(PlatformUtil::iAmBigEndian(&log));
  EXPECT_TRUE(log.has("Platform: little-endian"));
}

TEST(PlatformUtilTest, ByteOrderIsProbedAndLoggedOnce) {
  testing::RecordingLog first, later;
  // A probe object of its own makes the test independent of whether the process has already logged
  // its byte order. The second call answers from the first result and logs nothing.
  PlatformUtil::ByteOrderOnce byteOrder;
  EXPECT_FALSE(byteOrder.isBigEndian(&first));
  EXPECT_FALSE(byteOrder.isBigEndian(&later));
  EXPECT_EQ(first.lines(), std::vector<std::string>{"Platform: little-endian"});
  EXPECT_TRUE(later.lines().empty());
}

}  // namespace
}  // namespace rivez
