#pragma once
// The CTI trace kit: named argument values (CVarAdapter, CFuncPI), the one-line trace writer
// Write, and the function trace CLogFunc that writes an entry line when it is made and an exit
// line when it goes out of scope.
//
// A line is a blank, the message, then ", label=value" for every argument until the first
// null. Lines are built only when dp_log would write them at the given level, so a disabled
// debug trace costs one level check. Any thread may trace at once.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "cti/phonelog/PhoneLog.h"

/// The printed value of one traced argument.
class CVarAdapter {
 public:
  CVarAdapter(int value);
  CVarAdapter(unsigned int value);
  CVarAdapter(long value);
  CVarAdapter(unsigned long value);
  CVarAdapter(long long value);
  CVarAdapter(unsigned long long value);
  CVarAdapter(bool value);        // "TRUE" or "FALSE"
  CVarAdapter(const char* text);  // the text; empty for null
  CVarAdapter(const std::string& text);
  CVarAdapter(const void* pointer);  // "0x" and the address in hexadecimal
  virtual ~CVarAdapter();

  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

/// A named argument of a trace: its label (usually the source expression) and its value.
/// Both live on the tracing caller's stack for the duration of the call.
struct CFuncPI {
  CFuncPI(const char* label, const CVarAdapter* value) : label(label), value(value) {}
  const char* label;
  const CVarAdapter* value;  // null prints an empty value
};

/// The line Write and CLogFunc log: " msg, label=value, ...". A null message adds nothing
/// (not even the blank); the arguments end at the first null pointer.
std::string FormatTraceLine(const char* msg, std::initializer_list<const CFuncPI*> args);

/// Builds the trace line from the null-terminated list of CFuncPI pointers after `msg` and
/// logs it with dp_log(level, "%s", line). Nothing is built when that level is not written.
void Write(int level, const char* msg, const CFuncPI* first, ...);

/// Function trace: entry line "<name> -- begin: " with up to ten arguments, exit line
/// "<name> -- end!" at the same level when the object is destroyed.
class CLogFunc {
 public:
  CLogFunc(int level, const char* name, const CFuncPI* a1 = nullptr, const CFuncPI* a2 = nullptr,
           const CFuncPI* a3 = nullptr, const CFuncPI* a4 = nullptr, const CFuncPI* a5 = nullptr,
           const CFuncPI* a6 = nullptr, const CFuncPI* a7 = nullptr, const CFuncPI* a8 = nullptr,
           const CFuncPI* a9 = nullptr, const CFuncPI* a10 = nullptr);
  ~CLogFunc();
  CLogFunc(const CLogFunc&) = delete;
  CLogFunc& operator=(const CLogFunc&) = delete;

 private:
  int level_;
  std::string name_;
};
