/*
 * Converts text between the three UTF forms with one shared loop, convert, which takes a reader
 * that decodes one sequence to a code point and a writer that encodes it in the target form. The
 * strict and lenient rules sit in the readers, so the writers check only for room. The loop works
 * on private cursors and stores them back once at its end, whatever the result, so a caller can
 * resume at the sequence that stopped it. isLegalUTF8Sequence skips the loop and tests a single
 * sequence with the same UTF-8 decoder.
 */
#include "cti/phonelog/ConvertUTF.h"

namespace {

constexpr UTF32 kReplacement = 0xFFFD;
constexpr UTF32 kMaxCodePoint = 0x10FFFF;
constexpr UTF32 kHighFirst = 0xD800, kHighLast = 0xDBFF, kLowFirst = 0xDC00, kLowLast = 0xDFFF;

// One range test is enough because the low half starts at DC00, right after the high half ends at
// DBFF.
constexpr bool isSurrogate(UTF32 v) { return v >= kHighFirst && v <= kLowLast; }
constexpr bool isHigh(UTF32 v) { return v >= kHighFirst && v <= kHighLast; }
constexpr bool isLow(UTF32 v) { return v >= kLowFirst && v <= kLowLast; }

// One decoded source sequence.
struct Decoded {
  ConversionResult status = conversionOK;  // sourceExhausted or sourceIllegal stop the loop
  UTF32 value = 0;
  // Meaningful only when status is conversionOK; the loop leaves before using it otherwise.
  int units = 0;            // source units the sequence takes
  bool outOfRange = false;  // replaced a value above U+10FFFF; the loop goes on
};

bool continuation(UTF8 b) { return (b & 0xC0) == 0x80; }

// The UTF-8 sequence at s: lead byte, then continuation bytes, shortest form, at most
// U+10FFFF. An encoded surrogate passes; the caller applies the surrogate rule.
Decoded readUtf8Sequence(const UTF8* s, const UTF8* end) {
  Decoded d;
  // Needs s < end, since the lead byte is read before any length check; both the loop and
  // isLegalUTF8Sequence make sure of it.
  const UTF8 lead = *s;
  int length;
  UTF32 value;
  UTF8 secondMin = 0x80, secondMax = 0xBF;
  if (lead < 0x80) {
    d.value = lead;
    d.units = 1;
    return d;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // Leads C0 and C1 are left out because they could only encode values below 0x80, which have a
    // one-byte form.
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    // E0 9F BF would be 0x7FF, which fits in two bytes; E0 A0 80 is 0x800, the first value that
    // needs three.
    if (lead == 0xE0) secondMin = 0xA0;  // below: an overlong form
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) secondMin = 0x90;  // below: overlong
    // F4 8F BF BF is exactly 0x10FFFF, and F4 90 80 80 would already be 0x110000.
    if (lead == 0xF4) secondMax = 0x8F;  // above: beyond U+10FFFF
  } else {
    d.status = sourceIllegal;  // a stray continuation byte, an overlong lead, or F5..FF
    return d;
  }
  // Must come before the loop below, which reads up to s[length - 1].
  if (end - s < length) {
    d.status = sourceExhausted;
    return d;
  }
  for (int i = 1; i < length; ++i) {
    const UTF8 b = s[i];
    if (!continuation(b) || (i == 1 && (b < secondMin || b > secondMax))) {
      d.status = sourceIllegal;
      return d;
    }
    // Each byte adds six bits: E2 82 AC starts with 0x2, becomes 0x82, then 0x20AC.
    value = (value << 6) | (b & 0x3F);
  }
  d.value = value;
  d.units = length;
  return d;
}

Decoded readUtf8(const UTF8* s, const UTF8* end, ConversionFlags flags) {
  Decoded d = readUtf8Sequence(s, end);
  // ED A0 80 decodes to 0xD800. When lenient, units stays 3, so the whole sequence yields one
  // U+FFFD rather than one for each byte.
  if (d.status == conversionOK && isSurrogate(d.value)) {
    if (flags == strictConversion)
      d.status = sourceIllegal;
    else
      d.value = kReplacement;
  }
  return d;
}

Decoded readUtf16(const UTF16* s, const UTF16* end, ConversionFlags flags) {
  Decoded d;
  const UTF32 first = *s;
  d.value = first;
  d.units = 1;
  if (isHigh(first)) {
    // Reported in lenient mode too, because the low half may still follow: a caller converting in
    // pieces can put this unit in front of the next piece.
    if (end - s < 2) {
      d.status = sourceExhausted;
    } else if (isLow(s[1])) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      d.value = 0x10000 + ((first - kHighFirst) << 10) + (s[1] - kLowFirst);
      d.units = 2;
    } else if (flags == strictConversion) {
      d.status = sourceIllegal;
    }
  } else if (isLow(first) && flags == strictConversion) {
    d.status = sourceIllegal;
  }
  return d;
}

// `surrogateKept`: a lenient surrogate value keeps its value (for its three-byte UTF-8 form)
// instead of becoming U+FFFD.
Decoded readUtf32(const UTF32* s, ConversionFlags flags, bool surrogateKept) {
  Decoded d;
  d.value = *s;
  d.units = 1;
  // This repair ignores the flags, so even a strict conversion carries on past such a value.
  if (d.value > kMaxCodePoint) {
    d.value = kReplacement;
    d.outOfRange = true;
  } else if (isSurrogate(d.value)) {
    if (flags == strictConversion)
      d.status = sourceIllegal;
    else if (!surrogateKept)
      d.value = kReplacement;
  }
  return d;
}

// Writers: false, with nothing written, when the target has no room for the whole sequence.
bool writeUtf8(UTF32 v, UTF8*& t, UTF8* end) {
  const int length = v < 0x80 ? 1 : v < 0x800 ? 2 : v < 0x10000 ? 3 : 4;
  // Room for the whole sequence is tested first, so a full target never ends in a partial
  // character.
  if (end - t < length) return false;
  switch (length) {
    case 1:
      *t++ = static_cast<UTF8>(v);
      break;
    case 2:
      *t++ = static_cast<UTF8>(0xC0 | (v >> 6));
      *t++ = static_cast<UTF8>(0x80 | (v & 0x3F));
      break;
    case 3:
      *t++ = static_cast<UTF8>(0xE0 | (v >> 12));
      *t++ = static_cast<UTF8>(0x80 | ((v >> 6) & 0x3F));
      *t++ = static_cast<UTF8>(0x80 | (v & 0x3F));
      break;
    default:
      *t++ = static_cast<UTF8>(0xF0 | (v >> 18));
      *t++ = static_cast<UTF8>(0x80 | ((v >> 12) & 0x3F));
      *t++ = static_cast<UTF8>(0x80 | ((v >> 6) & 0x3F));
      *t++ = static_cast<UTF8>(0x80 | (v & 0x3F));
      break;
  }
  return true;
}

bool writeUtf16(UTF32 v, UTF16*& t, UTF16* end) {
  // Surrogate values do not arrive here, as both readers paired with this writer refuse or replace
  // them; a single unit is therefore a complete character.
  if (v < 0x10000) {
    if (end - t < 1) return false;
    *t++ = static_cast<UTF16>(v);
    return true;
  }
  if (end - t < 2) return false;
  // The subtraction leaves 20 bits, ten for each half: 0x1F600 becomes 0xF600, giving 0x3D and
  // 0x200, so D83D DE00.
  v -= 0x10000;
  *t++ = static_cast<UTF16>(kHighFirst + (v >> 10));
  *t++ = static_cast<UTF16>(kLowFirst + (v & 0x3FF));
  return true;
}

bool writeUtf32(UTF32 v, UTF32*& t, UTF32* end) {
  if (end - t < 1) return false;
  *t++ = v;
  return true;
}

// The common loop: decode one sequence, write it, move both cursors; stop at the first
// sequence that cannot be decoded or stored.
template <class In, class Out, class Read, class Put>
ConversionResult convert(const In** sourceStart, const In* sourceEnd, Out** targetStart,
                         Out* targetEnd, Read read, Put put) {
  const In* s = *sourceStart;
  Out* t = *targetStart;
  ConversionResult result = conversionOK;
  while (s < sourceEnd) {
    const Decoded d = read(s, sourceEnd);
    if (d.status != conversionOK) {
      result = d.status;
      break;
    }
    if (!put(d.value, t, targetEnd)) {
      result = targetExhausted;
      break;
    }
    // Set only after the replacement was stored. Nothing resets it to conversionOK, but a later
    // stop overwrites it with its own status.
    if (d.outOfRange) result = sourceIllegal;
    s += d.units;
  }
  *sourceStart = s;
  *targetStart = t;
  return result;
}

}  // namespace

extern "C" {

ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd,
                                    UTF16** targetStart, UTF16* targetEnd, ConversionFlags flags) {
  return convert(
      sourceStart, sourceEnd, targetStart, targetEnd,
      [flags](const UTF8* s, const UTF8* e) { return readUtf8(s, e, flags); }, writeUtf16);
}

ConversionResult ConvertUTF8toUTF32(const UTF8** sourceStart, const UTF8* sourceEnd,
                                    UTF32** targetStart, UTF32* targetEnd, ConversionFlags flags) {
  return convert(
      sourceStart, sourceEnd, targetStart, targetEnd,
      [flags](const UTF8* s, const UTF8* e) { return readUtf8(s, e, flags); }, writeUtf32);
}

ConversionResult ConvertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd,
                                    UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags) {
  return convert(
      sourceStart, sourceEnd, targetStart, targetEnd,
      [flags](const UTF16* s, const UTF16* e) { return readUtf16(s, e, flags); }, writeUtf8);
}

ConversionResult ConvertUTF16toUTF32(const UTF16** sourceStart, const UTF16* sourceEnd,
                                     UTF32** targetStart, UTF32* targetEnd, ConversionFlags flags) {
  return convert(
      sourceStart, sourceEnd, targetStart, targetEnd,
      [flags](const UTF16* s, const UTF16* e) { return readUtf16(s, e, flags); }, writeUtf32);
}

ConversionResult ConvertUTF32toUTF8(const UTF32** sourceStart, const UTF32* sourceEnd,
                                    UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags) {
  // The end pointer goes unused because one unit is a whole value and the loop has already checked
  // that it is there.
  return convert(
      sourceStart, sourceEnd, targetStart, targetEnd,
      [flags](const UTF32* s, const UTF32*) { return readUtf32(s, flags, true); }, writeUtf8);
}

ConversionResult ConvertUTF32toUTF16(const UTF32** sourceStart, const UTF32* sourceEnd,
                                     UTF16** targetStart, UTF16* targetEnd, ConversionFlags flags) {
  // Surrogates are not kept here: written as a bare UTF-16 unit, one could pair up with its
  // neighbour and read as a different character.
  return convert(
      sourceStart, sourceEnd, targetStart, targetEnd,
      [flags](const UTF32* s, const UTF32*) { return readUtf32(s, flags, false); }, writeUtf16);
}

bool isLegalUTF8Sequence(const UTF8* source, const UTF8* sourceEnd) {
  if (!source || source >= sourceEnd) return false;
  const Decoded d = readUtf8Sequence(source, sourceEnd);
  // The sequence decoder lets surrogates through, so they are excluded here: ED A0 80 decodes
  // without error yet gives false. Bytes after the first sequence are not looked at.
  return d.status == conversionOK && !isSurrogate(d.value);
}

}  // extern "C"
