#pragma once
// Writes a content tree as the outbound channel text: pretty-printed, 4 blanks per level,
// 7-bit ASCII. Every leaf is a quoted string (typed values come from JSONHack markers).
//
// Layout at depth d (the root is depth 0 and always an object):
//   leaf:   "text"
//   array:  "[" LF, per element indent(d+1) element ("," unless last) LF, indent(d) "]"
//   object: "{" LF, per member indent(d+1) "key": then " " before a leaf or LF indent(d+1)
//           before a node with members, the member ("," unless last) LF, indent(d) "}"
// followed by one LF after the root. A node whose members all have empty keys is an array.
//
// Escapes, byte by byte in keys and texts: '"' '\' '/' with a backslash; 0x08 0x0C 0x0A 0x0D
// as \b \f \n \r; other bytes below 0x20 and every byte from 0x80 as \u00XX (upper-case).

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
