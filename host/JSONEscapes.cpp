#include "host/JSONEscapes.h"

#include <string_view>

#include "platform/base/Utf8Decoder.h"

namespace rivez {

namespace {

// The code unit of the \uXXXX escape at json[at], or -1 when there is none.
long unitAt(const std::string& json, size_t at) {
  if (at + 6 > json.size() || json[at] != '\\' || json[at + 1] != 'u') return -1;
  long unit = 0;
  for (size_t i = at + 2; i < at + 6; ++i) {
    const char c = json[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool isHigh(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Length of the maximal subpart of an ill-formed sequence at text[at]: a lead byte and the
// continuation bytes that could still have completed it (the first one's range depends on the
// lead, which rules out overlong forms and values above U+10FFFF); at least 1.
size_t maximalSubpart(std::string_view text, size_t at) {
  const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  size_t n = 1;
  while (n < length && at + n < text.size() && byte(at + n) >= low && byte(at + n) <= high) {
    ++n;
    low = 0x80, high = 0xBF;
  }
  return n;
}
bool isLow(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

// A surrogate encoded on its own is kept: text converted from UTF-16 unit by unit carries
// pairs so, and the writer joins them (JSONWriter); a lone one becomes U+FFFD there.
std::string JSONEscapes::replaceInvalidUtf8(const std::string& text) {
  if (nuv::isValidUtf8(text)) return text;
  const std::string_view all(text);
  std::string out;
  out.reserve(text.size() + 16);
  size_t i = 0;
  while (i < text.size()) {
    nuv::Utf8Decoder decoder(all.substr(i));
    char32_t cp;
    if (decoder.nextAllowingSurrogates(cp) == nuv::Utf8Decoder::kCodePoint) {
      out.append(text, i, decoder.offset());
      i += decoder.offset();
    } else {
      out += "\xEF\xBF\xBD";
      i += maximalSubpart(all, i);
    }
  }
  return out;
}

std::string JSONEscapes::replaceLoneSurrogates(const std::string& json) {
  if (json.find("\\u") == std::string::npos) return json;
  std::string out;
  out.reserve(json.size());
  size_t i = 0;
  while (i < json.size()) {
    if (json[i] != '\\') {
      out += json[i++];
      continue;
    }
    // A backslash outside a string is a syntax error the reader reports; inside one it always
    // starts a two-character escape or a \uXXXX escape, so the scan stays in step with them.
    const long unit = unitAt(json, i);
    if (unit < 0) {
      out.append(json, i, 2);
      i += 2;
      continue;
    }
    if (isHigh(unit) && isLow(unitAt(json, i + 6))) {
      out.append(json, i, 12);
      i += 12;
    } else if (isHigh(unit) || isLow(unit)) {
      out += "\\uFFFD";
      i += 6;
    } else {
      out.append(json, i, 6);
      i += 6;
    }
  }
  return out;
}

}  // namespace rivez
