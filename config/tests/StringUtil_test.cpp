/*
 * Checks the string helpers: trimming, comparison, number reading, and escaping for XML and URLs.
 * Most tests run a table of inputs, and the edge rows fix behaviour that is easy to change by
 * accident, such as how overflow and blank text are treated.
 */
#include "config/StringUtil.h"

#include <gtest/gtest.h>

namespace {

using namespace nuv::ecc;

TEST(StringUtil, TrimmingRemovesBlanksButLeavesAllBlankTextUnchanged) {
  const struct {
    const char* text;
    const char* left;
    const char* right;
    const char* both;
  } cases[] = {
      {" \t v \r\n", "v \r\n", " \t v", "v"},
      {"v", "v", "v", "v"},
      {"", "", "", ""},
      {"\t \n", "\t \n", "\t \n", "\t \n"},  // only blanks: unchanged
      {" a b ", "a b ", " a b", "a b"},
      {"\va\v", "\va\v", "\va\v", "\va\v"},  // a vertical tab is not a blank here
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The trim functions edit their argument in place, so each one gets its own copy.
    std::string left = c.text, right = c.text, both = c.text;
    trim_left(left);
    trim_right(right);
    trim_left_and_right(both);
    EXPECT_EQ(c.left, left);
    EXPECT_EQ(c.right, right);
    EXPECT_EQ(c.both, both);
  }
}

TEST(StringUtil, Comparisons) {
  EXPECT_TRUE(equals("abc", "abc"));
  EXPECT_FALSE(equals("abc", "ABC"));
  EXPECT_TRUE(equalsIgnoreCase("QnT00aB", "qnt00Ab"));
  EXPECT_FALSE(equalsIgnoreCase("abc", "abcd"));
  EXPECT_TRUE(caseIgnoreCharCompare('x', 'X'));
  EXPECT_FALSE(caseIgnoreCharCompare('x', 'y'));
  std::string text = "dwx-1";
  toUpper(text);
  EXPECT_EQ("DWX-1", text);
}

TEST(StringUtil, StreamAndAtoiNumbers) {
  // Both readers skip leading white space, stop at the first character that does not fit, and give
  // 0 without digits, so "0x10" ends at the x. A value too large for int is clamped: 99999999999
  // becomes 2147483647. The minimum is written as -2147483647 - 1 because 2147483648 does not fit
  // an int.
  const struct {
    const char* text;
    int stream;
    int atoi;
  } cases[] = {
      {" 42abc", 42, 42},   {"abc", 0, 0},       {"", 0, 0},          {"-7", -7, -7},
      {"+8", 8, 8},         {"\n 12 13", 12, 12}, {"99999999999", 2147483647, 2147483647},
      {"-99999999999", -2147483647 - 1, -2147483647 - 1},             {"0x10", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.stream, getIntValueFromString(c.text));
    EXPECT_EQ(c.atoi, atoiValue(c.text));
  }
}

TEST(StringUtil, XmlEscapeCoversThePredefinedEntities) {
  EXPECT_EQ("a&amp;b&lt;c&gt;d&quot;e&apos;f", xmlEscape("a&b<c>d\"e'f"));
  EXPECT_EQ("plain", xmlEscape("plain"));
}

// Encoding works byte by byte, so the two UTF-8 bytes C3 BC become two escapes.
TEST(StringUtil, UrlEncodeKeepsOnlyUnreservedCharacters) {
  const struct {
    const char* text;
    const char* encoded;
  } cases[] = {
      {"a-Z_0.9~", "a-Z_0.9~"},
      {" </", "%20%3C%2F"},
      {"\xc3\xbc", "%C3%BC"},
      {"=&+%", "%3D%26%2B%25"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.encoded, urlEncode(c.text));
  }
  // The count is needed here, since a C string would end before its zero byte.
  EXPECT_EQ("%00", urlEncode(std::string(1, '\0')));
}

}  // namespace
