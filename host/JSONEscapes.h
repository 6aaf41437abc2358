#pragma once
// Inbound JSON text before it is parsed. The JSON reader refuses a whole message for one
// character it cannot read, and such a message could not even be answered, though the page's
// other texts are still good. So two kinds of bad character are read as U+FFFD instead, and
// the reply echoes that:
//   - a \u escape of a lone surrogate (a high one without its low partner, or a low one on
//     its own);
//   - bytes that are not UTF-8: each maximal part of an ill-formed sequence becomes one
//     U+FFFD (the Unicode Standard's recommended practice, as browsers decode), so a sequence
//     cut short reads as one character and a stray byte as one. A surrogate encoded on its
//     own is left for the writer, which joins a pair and replaces a lone one.

#include <string>

namespace rivez {

class JSONEscapes {
 public:
  /// The text with every \uD800..\uDFFF escape that is not part of a high-low pair replaced by
  /// \uFFFD. Everything else, other escapes and an escaped backslash before "u" included, is
  /// copied unchanged.
  static std::string replaceLoneSurrogates(const std::string& json);

  /// The text with every ill-formed UTF-8 part replaced by U+FFFD (EF BF BD); valid text is
  /// returned unchanged.
  static std::string replaceInvalidUtf8(const std::string& text);
};

}  // namespace rivez
