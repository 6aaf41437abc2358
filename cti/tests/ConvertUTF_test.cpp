#include "cti/phonelog/ConvertUTF.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Result {
  ConversionResult code;
  size_t consumed;  // source units
  std::vector<uint32_t> out;
};

Result from8to16(const std::string& in, ConversionFlags flags, size_t room = 64) {
  std::vector<UTF16> out(room);
  const auto* s = reinterpret_cast<const UTF8*>(in.data());
  UTF16* t = out.data();
  const ConversionResult r = ConvertUTF8toUTF16(&s, s + in.size(), &t, out.data() + room, flags);
  return {r, static_cast<size_t>(s - reinterpret_cast<const UTF8*>(in.data())),
          std::vector<uint32_t>(out.data(), t)};
}

Result from8to32(const std::string& in, ConversionFlags flags) {
  std::vector<UTF32> out(64);
  const auto* s = reinterpret_cast<const UTF8*>(in.data());
  UTF32* t = out.data();
  const ConversionResult r = ConvertUTF8toUTF32(&s, s + in.size(), &t, out.data() + 64, flags);
  return {r, static_cast<size_t>(s - reinterpret_cast<const UTF8*>(in.data())),
          std::vector<uint32_t>(out.data(), t)};
}

Result from16to8(const std::vector<UTF16>& in, ConversionFlags flags) {
  std::vector<UTF8> out(64);
  const UTF16* s = in.data();
  UTF8* t = out.data();
  const ConversionResult r = ConvertUTF16toUTF8(&s, s + in.size(), &t, out.data() + 64, flags);
  return {r, static_cast<size_t>(s - in.data()), std::vector<uint32_t>(out.data(), t)};
}

Result from16to32(const std::vector<UTF16>& in, ConversionFlags flags) {
  std::vector<UTF32> out(64);
  const UTF16* s = in.data();
  UTF32* t = out.data();
  const ConversionResult r = ConvertUTF16toUTF32(&s, s + in.size(), &t, out.data() + 64, flags);
  return {r, static_cast<size_t>(s - in.data()), std::vector<uint32_t>(out.data(), t)};
}

Result from32to8(const std::vector<UTF32>& in, ConversionFlags flags, size_t room = 64) {
  std::vector<UTF8> out(room);
  const UTF32* s = in.data();
  UTF8* t = out.data();
  const ConversionResult r = ConvertUTF32toUTF8(&s, s + in.size(), &t, out.data() + room, flags);
  return {r, static_cast<size_t>(s - in.data()), std::vector<uint32_t>(out.data(), t)};
}

Result from32to16(const std::vector<UTF32>& in, ConversionFlags flags, size_t room = 64) {
  std::vector<UTF16> out(room);
  const UTF32* s = in.data();
  UTF16* t = out.data();
  const ConversionResult r = ConvertUTF32toUTF16(&s, s + in.size(), &t, out.data() + room, flags);
  return {r, static_cast<size_t>(s - in.data()), std::vector<uint32_t>(out.data(), t)};
}

void expect(const Result& actual, ConversionResult code, size_t consumed,
            const std::vector<uint32_t>& out) {
  EXPECT_EQ(code, actual.code);
  EXPECT_EQ(consumed, actual.consumed);
  EXPECT_EQ(out, actual.out);
}

const std::string kMixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a é € 😀

TEST(ConvertUTF, WellFormedTextInEveryDirection) {
  for (ConversionFlags flags : {strictConversion, lenientConversion}) {
    expect(from8to16(kMixed, flags), conversionOK, 10, {0x61, 0xE9, 0x20AC, 0xD83D, 0xDE00});
    expect(from8to32(kMixed, flags), conversionOK, 10, {0x61, 0xE9, 0x20AC, 0x1F600});
    expect(from16to8({0x61, 0xE9, 0x20AC, 0xD83D, 0xDE00}, flags), conversionOK, 5,
           {0x61, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80});
    expect(from16to32({0xD83D, 0xDE00, 0xFFFF}, flags), conversionOK, 3, {0x1F600, 0xFFFF});
    expect(from32to8({0x10FFFF, 0x7F, 0x80, 0x7FF, 0x800}, flags), conversionOK, 5,
           {0xF4, 0x8F, 0xBF, 0xBF, 0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80});
    expect(from32to16({0x10FFFF, 0x10000}, flags), conversionOK, 2,
           {0xDBFF, 0xDFFF, 0xD800, 0xDC00});
  }
}

TEST(ConvertUTF, TruncatedSequencesExhaustTheSource) {
  for (ConversionFlags flags : {strictConversion, lenientConversion}) {
    expect(from8to16("a\xE2\x82", flags), sourceExhausted, 1, {0x61});
    expect(from8to32("\xF0\x9F\x98", flags), sourceExhausted, 0, {});
    expect(from8to32("ab\xC3", flags), sourceExhausted, 2, {0x61, 0x62});
    expect(from16to8({0x61, 0xD83D}, flags), sourceExhausted, 1, {0x61});
    expect(from16to32({0xDBFF}, flags), sourceExhausted, 0, {});
  }
}

TEST(ConvertUTF, MalformedUtf8IsIllegalInBothModes) {
  const char* bad[] = {"\x80",
                       "\xBF",
                       "\xC0\xAF",
                       "\xC1\xBF",
                       "\xE0\x80\x80",
                       "\xE0\x9F\xBF",
                       "\xF0\x8F\xBF\xBF",
                       "\xF4\x90\x80\x80",
                       "\xF5\x80\x80\x80",
                       "\xFF",
                       "\xC3\x41",
                       "\xE2\x28\xA1",
                       "\xF8\x88\x80\x80\x80"};
  for (const char* b : bad)
    for (ConversionFlags flags : {strictConversion, lenientConversion}) {
      SCOPED_TRACE(testing::Message() << std::hex << (int)(unsigned char)b[0] << " " << flags);
      expect(from8to32(std::string("x") + b, flags), sourceIllegal, 1, {0x78});
      EXPECT_FALSE(isLegalUTF8Sequence(reinterpret_cast<const UTF8*>(b),
                                       reinterpret_cast<const UTF8*>(b) + std::strlen(b)));
    }
}

TEST(ConvertUTF, ValuesAboveTheLastCodePointBecomeReplacementsWithResultThree) {
  for (ConversionFlags flags : {strictConversion, lenientConversion}) {
    expect(from32to8({0x41, 0x110000, 0x42}, flags), sourceIllegal, 3,
           {0x41, 0xEF, 0xBF, 0xBD, 0x42});
    expect(from32to16({0x41, 0xFFFFFFFF, 0x42}, flags), sourceIllegal, 3, {0x41, 0xFFFD, 0x42});
  }
}

TEST(ConvertUTF, LoneSurrogatesStrictAndLenient) {
  // UTF-16 input: strict refuses, lenient passes the unit through.
  expect(from16to8({0x41, 0xD83D, 0x42}, strictConversion), sourceIllegal, 1, {0x41});
  expect(from16to8({0x41, 0xD83D, 0x42}, lenientConversion), conversionOK, 3,
         {0x41, 0xED, 0xA0, 0xBD, 0x42});
  expect(from16to8({0xDE00}, strictConversion), sourceIllegal, 0, {});
  expect(from16to8({0xDE00}, lenientConversion), conversionOK, 1, {0xED, 0xB8, 0x80});
  expect(from16to32({0xDE00, 0xD800, 0x41}, lenientConversion), conversionOK, 3,
         {0xDE00, 0xD800, 0x41});
  // UTF-32 input: strict refuses; lenient makes UTF-16 a replacement, UTF-8 the 3-byte form.
  expect(from32to16({0x41, 0xD800}, strictConversion), sourceIllegal, 1, {0x41});
  expect(from32to16({0x41, 0xD800}, lenientConversion), conversionOK, 2, {0x41, 0xFFFD});
  expect(from32to8({0xDFFF}, strictConversion), sourceIllegal, 0, {});
  expect(from32to8({0xDFFF}, lenientConversion), conversionOK, 1, {0xED, 0xBF, 0xBF});
  // UTF-8 input: an encoded surrogate is illegal when strict, a replacement when lenient.
  expect(from8to16("a\xED\xA0\x80", strictConversion), sourceIllegal, 1, {0x61});
  expect(from8to16("a\xED\xA0\x80", lenientConversion), conversionOK, 4, {0x61, 0xFFFD});
  expect(from8to32("\xED\xBF\xBF", lenientConversion), conversionOK, 3, {0xFFFD});
}

TEST(ConvertUTF, FullTargetStopsBeforeTheSequenceThatDoesNotFit) {
  expect(from8to16("a\xF0\x9F\x98\x80", lenientConversion, 2), targetExhausted, 1, {0x61});
  expect(from32to8({0x41, 0x20AC}, strictConversion, 3), targetExhausted, 1, {0x41});
  expect(from32to16({0x1F600}, strictConversion, 1), targetExhausted, 0, {});
  expect(from8to16("", strictConversion, 0), conversionOK, 0, {});
}

TEST(ConvertUTF, LegalSequences) {
  struct Case {
    const char* bytes;
    size_t length;
    bool legal;
  };
  const Case cases[] = {{"A", 1, true},
                        {"\xC3\xA9", 2, true},
                        {"\xC3", 1, false},
                        {"\xE2\x82\xAC", 3, true},
                        {"\xED\x9F\xBF", 3, true},
                        {"\xED\xA0\x80", 3, false},
                        {"\xF4\x8F\xBF\xBF", 4, true},
                        {"\xF0\x9F\x98", 3, false},
                        {"", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const auto* b = reinterpret_cast<const UTF8*>(c.bytes);
    EXPECT_EQ(c.legal, isLegalUTF8Sequence(b, b + c.length));
  }
}

}  // namespace
