// Token helpers with which every SDP parser cuts one line into words and numbers, the delimiter
// sets they take, and the ASCII case folding every name comparison of the library uses.
//
// The helpers stop at a carriage return, a line feed or a terminating zero, never write into
// the text they read and never allocate. Two families:
//  - the classic readers (sdp_getnextstrtok, sdp_getnextnumtok ...) copy at most 80 characters
//    of a word, the rest of a longer run being the start of the next word; the attribute kinds
//    whose own syntax keeps such cut words (fmtp, imageattr, rtcp-fb, floor control, crypto,
//    qos) use them;
//  - the field readers (sdp_getnextfieldtok, sdp_getnextfieldnum) read a word whole into the
//    record field it is meant for and refuse one that does not fit, with an error line, rather
//    than cut or wrap it.
// A number never wraps: a decimal token above 4294967295 is refused by every reader but the
// 64-bit one, which refuses one above 18446744073709551615.
#ifndef SIPSTACK_SDP_SDP_TOKEN_H
#define SIPSTACK_SDP_SDP_TOKEN_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sipstack/sdp/sdp.h"

// --- ASCII case folding: SDP names are ASCII, and a peer's bytes must compare the same under
// every process locale ---

constexpr char sdp_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The reference comparison, usable at compile time: true when the n characters at a and at b
// are equal, ignoring ASCII case. Stops at the first difference.
constexpr bool sdp_equal_nocase_ref(const char *a, const char *b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (sdp_lower(a[i]) != sdp_lower(b[i])) return false;
    }
    return true;
}
// Eight ASCII characters folded to lower case at once; bytes above 127 are left alone.
inline uint64_t sdp_lower8(uint64_t x) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    const uint64_t low7 = x & ~kHigh;
    const uint64_t from_a = low7 + kOnes * (0x80 - 'A');     // high bit set where low7 >= 'A'
    const uint64_t past_z = low7 + kOnes * (0x80 - 'Z' - 1);  // high bit set where low7 > 'Z'
    const uint64_t upper = from_a & ~past_z & ~x & kHigh;
    return x | (upper >> 2);
}
// Whether the words at a and b (of 4 or 8 bytes) hold the same characters, ignoring case.
template <typename Word>
inline bool sdp_words_equal_nocase(const char *a, const char *b) {
    Word wa, wb;
    memcpy(&wa, a, sizeof wa);
    memcpy(&wb, b, sizeof wb);
    return wa == wb || sdp_lower8(wa) == sdp_lower8(wb);
}
// The same answer as sdp_equal_nocase_ref, four or eight characters per step (overlapping at
// the end); reads all n characters of both.
inline bool sdp_equal_nocase(const char *a, const char *b, size_t n) {
    if (n >= 8) {
        for (size_t i = 0; i + 8 <= n; i += 8) {
            if (!sdp_words_equal_nocase<uint64_t>(a + i, b + i)) return false;
        }
        return sdp_words_equal_nocase<uint64_t>(a + n - 8, b + n - 8);
    }
    if (n >= 4) return sdp_words_equal_nocase<uint32_t>(a, b) && sdp_words_equal_nocase<uint32_t>(a + n - 4, b + n - 4);
    return sdp_equal_nocase_ref(a, b, n);
}
// True when the two terminated texts are equal, ignoring ASCII case.
bool sdp_streq_nocase(const char *a, const char *b);
// True when the terminated text starts with `prefix`, ignoring ASCII case.
bool sdp_prefix_nocase(const char *text, const char *prefix);

// --- delimiter sets ---

// A set of delimiter characters as a 256-entry table, so that a reader classifies each
// character with one look-up. The line ends (carriage return, line feed, zero) end every token
// whatever the set holds; the zero is never a delimiter.
class sdp_delims {
public:
    constexpr sdp_delims(const char *set) : cls_{} {
        cls_[0] = kEnds;
        cls_[static_cast<unsigned char>('\r')] |= kEnds;
        cls_[static_cast<unsigned char>('\n')] |= kEnds;
        for (; *set != '\0'; ++set) cls_[static_cast<unsigned char>(*set)] |= kDelim | kEnds;
    }
    // A member of the set (skipped before a token, ends a token).
    constexpr bool is_delim(char c) const { return (cls_[static_cast<unsigned char>(c)] & kDelim) != 0; }
    // A member of the set or a line end: the character that ends a token.
    constexpr bool ends_token(char c) const { return cls_[static_cast<unsigned char>(c)] != 0; }

private:
    static constexpr uint8_t kDelim = 1;
    static constexpr uint8_t kEnds = 2;
    uint8_t cls_[256];
};

// The sets the library's parsers cut their lines with.
inline constexpr sdp_delims SDP_DELIM_BLANK{" \t"};
inline constexpr sdp_delims SDP_DELIM_SLASH_BLANK{"/ \t"};
inline constexpr sdp_delims SDP_DELIM_COLON_BLANK{": \t"};
inline constexpr sdp_delims SDP_DELIM_EQUALS_BLANK{"= \t"};
inline constexpr sdp_delims SDP_DELIM_COMMA_BLANK{", \t"};
inline constexpr sdp_delims SDP_DELIM_SEMICOLON_BLANK{"; \t"};
inline constexpr sdp_delims SDP_DELIM_DASH_BLANK{"- \t"};
inline constexpr sdp_delims SDP_DELIM_COLON{":"};
inline constexpr sdp_delims SDP_DELIM_SLASH{"/"};
inline constexpr sdp_delims SDP_DELIM_NEWLINE{"\n"};

constexpr bool sdp_is_line_end(char c) { return c == '\0' || c == '\n' || c == '\r'; }
// The first line feed or zero in [p, end), or none: where a line of a text that need not be
// terminated ends. Reads nothing at or past end. The plain loop is the reference of the
// 16-bytes-at-a-time version.
const char *sdp_find_line_end(const char *p, const char *end);
const char *sdp_find_line_end_reference(const char *p, const char *end);
// Length of the line that starts at ptr (up to a carriage return, line feed or zero).
size_t sdp_line_length(const char *ptr);

// The next token at str: leading delimiters are skipped, *start is where the token begins and
// the result where it ends (a delimiter or a line end; equal to *start when there is none).
inline const char *sdp_token_span(const char *str, const sdp_delims &delim, const char **start) {
    while (delim.is_delim(*str)) ++str;
    *start = str;
    while (!delim.ends_token(*str)) ++str;
    return str;
}

// The n characters at text as a decimal number: false when one of them is not a digit, when
// there are none, or when the number is larger than `max` (never wrapped). *value holds the
// number on success.
bool sdp_decimal_fits(const char *text, size_t n, uint32_t max, uint32_t *value);

// --- the classic readers; *result is SDP_SUCCESS or SDP_FAILURE unless said otherwise ---

// First position of the text whose character is in the set, or its terminating zero.
const char *sdp_findchar(const char *ptr, const sdp_delims &set);
// The next token copied (at most min(tokenstr_len - 1, 80) characters) and terminated; the
// position just past the characters copied. No token: SDP_FAILURE, and the position of the line end.
const char *sdp_getnextstrtok(const char *str, char *tokenstr, unsigned tokenstr_len, const sdp_delims &delim,
                              sdp_result_code_e *result);
// As sdp_getnextstrtok, but an empty field between two delimiters is an empty token.
const char *sdp_getnextstrtok_noskip(const char *str, char *tokenstr, unsigned tokenstr_len, const sdp_delims &delim,
                                     sdp_result_code_e *result);
// The next token as an unsigned 32-bit decimal number; *str_end just past it (at str when there
// is none). A token with a non-digit: SDP_FAILURE with the value of the digits before it. A
// number above 4294967295: SDP_INVALID_PARAMETER and 0.
uint32_t sdp_getnextnumtok(const char *str, const char **str_end, const sdp_delims &delim, sdp_result_code_e *result);
// As sdp_getnextnumtok for a 64-bit number: SDP_INVALID_PARAMETER and 0 above 18446744073709551615.
uint64_t sdp_getnextnumtok64(const char *str, const char **str_end, const sdp_delims &delim, sdp_result_code_e *result);
// As sdp_getnextnumtok; a token that begins with "-" stands for "no value": *null_ind, 0, SDP_SUCCESS.
uint32_t sdp_getnextnumtok_or_null(const char *str, const char **str_end, const sdp_delims &delim, bool *null_ind,
                                   sdp_result_code_e *result);
// True when the next token is the choose character "$"; *str_end then lies past it and a
// following delimiter, otherwise at the token's start.
bool sdp_getchoosetok(const char *str, const char **str_end, const sdp_delims &delim, sdp_result_code_e *result);
// The token's first `digits` digits without its "." characters, padded with zeros (1.5 with 2
// digits gives 15); any other character: SDP_FAILURE.
uint32_t sdp_getnextfloattok(const char *str, const char **str_end, int digits, const sdp_delims &delim, sdp_result_code_e *result);
// True when the text is a number that fits 32 bits (characters after the number are ignored);
// logs a negative or too large number.
bool sdp_checkrange(sdp_description_t *sdp_p, const char *num, uint32_t *u_val);

// --- the field readers ---

// The next token copied whole into a field of `size` bytes (at most 80 characters). A longer
// token is refused, never cut: an error line names `what` and the token's length, *result is
// SDP_INVALID_PARAMETER, the field is left empty and the position returned lies past the whole
// token. No token: SDP_FAILURE, as sdp_getnextstrtok.
const char *sdp_getnextfieldtok(sdp_description_t *sdp_p, const char *what, const char *str, char *field, size_t size,
                                const sdp_delims &delim, sdp_result_code_e *result);
// The next token as a number for a field that holds at most `max`. A larger number is refused,
// never wrapped: an error line names `what`, *result is SDP_INVALID_PARAMETER and the value 0.
// Otherwise as sdp_getnextnumtok.
uint32_t sdp_getnextfieldnum(sdp_description_t *sdp_p, const char *what, const char *str, const char **str_end,
                             const sdp_delims &delim, uint32_t max, sdp_result_code_e *result);
// As sdp_getnextfieldnum; a token that begins with "-" stands for "no value" (see
// sdp_getnextnumtok_or_null).
uint32_t sdp_getnextfieldnum_or_null(sdp_description_t *sdp_p, const char *what, const char *str, const char **str_end,
                                     const sdp_delims &delim, uint32_t max, bool *null_ind, sdp_result_code_e *result);
// Logs the refusal of a token of n characters at text for the field `what` that holds at most
// `max` (a number) or `max` characters (a text).
void sdp_log_refused_number(sdp_description_t *sdp_p, const char *what, const char *text, size_t n, uint32_t max);
void sdp_log_refused_text(sdp_description_t *sdp_p, const char *what, size_t n, size_t max);

#endif
