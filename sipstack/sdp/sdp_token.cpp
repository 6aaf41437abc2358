// Token helpers with which every SDP parser cuts one line into words and numbers. They stop at
// a carriage return, a line feed or a terminating zero, classify characters through the
// delimiter set's table and never write into the text they read.
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sipstack/sdp/sdp_private.h"

// Reads tokens from SDP text in layers. The plain readers skip leading delimiters, take the run up
// to the next delimiter or line end, and hand back the position after it, so calls chain along a
// line. The integer readers share one 64-bit digit loop, whose answer is narrowed to 32 bits and
// then to a field's own maximum. Oversized text is cut by the plain reader but refused and logged
// by the field reader. Callers must check the result code before using a value, since a failed
// read can still return digits.
bool sdp_streq_nocase(const char *a, const char *b) {
    const size_t n = strlen(a);
    return strlen(b) == n && sdp_equal_nocase(a, b, n);
}

bool sdp_prefix_nocase(const char *text, const char *prefix) {
    // A text shorter than the prefix fails at its own terminator, so nothing is read beyond it. An
    // empty prefix matches any text.
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (sdp_lower(*text) != sdp_lower(*prefix)) return false;
    }
    return true;
}

// Counts up to the first CR or LF, or the whole string when it has neither.
size_t sdp_line_length(const char *ptr) { return strcspn(ptr, "\r\n"); }

const char *sdp_find_line_end_reference(const char *p, const char *end) {
    for (; p < end; ++p) {
        if (*p == '\n' || *p == '\0') return p;
    }
    return nullptr;
}

// Finds the first line feed or zero byte before end, or null when there is none. The vector loop
// must give the same answer as the reference loop, which also finishes the last fewer than 16
// bytes.
const char *sdp_find_line_end(const char *p, const char *end) {
#if defined(__SSE2__)
    // Sixteen characters per step while a whole block lies before end; the rest one by one.
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, zero)));
        // Bit i of the mask stands for byte i of the block, so the lowest set bit is the earliest
        // hit.
        if (hits != 0) return p + __builtin_ctz(static_cast<unsigned>(hits));
    }
#endif
    return sdp_find_line_end_reference(p, end);
}

// Accepts digits only, with no sign or blank, and leaves *value alone on refusal. With max 255,
// "256" passes through 2 and 25 and is refused at 256.
bool sdp_decimal_fits(const char *text, size_t n, uint32_t max, uint32_t *value) {
    if (n == 0) return false;
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) {
        // A character below '0' wraps to a huge unsigned number, so the one test against 9 rejects
        // both sides.
        unsigned d = static_cast<unsigned char>(text[i]) - '0';
        if (d > 9) return false;
        v = v * 10 + d;
        // Testing after each digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit sum cannot overflow however long the text is.
        if (v > max) return false;
    }
    *value = static_cast<uint32_t>(v);
    return true;
}

// The digits of [p, end) as a number: *digits_end is the first non-digit (end when all are
// digits); *overflow when the digits make more than 64 bits. The value saturates.
static uint64_t sdp_read_digits(const char *p, const char *end, const char **digits_end, bool *overflow) {
    uint64_t v = 0;
    *overflow = false;
    for (; p < end; ++p) {
        unsigned d = static_cast<unsigned char>(*p) - '0';
        if (d > 9) break;
        // Tests before multiplying. At 1844674407370955161 a further 5 still fits, as it makes
        // exactly UINT64_MAX, while a 6 overflows. Once saturated, each further digit lands here
        // again, so the loop still runs to the end of the digits.
        if (v > (UINT64_MAX - d) / 10) {
            *overflow = true;
            v = UINT64_MAX;
        } else {
            v = v * 10 + d;
        }
    }
    *digits_end = p;
    return v;
}

const char *sdp_findchar(const char *ptr, const sdp_delims &set) {
    while (*ptr != '\0' && !set.is_delim(*ptr)) ++ptr;
    return ptr;
}

const char *sdp_getnextstrtok(const char *str, char *tokenstr, unsigned tokenstr_len, const sdp_delims &delim,
                              sdp_result_code_e *result) {
    if (str == nullptr || tokenstr == nullptr || tokenstr_len == 0) {
        *result = SDP_FAILURE;
        return str;
    }
    *tokenstr = '\0';
    const char *start;
    const char *end = sdp_token_span(str, delim, &start);
    if (end == start) {
        *result = SDP_FAILURE;
        return start;
    }
    // A longer run is cut; what is left of it starts the next token.
    size_t max = tokenstr_len - 1 < SDP_MAX_STRING_LEN ? tokenstr_len - 1 : SDP_MAX_STRING_LEN;
    // With a 5-byte buffer "abcdefg" yields "abcd", and the returned pointer stands at "efg".
    size_t n = static_cast<size_t>(end - start);
    if (n > max) n = max;
    memcpy(tokenstr, start, n);
    tokenstr[n] = '\0';
    *result = SDP_SUCCESS;
    return start + n;
}

const char *sdp_getnextstrtok_noskip(const char *str, char *tokenstr, unsigned tokenstr_len, const sdp_delims &delim,
                                     sdp_result_code_e *result) {
    if (str == nullptr || tokenstr == nullptr || tokenstr_len == 0) {
        *result = SDP_FAILURE;
        return str;
    }
    *tokenstr = '\0';
    // Steps over one delimiter only, so an empty item between two is reported as an empty token
    // with success. For ",,b" with a comma delimiter, the first call returns the second comma and
    // the next call reads "b".
    if (delim.is_delim(*str)) {
        ++str;
        if (delim.is_delim(*str)) {
            *result = SDP_SUCCESS;
            return str;
        }
    }
    return sdp_getnextstrtok(str, tokenstr, tokenstr_len, delim, result);
}

// With no token, *str_end stays at str. Otherwise it moves past the whole token, even one with a
// bad character, so that a caller can go on after it.
uint64_t sdp_getnextnumtok64(const char *str, const char **str_end, const sdp_delims &delim, sdp_result_code_e *result) {
    const char *start;
    const char *end = sdp_token_span(str, delim, &start);
    if (end == start) {
        *result = SDP_FAILURE;
        if (str_end) *str_end = str;
        return 0;
    }
    if (str_end) *str_end = end;
    const char *digits_end;
    bool overflow;
    uint64_t value = sdp_read_digits(start, end, &digits_end, &overflow);
    // Checked before overflow: a token with a stray character is a failure however large its
    // digits are, and the digits read so far are returned.
    if (digits_end != end) {
        *result = SDP_FAILURE;
        return value;
    }
    if (overflow) {
        *result = SDP_INVALID_PARAMETER;
        return 0;
    }
    *result = SDP_SUCCESS;
    return value;
}

uint32_t sdp_getnextnumtok(const char *str, const char **str_end, const sdp_delims &delim, sdp_result_code_e *result) {
    const uint64_t value = sdp_getnextnumtok64(str, str_end, delim, result);
    // A 64-bit overflow arrives here as 0 with SDP_INVALID_PARAMETER already set, so it passes
    // through unchanged.
    if (value > UINT32_MAX) {
        if (*result == SDP_FAILURE) return UINT32_MAX;  // the digits before the non-digit, saturated
        *result = SDP_INVALID_PARAMETER;
        return 0;
    }
    return static_cast<uint32_t>(value);
}

uint32_t sdp_getnextnumtok_or_null(const char *str, const char **str_end, const sdp_delims &delim, bool *null_ind,
                                   sdp_result_code_e *result) {
    *null_ind = false;
    const char *p = str;
    while (p != nullptr && delim.is_delim(*p)) ++p;
    // Only the first character is tested, so any token that starts with '-' counts as null and is
    // consumed whole.
    if (p != nullptr && *p == '-') {
        const char *start;
        const char *end = sdp_token_span(p, delim, &start);
        if (str_end) *str_end = end;
        *null_ind = true;
        *result = SDP_SUCCESS;
        return 0;
    }
    return sdp_getnextnumtok(str, str_end, delim, result);
}

bool sdp_getchoosetok(const char *str, const char **str_end, const sdp_delims &delim, sdp_result_code_e *result) {
    if (str == nullptr) {
        *result = SDP_FAILURE;
        return false;
    }
    while (delim.is_delim(*str)) ++str;
    if (sdp_is_line_end(*str)) {
        *result = SDP_FAILURE;
        if (str_end) *str_end = str;
        return false;
    }
    *result = SDP_SUCCESS;
    // The '$' must stand alone: with a space delimiter, "$ 5" returns true and leaves *str_end at
    // "5", while "$5" returns false and leaves it at the '$'. Both set success, so the return
    // value alone tells them apart.
    if (str[0] == '$' && delim.ends_token(str[1])) {
        ++str;
        if (delim.is_delim(*str)) ++str;
        if (str_end) *str_end = str;
        return true;
    }
    if (str_end) *str_end = str;
    return false;
}

// Returns the number as an integer of exactly `digits` digits, the point ignored: "1.5" with
// digits 3 gives 150, and "123.456" with digits 4 gives 1234. Characters after the last wanted
// digit are not examined.
uint32_t sdp_getnextfloattok(const char *str, const char **str_end, int digits, const sdp_delims &delim,
                             sdp_result_code_e *result) {
    const char *start;
    const char *end = sdp_token_span(str, delim, &start);
    if (end == start) {
        *result = SDP_FAILURE;
        if (str_end) *str_end = str;
        return 0;
    }
    // Like every classic reader, the token is cut at 80 characters.
    if (end - start > SDP_MAX_STRING_LEN) end = start + SDP_MAX_STRING_LEN;
    if (str_end) *str_end = end;
    *result = SDP_SUCCESS;
    uint32_t value = 0;
    int got = 0;
    for (const char *p = start; p < end && got < digits; ++p) {
        if (*p == '.') continue;
        if (*p < '0' || *p > '9') {
            *result = SDP_FAILURE;
            return value;
        }
        value = value * 10u + static_cast<uint32_t>(*p - '0');
        ++got;
    }
    for (; got < digits; ++got) value *= 10u;
    return value;
}

bool sdp_checkrange(sdp_description_t *sdp_p, const char *num, uint32_t *u_val) {
    *u_val = 0;
    if (num == nullptr || *num == '\0') return false;
    if (*num == '-') {
        SDP_ERROR(sdp_p, "%s ERROR: Parameter value is a negative number: %s", sdp_p->debug_str, num);
        return false;
    }
    // The running value is tested at each digit, so 64 bits are enough for a number of any length.
    // Reading stops at the first non-digit, and at least one digit is required.
    uint64_t v = 0;
    const char *p = num;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10u + static_cast<uint64_t>(*p - '0');
        if (v > 0xFFFFFFFFull) {
            SDP_ERROR(sdp_p, "%s ERROR: Parameter value: %s is greater than 4294967295", sdp_p->debug_str, num);
            return false;
        }
    }
    if (p == num) return false;
    *u_val = static_cast<uint32_t>(v);
    return true;
}

// --- field readers ---

void sdp_log_refused_text(sdp_description_t *sdp_p, const char *what, size_t n, size_t max) {
    SDP_ERROR(sdp_p, "%s Error: %s of %zu characters is longer than the %zu its field holds, refused.", sdp_p->debug_str, what, n,
              max);
}

// The text need not be terminated after n characters, since the precision in the format bounds
// what is printed.
void sdp_log_refused_number(sdp_description_t *sdp_p, const char *what, const char *text, size_t n, uint32_t max) {
    // A number of ten thousand digits is shown by its start only.
    constexpr size_t kShown = 24;
    SDP_ERROR(sdp_p, "%s Error: %s %.*s%s is larger than %lu, the most its field holds, refused.", sdp_p->debug_str, what,
              static_cast<int>(n > kShown ? kShown : n), text, n > kShown ? "..." : "", static_cast<unsigned long>(max));
}

// Size must be at least 1, for the terminator. A token that is too long leaves the field empty,
// and the returned pointer is past the token, so the caller can report the error and still
// continue.
const char *sdp_getnextfieldtok(sdp_description_t *sdp_p, const char *what, const char *str, char *field, size_t size,
                                const sdp_delims &delim, sdp_result_code_e *result) {
    *field = '\0';
    const char *start;
    const char *end = sdp_token_span(str, delim, &start);
    if (end == start) {
        *result = SDP_FAILURE;
        return start;
    }
    size_t max = size - 1 < SDP_MAX_STRING_LEN ? size - 1 : SDP_MAX_STRING_LEN;
    size_t n = static_cast<size_t>(end - start);
    if (n > max) {
        sdp_log_refused_text(sdp_p, what, n, max);
        *result = SDP_INVALID_PARAMETER;
        return end;
    }
    memcpy(field, start, n);
    field[n] = '\0';
    *result = SDP_SUCCESS;
    return end;
}

uint32_t sdp_getnextfieldnum(sdp_description_t *sdp_p, const char *what, const char *str, const char **str_end,
                             const sdp_delims &delim, uint32_t max, sdp_result_code_e *result) {
    const char *after;
    uint32_t value = sdp_getnextnumtok(str, &after, delim, result);
    if (str_end) *str_end = after;
    // A missing or malformed number is returned without a log line; only a number that is too
    // large is logged here.
    if (*result == SDP_FAILURE) return value;
    if (*result == SDP_INVALID_PARAMETER || value > max) {
        const char *start;
        // The token is spanned again just to find where it starts, because str may still have
        // delimiters before it.
        sdp_token_span(str, delim, &start);
        sdp_log_refused_number(sdp_p, what, start, static_cast<size_t>(after - start), max);
        *result = SDP_INVALID_PARAMETER;
        return 0;
    }
    return value;
}

uint32_t sdp_getnextfieldnum_or_null(sdp_description_t *sdp_p, const char *what, const char *str, const char **str_end,
                                     const sdp_delims &delim, uint32_t max, bool *null_ind, sdp_result_code_e *result) {
    *null_ind = false;
    // Only peeks past the delimiters; both readers get the original str and skip them themselves.
    const char *p = str;
    while (delim.is_delim(*p)) ++p;
    if (*p == '-') return sdp_getnextnumtok_or_null(str, str_end, delim, null_ind, result);
    return sdp_getnextfieldnum(sdp_p, what, str, str_end, delim, max, result);
}
