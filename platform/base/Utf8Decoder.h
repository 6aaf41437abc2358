#pragma once
// A strict UTF-8 decoder (RFC 3629): no overlong forms, no surrogates, nothing above
// U+10FFFF. It stands in for a converter's "discard invalid input" mode, and it is the one
// decoder behind every UTF-8 check of the program (JSON toward the page, the log file).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nuv {

class Utf8Decoder {
 public:
  explicit Utf8Decoder(std::string_view text) : text_(text) {}

  enum Result { kCodePoint, kInvalid, kEnd };

  /// Decodes the next code point into cp. kInvalid consumes exactly one byte (the decoder
  /// resynchronises on the next byte); kEnd when the text is used up.
  Result next(char32_t& cp);

  /// As next, but a three-byte form of a surrogate (U+D800..U+DFFF) is decoded as that code
  /// unit instead of being refused. Text converted from UTF-16 one unit at a time carries such
  /// forms; the caller decides what a pair or a lone surrogate becomes.
  Result nextAllowingSurrogates(char32_t& cp);

  /// Offset of the next byte to decode; after kInvalid, the refused byte is at offset() - 1.
  size_t offset() const { return pos_; }

 private:
  Result decode(char32_t& cp, bool allowSurrogates);

  std::string_view text_;
  size_t pos_ = 0;
};

/// True when the whole text is strict UTF-8.
bool isValidUtf8(std::string_view text);

}  // namespace nuv
