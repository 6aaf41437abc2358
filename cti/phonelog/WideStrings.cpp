/*
 * Converts through a zero-filled scratch buffer sized for the worst case, then copies up to the
 * first zero. The two int functions leave the part converted before a failure in `out`, while
 * conv_cstring and conv_wstring discard it.
 */
#include "cti/phonelog/WideStrings.h"

#include <vector>

#include "cti/phonelog/ConvertUTF.h"

int conv_cstring_to_wstring(const std::string& in, std::wstring& out) {
  // One code point per input byte at most, and the closing zero.
  std::vector<UTF32> buffer(in.size() + 1, 0);
  const auto* source = reinterpret_cast<const UTF8*>(in.data());
  UTF32* target = buffer.data();
  // The limit passed leaves out the last element, so the closing zero has room even when every
  // byte became a code point.
  const ConversionResult result = ConvertUTF8toUTF32(&source, source + in.size(), &target,
                                                     buffer.data() + in.size(), lenientConversion);
  *target = 0;
  out.clear();
  for (const UTF32* p = buffer.data(); *p; ++p) out.push_back(static_cast<wchar_t>(*p));
  return result == conversionOK ? 0 : 1;
}

int conv_wstring_to_cstring(const std::wstring& in, std::string& out) {
  // Four bytes per code point at most, and the closing zero.
  std::vector<UTF8> buffer(4 * in.size() + 1, 0);
  // Reading wchar_t as UTF32 relies on the four-byte size asserted in the header.
  const auto* source = reinterpret_cast<const UTF32*>(in.data());
  UTF8* target = buffer.data();
  const ConversionResult result = ConvertUTF32toUTF8(
      &source, source + in.size(), &target, buffer.data() + 4 * in.size(), lenientConversion);
  *target = 0;
  out.assign(reinterpret_cast<const char*>(buffer.data()));
  return result == conversionOK ? 0 : 1;
}

std::wstring conv_cstring(const std::string& in) {
  std::wstring out;
  return conv_cstring_to_wstring(in, out) == 0 ? out : std::wstring();
}

std::string conv_wstring(const std::wstring& in) {
  std::string out;
  return conv_wstring_to_cstring(in, out) == 0 ? out : std::string();
}
