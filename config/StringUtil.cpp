/*
 * Stateless helpers that work on strings byte by byte. The trimming and upper-casing functions
 * change their argument in place, while the escapes build a new string. The number readers do not
 * report bad input, so a caller cannot tell a real 0 from unreadable text.
 */
#include "config/StringUtil.h"

#include <cctype>
#include <climits>
#include <sstream>

namespace nuv {
namespace ecc {

namespace {

const char kBlanks[] = " \t\n\r";

}  // namespace

void trim_left(std::string& text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first != std::string::npos) text.erase(0, first);
}

void trim_right(std::string& text) {
  const size_t last = text.find_last_not_of(kBlanks);
  // Without the check, npos + 1 would wrap to 0 and erase the whole text.
  if (last != std::string::npos) text.erase(last + 1);
}

void trim_left_and_right(std::string& text) {
  trim_left(text);
  trim_right(text);
}

bool equals(const std::string& a, const std::string& b) { return a == b; }

void toUpper(std::string& text) {
  // toupper is undefined for negative values other than EOF, so the byte goes through unsigned
  // char first.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool caseIgnoreCharCompare(char a, char b) {
  return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

bool equalsIgnoreCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!caseIgnoreCharCompare(a[i], b[i])) return false;
  return true;
}

int getIntValueFromString(const std::string& text) {
  std::istringstream stream(text);
  int value = 0;
  stream >> value;  // sets 0 when nothing fits, the limit on overflow
  return value;
}

int atoiValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // The limit is one above INT_MAX so that -2147483648 can be read exactly. Stopping at the
    // first larger value keeps it at 21474836489 or less, far from overflowing long long;
    // 9999999999 stops here and ends as INT_MAX.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

std::string xmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // The input is read in one pass, so the ampersand of an inserted entity is not escaped again.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string urlEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    // isalnum depends on the locale; the 0x80 test keeps the bytes of multi-byte characters
    // percent-encoded in any locale. The character "/" is 0x2F and becomes %2F.
    if (std::isalnum(c) && c < 0x80) {
      out += static_cast<char>(c);
    } else if (c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace ecc
}  // namespace nuv
