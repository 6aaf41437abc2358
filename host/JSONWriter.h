#pragma once
// Writes a content tree as the outbound channel text: pretty-printed, 4 blanks per level,
// 7-bit ASCII. Every leaf is a quoted string (typed values come from JSONHack markers).
// This is the one place where text becomes JSON toward the page: every key and text of a
// reply or event, whether the host built it or echoes it from the page, is escaped here.
//
// Layout at depth d (the root is depth 0 and always an object):
//   leaf:   "text"
//   array:  "[" LF, per element indent(d+1) element ("," unless last) LF, indent(d) "]"
//   object: "{" LF, per member indent(d+1) "key": then " " before a leaf or LF indent(d+1)
//           before a node with members, the member ("," unless last) LF, indent(d) "}"
// followed by one LF after the root. A node whose members all have empty keys is an array.
//
// Escapes in keys and texts, read as UTF-8: '"' '\' '/' with a backslash; 0x08 0x0C 0x0A 0x0D
// as \b \f \n \r; other characters below 0x20 as \u00XX; every code point from U+0080 as
// \uXXXX (upper-case hex), those above U+FFFF as a surrogate pair, so the page reads back the
// code points it sent. A surrogate encoded on its own (three bytes, as UTF-16 text converted
// unit by unit carries it) is joined with its partner when they form a pair; a lone one and
// every byte that is not UTF-8 become U+FFFD.

#include <stdexcept>
#include <string>

#include "host/ContentTree.h"

namespace rivez {

class JSONWriter {
 public:
  /// Thrown for a node that has both a text and members, which JSON cannot express.
  class Error : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  static std::string write(const ContentTree& root);
  static std::string escape(const std::string& text);
};

}  // namespace rivez
