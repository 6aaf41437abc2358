/*
 * Pins down how the string helpers treat limits, null and empty input, and how the XML tokenizer
 * walks through a text. The copying and comparing helpers accept null where the C library's would
 * not. The tokenizer keeps its position in the caller's cursor, so successive calls on one cursor
 * yield successive tokens until XML_TOKEN_END.
 */
#include "sipstack/common/zpr_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sipstack/common/zpr_memory.h"

namespace {

TEST(ZprString, SstrncpyCopiesAtMostNMinusOne) {
  char buffer[8] = "zzzzzzz";
  // The limit counts the terminator, so 4 leaves room for three characters. The result is the
  // number copied, not the length of the source, and a null source empties the destination.
  EXPECT_EQ(sstrncpy(buffer, "abcdef", 4), 3u);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(sstrncpy(buffer, nullptr, 4), 0u);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(sstrncpy(nullptr, "abc", 4), 0u);
}

TEST(ZprString, SstrncatBoundsTheAppendedPart) {
  char buffer[16] = "ab";
  // The limit applies to the appended part with its terminator, not to the whole buffer: three
  // characters join the two already there. The returned pointer is the new end, ready for a
  // further append.
  char* end = sstrncat(buffer, "cdefgh", 4);
  EXPECT_STREQ(buffer, "abcde");
  EXPECT_EQ(end, buffer + 5);
  EXPECT_EQ(sstrncat(nullptr, "x", 4), nullptr);
}

TEST(ZprString, StrdupRefusesMissingAndEmpty) {
  EXPECT_EQ(zpr_strdup(nullptr), nullptr);
  EXPECT_EQ(zpr_strdup(""), nullptr);
  char* copy = zpr_strdup("text");
  EXPECT_STREQ(copy, "text");
  zpr_free(copy);
}

TEST(ZprString, CaseInsensitiveComparisons) {
  EXPECT_EQ(zpr_strcasecmp("Hello", "hELLO"), 0);
  EXPECT_LT(zpr_strcasecmp("abc", "abd"), 0);
  EXPECT_NE(zpr_strcasecmp(nullptr, "a"), 0);
  EXPECT_NE(zpr_strcasecmp("a", nullptr), 0);
  const char* same = "x";
  EXPECT_EQ(zpr_strcasecmp(same, same), 0);
  // The limit stops the comparison before the fourth characters, which differ.
  EXPECT_EQ(zpr_strncasecmp("abcX", "ABCy", 3), 0);
  // Here the fourth position sets a terminator against "D", so the shorter string is not equal.
  EXPECT_NE(zpr_strncasecmp("abc", "ABCD", 4), 0);
  EXPECT_EQ(zpr_strncasecmp("a", "b", 0), 0);
}

TEST(ZprString, StrcasestrFindsIgnoringCase) {
  const char* text = "Content-Type: Application/SDP";
  // "Content-Type: " is 14 characters long, so the match starts at offset 14.
  EXPECT_EQ(zpr_strcasestr(text, "application/sdp"), text + 14);
  EXPECT_EQ(zpr_strcasestr(text, "xml"), nullptr);
  EXPECT_EQ(zpr_strcasestr(text, ""), text);
  EXPECT_EQ(zpr_strcasestr(text, nullptr), text);
}

TEST(ZprString, EmptyStringHelpers) {
  EXPECT_TRUE(is_empty_str(nullptr));
  EXPECT_TRUE(is_empty_str(""));
  EXPECT_FALSE(is_empty_str("a"));
  char buffer[4] = "abc";
  EXPECT_EQ(init_empty_str(buffer), buffer);
  EXPECT_STREQ(buffer, "");
}

TEST(ZprString, GmtStringToSeconds) {
  unsigned long seconds = 99;
  EXPECT_TRUE(gmt_string_to_seconds("120", &seconds));
  EXPECT_EQ(seconds, 120u);
  // A failed conversion also sets the output to 0, so no earlier value or partial 12 survives.
  // Empty text counts as success with 0.
  EXPECT_FALSE(gmt_string_to_seconds("12a", &seconds));
  EXPECT_EQ(seconds, 0u);
  EXPECT_TRUE(gmt_string_to_seconds("", &seconds));
  EXPECT_EQ(seconds, 0u);
  EXPECT_FALSE(gmt_string_to_seconds("99999999999999999999999", &seconds));
  EXPECT_EQ(seconds, 0u);
  unsigned long delta = 0;
  // 12345 seconds after the epoch is long past, and the difference is given as 1 rather than zero
  // or a negative number.
  EXPECT_EQ(diff_current_time(12345, &delta), 0);
  EXPECT_EQ(delta, 1u);
}

TEST(ZprString, XmlTokensOfAnEmptyElementWithAttribute) {
  char text[] = "  <!-- dial plan --> <TEMPLATE MATCH=\"9.\"/>";
  char* cursor = text;
  char value[32];
  std::vector<int> tokens;
  std::vector<std::string> values;
  for (;;) {
    // Emptied before the call so that a token without text does not record the previous token's
    // word.
    value[0] = '\0';
    int token = parse_xml_tokens(&cursor, value, sizeof(value));
    tokens.push_back(token);
    values.push_back(value);
    if (token == XML_TOKEN_END) break;
  }
  // The comment is skipped without a token. The rest reads as the opening bracket, TEMPLATE,
  // MATCH, the equals sign, the quoted value, the closing of an empty element and the end.
  EXPECT_EQ(tokens, (std::vector<int>{2, 8, 8, 6, 7, 4, 1}));
  EXPECT_EQ(values[1], "TEMPLATE");
  EXPECT_EQ(values[2], "MATCH");
  EXPECT_EQ(values[4], "9.");
}

TEST(ZprString, XmlTokensOfEndTagsOtherCharactersAndUnclosedQuotes) {
  char text[] = "</DIALTEMPLATE> ; \"open";
  char* cursor = text;
  char value[4];
  EXPECT_EQ(parse_xml_tokens(&cursor, value, sizeof(value)), XML_TOKEN_END_TAG);
  EXPECT_EQ(parse_xml_tokens(&cursor, value, sizeof(value)), XML_TOKEN_WORD);
  EXPECT_STREQ(value, "DIA");  // cut to size - 1
  // The stored word was cut, but the cursor moved past all of it; otherwise the next token would
  // be the rest of the name.
  EXPECT_EQ(parse_xml_tokens(&cursor, value, sizeof(value)), XML_TOKEN_CLOSE);
  EXPECT_EQ(parse_xml_tokens(&cursor, value, sizeof(value)), XML_TOKEN_OTHER);
  // A quote that never closes ends the input: the cursor is left on the terminator, so a caller's
  // loop stops.
  EXPECT_EQ(parse_xml_tokens(&cursor, value, sizeof(value)), XML_TOKEN_END);
  EXPECT_EQ(*cursor, '\0');
}

}  // namespace
