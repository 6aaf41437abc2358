#pragma once
// Conversions between UTF-8, UTF-16 and UTF-32, where CTI messages carry 16-bit text.
//
// Each routine converts from *sourceStart up to sourceEnd into *targetStart up to targetEnd
// and returns a ConversionResult; on return both cursors point just past what was consumed
// and written. A routine stops at the first sequence it cannot take (source exhausted or
// illegal) or cannot store (target exhausted), with the source cursor at that sequence.
//
// Rules (the strict flag refuses what the lenient one repairs or passes through):
// - UTF-8 input must be in shortest form and at most U+10FFFF; a sequence cut short by the
//   end of the input is "source exhausted". An encoded surrogate (ED A0..ED BF) is illegal
//   when strict and becomes U+FFFD when lenient.
// - UTF-16 input: a high surrogate followed by a low one is one code point; a high surrogate
//   as the last unit is "source exhausted"; a lone surrogate is illegal when strict and
//   passes through unchanged when lenient (UTF-8 output then holds its three-byte form).
// - UTF-32 input: a value above U+10FFFF is replaced by U+FFFD and the conversion goes on,
//   returning sourceIllegal at the end; a surrogate value is illegal when strict, and when
//   lenient becomes U+FFFD in UTF-16 output and its three-byte form in UTF-8 output.
//
// Pure functions; any thread.

#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t UTF32;
typedef uint16_t UTF16;
typedef uint8_t UTF8;

typedef enum {
  conversionOK = 0,     // the whole source was converted
  sourceExhausted = 1,  // the source ends inside a sequence
  targetExhausted = 2,  // no room left in the target
  sourceIllegal = 3,    // a sequence or value that the rules refuse
} ConversionResult;

typedef enum {
  strictConversion = 0,
  lenientConversion = 1,
} ConversionFlags;

ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd,
                                    UTF16** targetStart, UTF16* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF8toUTF32(const UTF8** sourceStart, const UTF8* sourceEnd,
                                    UTF32** targetStart, UTF32* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd,
                                    UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF16toUTF32(const UTF16** sourceStart, const UTF16* sourceEnd,
                                     UTF32** targetStart, UTF32* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF32toUTF8(const UTF32** sourceStart, const UTF32* sourceEnd,
                                    UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF32toUTF16(const UTF32** sourceStart, const UTF32* sourceEnd,
                                     UTF16** targetStart, UTF16* targetEnd, ConversionFlags flags);

/// True when the UTF-8 sequence starting at `source` is complete before `sourceEnd` and well
/// formed: shortest form, at most U+10FFFF, not a surrogate (what strict conversion accepts).
bool isLegalUTF8Sequence(const UTF8* source, const UTF8* sourceEnd);

#ifdef __cplusplus
}
#endif
