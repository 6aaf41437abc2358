/*
 * Decodes one code point per call, moving pos_ past the whole sequence on success and past one
 * byte on refusal. Both public variants share decode, which writes cp only on success, and
 * isValidUtf8 stops at the first refusal.
 */
#include "platform/base/Utf8Decoder.h"

namespace nuv {

Utf8Decoder::Result Utf8Decoder::next(char32_t& cp) { return decode(cp, false); }

Utf8Decoder::Result Utf8Decoder::nextAllowingSurrogates(char32_t& cp) { return decode(cp, true); }

Utf8Decoder::Result Utf8Decoder::decode(char32_t& cp, bool allowSurrogates) {
  if (pos_ >= text_.size()) return kEnd;
  const auto byteAt = [this](size_t i) { return static_cast<unsigned char>(text_[i]); };
  const unsigned char lead = byteAt(pos_);
  if (lead < 0x80) {
    cp = lead;
    ++pos_;
    return kCodePoint;
  }
  size_t length;
  char32_t value;
  char32_t lowest;
  // C0 and C1 could only begin overlong forms, so they fall through to the refusal along with
  // stray continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, lowest = 0x10000;
  } else {
    ++pos_;
    return kInvalid;
  }
  if (text_.size() - pos_ < length) {
    ++pos_;
    return kInvalid;
  }
  for (size_t i = 1; i < length; ++i) {
    const unsigned char b = byteAt(pos_ + i);
    if ((b & 0xC0) != 0x80) {
      ++pos_;
      return kInvalid;
    }
    // Each byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    value = (value << 6) | (b & 0x3F);
  }
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  // E0 80 80 decodes to 0, below the three-byte minimum 0x800, and is refused as overlong.
  if (value < lowest || value > 0x10FFFF || (surrogate && !allowSurrogates)) {
    ++pos_;
    return kInvalid;
  }
  pos_ += length;
  cp = value;
  return kCodePoint;
}

bool isValidUtf8(std::string_view text) {
  Utf8Decoder decoder(text);
  char32_t cp;
  for (;;) {
    switch (decoder.next(cp)) {
      case Utf8Decoder::kEnd:
        return true;
      case Utf8Decoder::kInvalid:
        return false;
      case Utf8Decoder::kCodePoint:
        break;
    }
  }
}

}  // namespace nuv
