/*
 * Runs valid and broken byte sequences through the decoder in its strict form and in the form that
 * lets surrogates through, then checks the reported offsets and the whole-text validity function.
 */
#include "platform/base/Utf8Decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Decodes the whole text; an invalid byte shows as -1.
std::vector<long> decodeAll(const std::string& text, bool allowSurrogates) {
  nuv::Utf8Decoder decoder(text);
  std::vector<long> out;
  char32_t cp;
  for (;;) {
    const auto r = allowSurrogates ? decoder.nextAllowingSurrogates(cp) : decoder.next(cp);
    if (r == nuv::Utf8Decoder::kEnd) return out;
    // A code point is never negative, so -1 can't be mistaken for a decoded value.
    out.push_back(r == nuv::Utf8Decoder::kCodePoint ? static_cast<long>(cp) : -1L);
  }
}

// Broken input is given up one byte at a time: the overlong E0 80 AF yields three invalid results,
// not one. ED A0 80 carries the bits D, 20 and 00 (hex), which make 0xD800, so only the form that
// allows surrogates accepts it.
TEST(Utf8Decoder, DecodesStrictUtf8) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<long> strict;
    std::vector<long> withSurrogates;
  } cases[] = {
      {"ascii", "a", {0x61}, {0x61}},
      {"two bytes", "\xC3\xA9", {0xE9}, {0xE9}},
      {"three bytes", "\xE4\xB8\xAD", {0x4E2D}, {0x4E2D}},
      {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}, {0x1F600}},
      {"overlong", "\xC0\xAF", {-1, -1}, {-1, -1}},
      {"overlong three bytes", "\xE0\x80\xAF", {-1, -1, -1}, {-1, -1, -1}},
      {"encoded surrogate", "\xED\xA0\x80", {-1, -1, -1}, {0xD800}},
      {"above the last code point", "\xF4\x90\x80\x80", {-1, -1, -1, -1}, {-1, -1, -1, -1}},
      {"cut short", "\xE4\xB8", {-1, -1}, {-1, -1}},
      {"stray continuation", "\x80" "a", {-1, 0x61}, {-1, 0x61}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeAll(c.text, false), c.strict);
    EXPECT_EQ(decodeAll(c.text, true), c.withSurrogates);
  }
}

// An invalid byte moves the offset too, here from 2 to 3, so a loop over bad input still reaches
// the end.
TEST(Utf8Decoder, OffsetPointsPastWhatWasDecoded) {
  nuv::Utf8Decoder decoder("\xC3\xA9\xFF");
  char32_t cp;
  EXPECT_EQ(decoder.next(cp), nuv::Utf8Decoder::kCodePoint);
  EXPECT_EQ(decoder.offset(), 2u);
  EXPECT_EQ(decoder.next(cp), nuv::Utf8Decoder::kInvalid);
  EXPECT_EQ(decoder.offset(), 3u);
  EXPECT_EQ(decoder.next(cp), nuv::Utf8Decoder::kEnd);
}

TEST(Utf8Decoder, ValidityOfWholeTexts) {
  EXPECT_TRUE(nuv::isValidUtf8(""));
  EXPECT_TRUE(nuv::isValidUtf8("plain \xE2\x82\xAC"));
  EXPECT_FALSE(nuv::isValidUtf8("bad \xFF"));
  EXPECT_FALSE(nuv::isValidUtf8("\xED\xA0\x80"));
}

}  // namespace
