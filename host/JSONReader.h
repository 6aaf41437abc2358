#pragma once
// Inbound JSON text into a tree, with Boost's property-tree reader. The reader's own error text
// ("<unspecified file>(1): expected 'true'") tells a person little, so a failure says where the
// text stopped being JSON instead: the character (counted in code points from 1), the line and
// column when the text has several lines, and what was there.
//
// Texts are UTF-8 (the caller replaces ill-formed bytes first). Stateless; any thread.

#include <stdexcept>
#include <string>

#include "host/ContentTree.h"

namespace rivez {

class JSONReader {
 public:
  /// Where a text stops being JSON, in words: "at character 7 of 12 (unexpected 't')", "at the
  /// end, after character 12 (the JSON is not complete)", "at the start (the text is empty)". Characters other than
  /// printable ASCII are named by code point (U+000A), so the words never carry a raw byte.
  class Error : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  /// Reads `text` into `tree`; throws Error when the text is not JSON (`tree` then holds
  /// nothing useful).
  static void read(const std::string& text, ContentTree& tree);
};

}  // namespace rivez
