#include "host/JSONEscapes.h"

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
bool isLow(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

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
