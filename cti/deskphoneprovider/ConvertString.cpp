/*
 * Converts text between UTF-8 and 16-bit units. The way out is left to
 * quoz::toUtf16WithTerminator; the way back walks the units, joins surrogate pairs and appends
 * each code point through appendUtf8.
 */
#include "cti/deskphoneprovider/ConvertString.h"

#include "cti/quozpdu/ProviderRequests.h"

std::vector<int16_t> convertString(const std::string& utf8) { return quoz::toUtf16WithTerminator(utf8); }

namespace {

void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::string convertString(const std::vector<int16_t>& units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    // Without the cast to uint16_t, a unit such as 0xD83D would sign-extend to 0xFFFFD83D and miss
    // the surrogate tests.
    uint32_t u = static_cast<uint16_t>(units[i]);
    if (u == 0) break;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size()) {
      uint32_t low = static_cast<uint16_t>(units[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // For example 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98
        // 80.
        appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
    appendUtf8(out, u);
  }
  return out;
}
