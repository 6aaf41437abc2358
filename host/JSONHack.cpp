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

std::string JSONHack::getBool(bool value) { return value ? _sTRUE : _sFALSE; }

std::string JSONHack::getInt(int value) {
  return _sINTPREFIX + std::to_string(value) + _sINTSUFFIX;
}

std::string JSONHack::getEmptyArray() { return _sEMPTYARRAY; }

std::string JSONHack::getEmptyObject() { return _sEMPTYOBJECT; }

namespace {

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
      out.append(json, i, end + 1 - i);
    }
    i = end + 1;
  }
  return out;
}

std::string JSONHack::escapeUnicode(const std::string& utf8) {
  // The writer turns every code point into its \u escape; what is left to do here is to keep
  // the text to its first NUL and drop what is not UTF-8, as a converter would.
  return StringUtil::toValidUtf8(utf8);
}

}  // namespace rivez
