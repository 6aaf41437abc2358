// Un-escaping of URI user parts.

#include "sipstack/sipstack/ccsip_unescape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(CcsipUnescape, EscapesBecomeCharacters) {
  const struct {
    const char* text;
    const char* out;
  } cases[] = {
      {"12%2334", "12#34"},
      {"%2B4930%20123", "+4930 123"},
      {"%2b%2B", "++"},
      {"100%", "100%"},           // no two hexadecimal digits: kept
      {"%4", "%4"},
      {"%zz1", "%zz1"},
      {"%E9t%C3", "it" "\x43"},  // kept to 7 bits: 0xE9 -> 0x69, 0xC3 -> 0x43
      {"%%41", "%A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    char buffer[256];
    memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(unescape_UserInfo(c.text, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, c.out);
  }
}

TEST(CcsipUnescape, TextWithoutPercentLeavesTheBufferUntouched) {
  char buffer[8] = "keep";
  EXPECT_EQ(unescape_UserInfo("4102", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(unescape_UserInfo(nullptr, buffer, sizeof buffer), 0);
  EXPECT_EQ(unescape_UserInfo("%41", nullptr, 8), 0);
  EXPECT_EQ(unescape_UserInfo("%41", buffer, 0), 0);
  EXPECT_STREQ(buffer, "keep");
}

TEST(CcsipUnescape, OutputStaysInsideTheBuffer) {
  const std::string text = "%31" + std::string(400, '2');
  char buffer[257];
  buffer[256] = 'G';  // guard after a 256-byte buffer
  EXPECT_EQ(unescape_UserInfo(text.c_str(), buffer, 256), 1);
  EXPECT_EQ(std::string(buffer), "1" + std::string(254, '2'));
  EXPECT_EQ(buffer[256], 'G');
}
