// Our UTF conversions against glibc's iconv, on random valid text with characters from every
// plane, and on random bytes for what strict UTF-8 decoding accepts.

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cti/phonelog/ConvertUTF.h"
#include "cti/phonelog/WideStrings.h"

namespace {

// One glibc conversion of a whole buffer; false when iconv refuses any of it.
bool iconvAll(const char* to, const char* from, const std::string& in, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  // iconv_open reports failure as -1 cast to iconv_t, not as null. The added test failure keeps an
  // unsupported encoding name from passing as refused input.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv_open " << from << " -> " << to << ": " << std::strerror(errno);
    return false;
  }
  // The widest growth here is ASCII to UTF-32, four bytes for one: 6 bytes in need 24, and the
  // buffer has 40. A -1 from iconv therefore means refused or cut-off input, not lack of room.
  std::string buffer(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = &buffer[0];
  size_t dstLeft = buffer.size();
  const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || srcLeft != 0) return false;
  // iconv lowers dstLeft as it writes, so the difference is the number of bytes produced.
  out.assign(buffer.data(), buffer.size() - dstLeft);
  return true;
}

// Copies the units in host byte order, which matches the LE encodings named in the tests only on a
// little-endian machine.
template <class Unit>
std::string bytesOf(const std::vector<Unit>& units) {
  return std::string(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(Unit));
}

// The inverse of bytesOf; bytes left over after the last whole unit are dropped.
template <class Unit>
std::vector<Unit> unitsOf(const std::string& bytes) {
  std::vector<Unit> units(bytes.size() / sizeof(Unit));
  // An empty vector may have no storage at all, and memcpy from or to null is undefined.
  if (!units.empty()) std::memcpy(units.data(), bytes.data(), units.size() * sizeof(Unit));
  return units;
}

uint32_t randomCodePoint(std::mt19937& rng) {
  // Every plane is represented: ASCII, two- and three-byte forms, and supplementary planes.
  const uint32_t ranges[][2] = {{0x20, 0x7E},       {0x80, 0x7FF},      {0x800, 0xD7FF},
                                {0xE000, 0xFFFD},   {0x10000, 0x1FFFF}, {0x20000, 0xEFFFF},
                                {0xF0000, 0x10FFFF}};
  // Choosing the range first gives ASCII one draw in seven; a single draw over all code points
  // would hardly ever hit its 95 values. The surrogates D800 to DFFF lie in no range, since strict
  // conversion refuses them.
  const auto& r = ranges[std::uniform_int_distribution<int>(0, 6)(rng)];
  return std::uniform_int_distribution<uint32_t>(r[0], r[1])(rng);
}

std::vector<UTF32> randomText(std::mt19937& rng) {
  // Length 0 is possible, so empty text is tested too.
  std::vector<UTF32> text(std::uniform_int_distribution<size_t>(0, 64)(rng));
  for (UTF32& cp : text) cp = randomCodePoint(rng);
  return text;
}

// Runs one of our converters over the whole input. The converter moves `t` past what it wrote, and
// `out` is cut to that length. Four units per input unit cover the worst case, UTF-32 to UTF-8, so
// the target cannot fill up; the extra 4 give empty input a real buffer.
template <class In, class Out, class Fn>
std::vector<Out> ours(const std::vector<In>& in, Fn convert, ConversionResult& result) {
  std::vector<Out> out(in.size() * 4 + 4);
  const In* s = in.data();
  Out* t = out.data();
  result = convert(&s, s + in.size(), &t, out.data() + out.size(), strictConversion);
  out.resize(static_cast<size_t>(t - out.data()));
  return out;
}

TEST(ConvertUTFAgainstIconv, RandomValidTextInAllSixDirections) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 3000; ++round) {
    const std::vector<UTF32> text = randomText(rng);
    std::string utf8, utf16, utf32 = bytesOf(text);
    // iconv derives both other forms from the same UTF-32 text, so each of our six directions has
    // an independent input and expected output.
    ASSERT_TRUE(iconvAll("UTF-8", "UTF-32LE", utf32, utf8));
    ASSERT_TRUE(iconvAll("UTF-16LE", "UTF-32LE", utf32, utf16));
    const auto u8 = unitsOf<UTF8>(utf8);
    const auto u16 = unitsOf<UTF16>(utf16);
    ConversionResult r;

    EXPECT_EQ(u8, (ours<UTF32, UTF8>(text, ConvertUTF32toUTF8, r)));
    EXPECT_EQ(conversionOK, r);
    EXPECT_EQ(u16, (ours<UTF32, UTF16>(text, ConvertUTF32toUTF16, r)));
    EXPECT_EQ(conversionOK, r);
    EXPECT_EQ(u16, (ours<UTF8, UTF16>(u8, ConvertUTF8toUTF16, r)));
    EXPECT_EQ(conversionOK, r);
    EXPECT_EQ(text, (ours<UTF8, UTF32>(u8, ConvertUTF8toUTF32, r)));
    EXPECT_EQ(conversionOK, r);
    EXPECT_EQ(u8, (ours<UTF16, UTF8>(u16, ConvertUTF16toUTF8, r)));
    EXPECT_EQ(conversionOK, r);
    EXPECT_EQ(text, (ours<UTF16, UTF32>(u16, ConvertUTF16toUTF32, r)));
    EXPECT_EQ(conversionOK, r);

    const std::wstring wide(text.begin(), text.end());
    EXPECT_EQ(utf8, conv_wstring(wide));
    EXPECT_EQ(wide, conv_cstring(utf8));
    // One failing round is enough to report; going on could repeat the same mismatch thousands of
    // times.
    if (HasFailure()) break;
  }
}

TEST(ConvertUTFAgainstIconv, StrictUtf8AcceptsWhatIconvAccepts) {
  std::mt19937 rng(7);
  // Bytes weighted toward lead and continuation bytes, so that near-valid forms are common.
  const uint8_t interesting[] = {0x41, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(std::uniform_int_distribution<size_t>(1, 6)(rng), '\0');
    for (char& b : bytes)
      b = static_cast<char>(interesting[std::uniform_int_distribution<int>(0, 17)(rng)]);
    std::string viaIconv;
    const bool iconvOk = iconvAll("UTF-32LE", "UTF-8", bytes, viaIconv);
    ConversionResult r;
    const std::vector<UTF8> in(bytes.begin(), bytes.end());
    const std::vector<UTF32> out = ours<UTF8, UTF32>(in, ConvertUTF8toUTF32, r);
    // A sequence cut off at the end, such as a lone 0xC2, counts as refused on both sides: iconv
    // returns -1 and our result is something other than conversionOK.
    ASSERT_EQ(iconvOk, r == conversionOK) << testing::PrintToString(in);
    if (iconvOk) {
      EXPECT_EQ(unitsOf<UTF32>(viaIconv), out);
      ++accepted;
    }
  }
  // Guards against a run in which nearly everything is refused and the comparison shows little.
  // One-byte strings are accepted only as 0x41, which alone gives about 20000 / 6 / 18 = 185.
  EXPECT_GT(accepted, 100);
}

}  // namespace
