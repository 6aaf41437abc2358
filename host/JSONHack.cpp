#include "host/JSONHack.h"

#include <cctype>

#include "host/StringUtil.h"

namespace rivez {

// Every marker uses only characters the writer copies unchanged, so a marker reads the same
// before and after escaping.
const std::string JSONHack::_sFALSE = "bpoins dfsd9879dbq6zoD34_JSONHack_FALSE";
const std::string JSONHack::_sTRUE = "lz_db4-sebqp2077,,4_JSONHack_TRUE";
const std::string JSONHack::_sINTPREFIX = "__3778923bsd-3SbR4201dl_wd_JSONHack_int_";
const std::string JSONHack::_sINTSUFFIX = "__SUFFIX__23j#jHBzX?1!_";
const std::string JSONHack::_sEMPTYARRAY = "donR30VV_JSONHack_EMPTY_ARRAY";
const std::string JSONHack::_sEMPTYOBJECT = "d5423h0VV_JSONHack_EMPTY_OBJECT";
const std::string JSONHack::_sUNICODEESCAPE = "CEB4CEB5CEB9CEBDCF8CCF82_JSONHack_UNICODE_ESCAPE";
const std::string JSONHack::_sTEMPESCAPE = "E69C80E9AB98_JSONHack_TEMP_ESCAPE";

std::string JSONHack::getBool(bool value) { return value ? _sTRUE : _sFALSE; }

std::string JSONHack::getInt(int value) {
  return _sINTPREFIX + std::to_string(value) + _sINTSUFFIX;
}

std::string JSONHack::getEmptyArray() { return _sEMPTYARRAY; }

std::string JSONHack::getEmptyObject() { return _sEMPTYOBJECT; }

namespace {

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The literal a whole string value stands for, or empty when it is ordinary text.
std::string literalFor(const std::string& raw) {
  if (raw == JSONHack::_sFALSE) return "false";
  if (raw == JSONHack::_sTRUE) return "true";
  if (raw == JSONHack::_sEMPTYARRAY) return "[]";
  if (raw == JSONHack::_sEMPTYOBJECT) return "{}";
  const std::string& pre = JSONHack::_sINTPREFIX;
  const std::string& suf = JSONHack::_sINTSUFFIX;
  if (raw.size() > pre.size() + suf.size() && raw.compare(0, pre.size(), pre) == 0 &&
      raw.compare(raw.size() - suf.size(), suf.size(), suf) == 0) {
    const std::string digits = raw.substr(pre.size(), raw.size() - pre.size() - suf.size());
    size_t i = digits[0] == '-' ? 1 : 0;
    if (i == digits.size() || digits.size() - i > 10) return std::string();
    // A JSON number has no leading zeros; getInt never writes one.
    if (digits[i] == '0' && digits.size() - i > 1) return std::string();
    for (; i < digits.size(); ++i)
      if (!std::isdigit(static_cast<unsigned char>(digits[i]))) return std::string();
    return digits;
  }
  return std::string();
}

// The UTF-16 unit written as marker + four hex digits at raw[at], or -1 when there is none.
long markedUnitAt(const std::string& raw, size_t at) {
  const std::string& marker = JSONHack::_sUNICODEESCAPE;
  if (raw.compare(at, marker.size(), marker) != 0 || at + marker.size() + 4 > raw.size()) return -1;
  long unit = 0;
  for (size_t i = at + marker.size(); i < at + marker.size() + 4; ++i) {
    if (!isHex(raw[i])) return -1;
    const char c = raw[i];
    unit = unit * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return unit;
}

// The escaped contents of one string token, with each Unicode-escape marker that is followed
// by four hex digits turned into a JSON \u escape. Existing escapes are copied whole, so a
// marker is never recognised across an escape's boundary, and surrogates are resolved only
// as complete pairs, so the result is always well-formed text.
std::string resolveEscapes(const std::string& raw) {
  const size_t step = JSONHack::_sUNICODEESCAPE.size() + 4;
  std::string out;
  out.reserve(raw.size());
  size_t i = 0;
  while (i < raw.size()) {
    if (raw[i] == '\\') {
      const size_t len = (i + 1 < raw.size() && raw[i + 1] == 'u') ? 6 : 2;
      out.append(raw, i, len);
      i += len;
      continue;
    }
    const long unit = markedUnitAt(raw, i);
    if (unit >= 0 && (unit < 0xD800 || unit > 0xDFFF)) {
      out += "\\u";
      out.append(raw, i + step - 4, 4);
      i += step;
      continue;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const long low = markedUnitAt(raw, i + step);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        out += "\\u";
        out.append(raw, i + step - 4, 4);
        out += "\\u";
        out.append(raw, i + 2 * step - 4, 4);
        i += 2 * step;
        continue;
      }
    }
    out += raw[i++];
  }
  return out;
}

}  // namespace

std::string JSONHack::postprocessJSON(const std::string& json) {
  std::string out;
  out.reserve(json.size());
  size_t i = 0;
  while (i < json.size()) {
    if (json[i] != '"') {
      out += json[i++];
      continue;
    }
    // One string token: find its closing quotation mark, skipping escapes.
    size_t end = i + 1;
    while (end < json.size() && json[end] != '"') end += (json[end] == '\\') ? 2 : 1;
    if (end >= json.size()) {  // unterminated: not written by our writer; leave it alone
      out.append(json, i, std::string::npos);
      break;
    }
    const std::string raw = json.substr(i + 1, end - i - 1);
    size_t after = end + 1;
    while (after < json.size() && std::isspace(static_cast<unsigned char>(json[after]))) ++after;
    const bool isKey = after < json.size() && json[after] == ':';
    const std::string literal = isKey ? std::string() : literalFor(raw);
    if (!literal.empty()) {
      out += literal;
    } else {
      out += '"';
      out += resolveEscapes(raw);
      out += '"';
    }
    i = end + 1;
  }
  return out;
}

std::string JSONHack::escapeUnicode(const std::string& utf8) {
  // Built in one pass over the decoded text, so that dropping an invalid byte can never join
  // its neighbours into a backslash-u that was not in the text.
  return StringUtil::utf8ToEscString(utf8, _sUNICODEESCAPE);
}

}  // namespace rivez
