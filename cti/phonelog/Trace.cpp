/*
 * Turns traced values into text and joins them into one line for dp_log. A CVarAdapter formats its
 * value in its constructor, and a CFuncPI pairs that text with a label; formatLine then puts the
 * message and the arguments together. Write and both ends of CLogFunc ask for the level first, so
 * no line is joined for a level that is off. The finished line goes out through "%s", so a percent
 * sign in a traced value is printed and not taken as a format.
 */
#include "cti/phonelog/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <type_traits>
#include <vector>

namespace {

bool written(int level) { return dp_log_enabled(static_cast<Log_Level>(level)); }

void appendArgument(std::string& line, const CFuncPI& arg) {
  line += ", ";
  if (arg.label) line += arg.label;
  line += '=';
  if (arg.value) line += arg.value->text();
}

std::string formatLine(const char* msg, const CFuncPI* const* args, size_t count) {
  std::string line;
  if (msg) {
    line += ' ';
    line += msg;
  }
  // The count bounds the walk when no null ends the list, as when all ten slots of CLogFunc are in
  // use.
  for (size_t i = 0; i < count && args[i]; ++i) appendArgument(line, *args[i]);
  return line;
}

template <class Unsigned>
std::string decimal(Unsigned value, bool negative) {
  // Filled from the end backwards; the largest 64-bit value has 20 digits, so a sign still fits.
  char digits[24];
  char* p = digits + sizeof digits;
  // The body runs once even for 0, which gives "0" and not an empty text.
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  if (negative) *--p = '-';
  return std::string(p, digits + sizeof digits);
}

template <class Signed>
std::string signedDecimal(Signed value) {
  using U = std::make_unsigned_t<Signed>;
  const bool negative = value < 0;
  // Negating in the unsigned type keeps the most negative value defined: for a 32-bit -2147483648
  // the magnitude is 2147483648, which the signed type cannot hold.
  const U magnitude = negative ? U(0) - static_cast<U>(value) : static_cast<U>(value);
  return decimal(magnitude, negative);
}

}  // namespace

CVarAdapter::CVarAdapter(int value) : text_(signedDecimal(value)) {}
CVarAdapter::CVarAdapter(unsigned int value) : text_(decimal(value, false)) {}
CVarAdapter::CVarAdapter(long value) : text_(signedDecimal(value)) {}
CVarAdapter::CVarAdapter(unsigned long value) : text_(decimal(value, false)) {}
CVarAdapter::CVarAdapter(long long value) : text_(signedDecimal(value)) {}
CVarAdapter::CVarAdapter(unsigned long long value) : text_(decimal(value, false)) {}
CVarAdapter::CVarAdapter(bool value) : text_(value ? "TRUE" : "FALSE") {}
CVarAdapter::CVarAdapter(const char* text) : text_(text ? text : "") {}
CVarAdapter::CVarAdapter(const std::string& text) : text_(text) {}
CVarAdapter::CVarAdapter(const void* pointer) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pointer)));
  text_ = buffer;
}
CVarAdapter::~CVarAdapter() = default;

std::string FormatTraceLine(const char* msg, std::initializer_list<const CFuncPI*> args) {
  return formatLine(msg, args.begin(), args.size());
}

void Write(int level, const char* msg, const CFuncPI* first, ...) {
  if (!written(level)) return;
  std::vector<const CFuncPI*> args;
  va_list list;
  va_start(list, first);
  // Without a closing null in the call, va_arg would read past the arguments passed.
  for (const CFuncPI* arg = first; arg; arg = va_arg(list, const CFuncPI*)) args.push_back(arg);
  va_end(list);
  const std::string line = formatLine(msg, args.data(), args.size());
  dp_log(static_cast<Log_Level>(level), "%s", line.c_str());
}

CLogFunc::CLogFunc(int level, const char* name, const CFuncPI* a1, const CFuncPI* a2,
                   const CFuncPI* a3, const CFuncPI* a4, const CFuncPI* a5, const CFuncPI* a6,
                   const CFuncPI* a7, const CFuncPI* a8, const CFuncPI* a9, const CFuncPI* a10)
    : level_(level), name_(name ? name : "") {
  if (!written(level_)) return;
  const CFuncPI* args[] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10};
  const std::string begin = name_ + " -- begin: ";
  const std::string line = formatLine(begin.c_str(), args, 10);
  dp_log(static_cast<Log_Level>(level_), "%s", line.c_str());
}

CLogFunc::~CLogFunc() {
  // The level is asked again here, so an exit line can appear without its entry line, or the
  // reverse, if the level changed meanwhile.
  if (!written(level_)) return;
  const std::string end = name_ + " -- end!";
  const std::string line = formatLine(end.c_str(), nullptr, 0);
  dp_log(static_cast<Log_Level>(level_), "%s", line.c_str());
}
