#pragma once
// Inbound JSON text before it is parsed: a \u escape of a lone surrogate (a high one without
// its low partner, or a low one on its own) is not a character, and the JSON reader refuses
// the whole message for it. The page's other texts are still good, so such an escape is read
// as U+FFFD instead, and the reply echoes that.

#include <string>

namespace rivez {

class JSONEscapes {
 public:
  /// The text with every \uD800..\uDFFF escape that is not part of a high-low pair replaced by
  /// \uFFFD. Everything else, other escapes and an escaped backslash before "u" included, is
  /// copied unchanged.
  static std::string replaceLoneSurrogates(const std::string& json);
};

}  // namespace rivez
