#pragma once
// Typed values and non-ASCII text in outbound JSON.
//
// The content tree holds only texts, and the writer quotes every leaf. A task stores a marker
// text where it wants a bare true, false, number, [] or {}, and passes user-visible text
// through escapeUnicode; postprocessJSON then resolves the markers in the written text.
//
// Resolution never lets data become structure: a marker turns into a literal only when it is
// the whole of a string value, an integer marker only when its digits form a valid number,
// and the Unicode-escape marker only when four hexadecimal digits follow it inside a string.
// Anything else - markers inside longer texts, in keys, or malformed - stays ordinary text.

#include <string>

namespace rivez {

class JSONHack {
 public:
  static const std::string _sFALSE;
  static const std::string _sTRUE;
  static const std::string _sINTPREFIX;
  static const std::string _sINTSUFFIX;
  static const std::string _sEMPTYARRAY;
  static const std::string _sEMPTYOBJECT;
  static const std::string _sUNICODEESCAPE;
  static const std::string _sTEMPESCAPE;

  static std::string getBool(bool value);
  static std::string getInt(int value);
  static std::string getEmptyArray();
  static std::string getEmptyObject();

  /// The written JSON text with the markers resolved (see above).
  static std::string postprocessJSON(const std::string& json);

  /// UTF-8 text prepared for the writer: ASCII unchanged, U+0080..U+00FF as single bytes
  /// (written as \u00XX), everything above as the Unicode-escape marker and four hex digits
  /// per UTF-16 unit; a backslash-u already in the text stays a literal backslash-u.
  static std::string escapeUnicode(const std::string& utf8);
};

}  // namespace rivez
