#pragma once
// The JSON reader recurses once per nesting level, so a text of a few hundred thousand
// brackets would exhaust the stack of the thread that parses it. Texts are checked with this
// scan first; no channel message needs more than a handful of levels.

#include <string_view>

namespace rivez {

class JSONDepth {
 public:
  static constexpr int kMaxDepth = 512;

  /// True when no object or array in the text is nested deeper than maxDepth (brackets inside
  /// strings do not count). Malformed text is left to the reader to refuse.
  static bool within(std::string_view text, int maxDepth = kMaxDepth);
};

}  // namespace rivez
