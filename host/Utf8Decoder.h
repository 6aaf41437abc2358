#pragma once
// A strict UTF-8 decoder (RFC 3629): no overlong forms, no surrogates, nothing above
// U+10FFFF. It stands in for a converter's "discard invalid input" mode.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rivez {

class Utf8Decoder {
 public:
  explicit Utf8Decoder(std::string_view text) : text_(text) {}

  enum Result { kCodePoint, kInvalid, kEnd };

  /// Decodes the next code point into cp. kInvalid consumes exactly one byte (the decoder
  /// resynchronises on the next byte); kEnd when the text is used up.
  Result next(char32_t& cp);

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace rivez
