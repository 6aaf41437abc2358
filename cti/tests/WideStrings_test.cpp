/*
 * Pins the conversions between UTF-8 and wide strings on valid, cut-off and malformed input. On
 * failure the forms with an `out` argument return 1 and still leave text there, while the forms
 * that return a string give an empty one.
 */
#include "cti/phonelog/WideStrings.h"

#include <gtest/gtest.h>

namespace {

// Takes one wchar_t per code point, so 0x1F600 stays a single element only where wchar_t has 32
// bits.
std::wstring wide(std::initializer_list<uint32_t> points) {
  std::wstring out;
  for (uint32_t p : points) out.push_back(static_cast<wchar_t>(p));
  return out;
}

TEST(WideStrings, NarrowToWide) {
  EXPECT_EQ(L"abc", conv_cstring("abc"));
  EXPECT_EQ(wide({0x61, 0xE9, 0x1F600}), conv_cstring("a\xC3\xA9\xF0\x9F\x98\x80"));
  EXPECT_EQ(L"", conv_cstring("ab\xE2\x82"));  // ends inside a sequence
  std::wstring out;
  EXPECT_EQ(1, conv_cstring_to_wstring("ab\xE2\x82", out));
  EXPECT_EQ(L"ab", out);
  EXPECT_EQ(0, conv_cstring_to_wstring("", out));
  EXPECT_EQ(L"", out);
  EXPECT_EQ(wide({0xFFFD}), conv_cstring("\xED\xA0\x80"));  // encoded surrogate: no failure
  EXPECT_EQ(L"a", conv_cstring(std::string("a\0b", 3)));    // ends at the first zero
  EXPECT_EQ(1, conv_cstring_to_wstring("x\xFFy", out));
  EXPECT_EQ(L"x", out);
}

TEST(WideStrings, WideToNarrow) {
  EXPECT_EQ("abc", conv_wstring(L"abc"));
  EXPECT_EQ("a\xC3\xA9\xF0\x9F\x98\x80", conv_wstring(wide({0x61, 0xE9, 0x1F600})));
  EXPECT_EQ("", conv_wstring(wide({0x61, 0x110000})));
  std::string out;
  EXPECT_EQ(1, conv_wstring_to_cstring(wide({0x61, 0x110000, 0x62}), out));
  // The value past 0x10FFFF becomes U+FFFD (EF BF BD) and conversion goes on to the b. The literal
  // is split because the b would otherwise be read as another hex digit of \xBD.
  EXPECT_EQ(
      "a\xEF\xBF\xBD"
      "b",
      out);
  EXPECT_EQ("\xED\xA0\x80", conv_wstring(wide({0xD800})));  // a lone surrogate's 3-byte form
  EXPECT_EQ(0, conv_wstring_to_cstring(L"", out));
  EXPECT_EQ("", out);
  EXPECT_EQ("a", conv_wstring(wide({0x61, 0, 0x62})));
  EXPECT_EQ("", conv_wstring(wide({0xFFFFFFFF})));
}

}  // namespace
