#pragma once
// Typed values and non-ASCII text in outbound JSON.
//
// The content tree holds only texts, and the writer quotes every leaf. A task stores a marker
// text where it wants a bare true, false, number, [] or {}; postprocessJSON then resolves the
// markers in the written text. Non-ASCII text needs no marker: the writer escapes every code
// point of UTF-8 text itself (JSONWriter), so a text the page sent comes back unchanged.
//
// Resolution never lets data become structure: a marker turns into a literal only when it is
// the whole of a string value, and an integer marker only when its digits form a valid
// number. Anything else - markers inside longer texts, in keys, or malformed - stays text.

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

  static std::string getBool(bool value);
  static std::string getInt(int value);
  static std::string getEmptyArray();
  static std::string getEmptyObject();

  /// The written JSON text with the markers resolved (see above).
  static std::string postprocessJSON(const std::string& json);

  /// User-visible text prepared for the writer: the text up to its first NUL, with bytes
  /// that are not UTF-8 dropped. The writer then shows each character from U+0080 as the \u
  /// escape of its UTF-16 code unit or units; a backslash-u in the text stays literal.
  static std::string escapeUnicode(const std::string& utf8);
};

}  // namespace rivez
