#pragma once
// Text conversions of the host: numbers and booleans from text, UTF-8 to escaped ASCII, and
// UTF-8 to and from 32-bit wide text. Stateless; callable from any thread.

#include <string>

namespace rivez {

class StringUtil {
 public:
  /// Exactly "true" or "false"; anything else returns false and leaves out untouched.
  static bool stringToBool(const std::string& text, bool& out);
  /// The whole text as a decimal int; false (out untouched) otherwise.
  static bool stringToInt(const std::string& text, int& out);
  /// The whole text as an unsigned long; false (out untouched) otherwise.
  static bool stringToUnsignedLong(const std::string& text, unsigned long& out);
  static bool intToString(int value, std::string& out);

  /// UTF-8 text (up to its first NUL) as: ASCII unchanged, U+0080..U+00FF as the single byte
  /// of that value, everything above as "\uXXXX" per UTF-16 code unit (upper-case hex, a
  /// surrogate pair above U+FFFF). Invalid UTF-8 bytes are dropped. Not for texts of a
  /// channel message: the writer escapes UTF-8 itself (see JSONHack::escapeUnicode).
  static std::string utf8ToEscString(const std::string& text);

  /// The text up to its first NUL with every byte that is not part of valid UTF-8 dropped;
  /// the result is valid UTF-8.
  static std::string toValidUtf8(const std::string& text);

  /// UTF-8 to one wchar_t per code point; invalid UTF-8 gives the empty text.
  static std::wstring utf8ToWcs(const std::string& text);
  /// Code points to UTF-8; a value that is no Unicode scalar value gives the empty text.
  static std::string wcsToUtf8(const std::wstring& wide);

  /// Replaces every occurrence of what (non-empty) by with, scanning on after each insertion.
  static std::string replaceAll(const std::string& text, const std::string& what,
                                const std::string& with);
};

}  // namespace rivez
