#include "host/StringUtil.h"

#include <cstdio>
#include <cstring>

#include <boost/lexical_cast.hpp>

#include "platform/base/Utf8Decoder.h"

namespace rivez {

bool StringUtil::stringToBool(const std::string& text, bool& out) {
  if (text == "true") {
    out = true;
    return true;
  }
  if (text == "false") {
    out = false;
    return true;
  }
  return false;
}

bool StringUtil::stringToInt(const std::string& text, int& out) {
  try {
    out = boost::lexical_cast<int>(text);
    return true;
  } catch (const boost::bad_lexical_cast&) {
    return false;
  }
}

bool StringUtil::stringToUnsignedLong(const std::string& text, unsigned long& out) {
  try {
    out = boost::lexical_cast<unsigned long>(text);
    return true;
  } catch (const boost::bad_lexical_cast&) {
    return false;
  }
}

bool StringUtil::intToString(int value, std::string& out) {
  out = boost::lexical_cast<std::string>(value);
  return true;
}

std::string StringUtil::utf8ToEscString(const std::string& text) {
  const std::string_view untilNul(text.c_str(), std::strlen(text.c_str()));
  nuv::Utf8Decoder decoder(untilNul);
  std::string out;
  out.reserve(untilNul.size());
  auto writeUnit = [&out](unsigned unit) {
    char hex[7];
    std::snprintf(hex, sizeof hex, "\\u%04X", unit & 0xFFFF);
    out += hex;
  };
  char32_t cp;
  for (;;) {
    const nuv::Utf8Decoder::Result r = decoder.next(cp);
    if (r == nuv::Utf8Decoder::kEnd) break;
    if (r == nuv::Utf8Decoder::kInvalid) continue;  // dropped without a trace
    if (cp < 0x100) {
      out += static_cast<char>(cp);
    } else if (cp < 0x10000) {
      writeUnit(cp);
    } else {
      const char32_t v = cp - 0x10000;
      writeUnit(0xD800 + (v >> 10));
      writeUnit(0xDC00 + (v & 0x3FF));
    }
  }
  return out;
}

std::string StringUtil::toValidUtf8(const std::string& text) {
  const std::string_view untilNul(text.c_str(), std::strlen(text.c_str()));
  nuv::Utf8Decoder decoder(untilNul);
  std::string out;
  out.reserve(untilNul.size());
  size_t from = 0;
  char32_t cp;
  for (;;) {
    const nuv::Utf8Decoder::Result r = decoder.next(cp);
    if (r == nuv::Utf8Decoder::kEnd) break;
    if (r == nuv::Utf8Decoder::kCodePoint) out.append(untilNul, from, decoder.offset() - from);
    from = decoder.offset();
  }
  return out;
}

std::wstring StringUtil::utf8ToWcs(const std::string& text) {
  nuv::Utf8Decoder decoder(text);
  std::wstring out;
  char32_t cp;
  for (;;) {
    const nuv::Utf8Decoder::Result r = decoder.next(cp);
    if (r == nuv::Utf8Decoder::kEnd) return out;
    if (r == nuv::Utf8Decoder::kInvalid) return std::wstring();
    out += static_cast<wchar_t>(cp);
  }
}

std::string StringUtil::wcsToUtf8(const std::wstring& wide) {
  std::string out;
  for (wchar_t w : wide) {
    const auto cp = static_cast<char32_t>(w);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::string();
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::string StringUtil::replaceAll(const std::string& text, const std::string& what,
                                   const std::string& with) {
  if (what.empty()) return text;
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (size_t at; (at = text.find(what, from)) != std::string::npos; from = at + what.size()) {
    out.append(text, from, at - from);
    out += with;
  }
  out.append(text, from, std::string::npos);
  return out;
}

}  // namespace rivez
