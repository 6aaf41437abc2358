// Token helpers with which every SDP parser cuts one line into words and numbers. They stop at
// a carriage return, a line feed or a terminating zero, copy at most 80 characters of a token
// and never write into the text they read.
#include <cstring>

#include "sipstack/sdp/sdp_private.h"

bool sdp_is_line_end(char c) { return c == '\0' || c == '\n' || c == '\r'; }

size_t sdp_line_length(const char *ptr) {
    size_t n = 0;
    while (!sdp_is_line_end(ptr[n])) ++n;
    return n;
}

static bool sdp_is_delim(char c, const char *delim) { return c != '\0' && strchr(delim, c) != nullptr; }

const char *sdp_findchar(const char *ptr, const char *char_p) {
    while (*ptr != '\0' && strchr(char_p, *ptr) == nullptr) ++ptr;
    return ptr;
}

const char *sdp_getnextstrtok(const char *str, char *tokenstr, unsigned tokenstr_len, const char *delim,
                              sdp_result_code_e *result) {
    if (str == nullptr || tokenstr == nullptr || tokenstr_len == 0) {
        *result = SDP_FAILURE;
        return str;
    }
    *tokenstr = '\0';
    while (sdp_is_delim(*str, delim)) ++str;
    if (sdp_is_line_end(*str)) {
        *result = SDP_FAILURE;
        return str;
    }
    unsigned max = tokenstr_len - 1 < SDP_MAX_STRING_LEN ? tokenstr_len - 1 : SDP_MAX_STRING_LEN;
    unsigned n = 0;
    while (n < max && !sdp_is_line_end(*str) && !sdp_is_delim(*str, delim)) tokenstr[n++] = *str++;
    tokenstr[n] = '\0';
    *result = SDP_SUCCESS;
    return str;
}

const char *sdp_getnextstrtok_noskip(const char *str, char *tokenstr, unsigned tokenstr_len, const char *delim,
                                     sdp_result_code_e *result) {
    if (str == nullptr || tokenstr == nullptr || tokenstr_len == 0) {
        *result = SDP_FAILURE;
        return str;
    }
    *tokenstr = '\0';
    if (sdp_is_delim(*str, delim)) {
        ++str;
        if (sdp_is_delim(*str, delim)) {
            *result = SDP_SUCCESS;
            return str;
        }
    }
    return sdp_getnextstrtok(str, tokenstr, tokenstr_len, delim, result);
}

uint32_t sdp_getnextnumtok(const char *str, const char **str_end, const char *delim, sdp_result_code_e *result) {
    char tmp[SDP_MAX_STRING_LEN + 1];
    const char *end = sdp_getnextstrtok(str, tmp, sizeof tmp, delim, result);
    if (*result != SDP_SUCCESS) {
        if (str_end) *str_end = str;
        return 0;
    }
    if (str_end) *str_end = end;
    uint32_t value = 0;
    for (const char *p = tmp; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') {
            *result = SDP_FAILURE;
            return value;
        }
        value = value * 10u + (uint32_t)(*p - '0');
    }
    return value;
}

uint32_t sdp_getnextnumtok_or_null(const char *str, const char **str_end, const char *delim, bool *null_ind,
                                   sdp_result_code_e *result) {
    *null_ind = false;
    const char *p = str;
    while (p != nullptr && sdp_is_delim(*p, delim)) ++p;
    if (p != nullptr && *p == '-') {
        char tmp[SDP_MAX_STRING_LEN + 1];
        const char *end = sdp_getnextstrtok(p, tmp, sizeof tmp, delim, result);
        if (str_end) *str_end = end;
        *null_ind = true;
        *result = SDP_SUCCESS;
        return 0;
    }
    return sdp_getnextnumtok(str, str_end, delim, result);
}

bool sdp_getchoosetok(const char *str, const char **str_end, const char *delim, sdp_result_code_e *result) {
    if (str == nullptr) {
        *result = SDP_FAILURE;
        return false;
    }
    while (sdp_is_delim(*str, delim)) ++str;
    if (sdp_is_line_end(*str)) {
        *result = SDP_FAILURE;
        if (str_end) *str_end = str;
        return false;
    }
    *result = SDP_SUCCESS;
    if (str[0] == '$' && (sdp_is_line_end(str[1]) || sdp_is_delim(str[1], delim))) {
        ++str;
        if (sdp_is_delim(*str, delim)) ++str;
        if (str_end) *str_end = str;
        return true;
    }
    if (str_end) *str_end = str;
    return false;
}

uint32_t sdp_getnextfloattok(const char *str, const char **str_end, int digits, const char *delim,
                             sdp_result_code_e *result) {
    char tmp[SDP_MAX_STRING_LEN + 1];
    const char *end = sdp_getnextstrtok(str, tmp, sizeof tmp, delim, result);
    if (str_end) *str_end = (*result == SDP_SUCCESS) ? end : str;
    if (*result != SDP_SUCCESS) return 0;
    uint32_t value = 0;
    int got = 0;
    for (const char *p = tmp; *p != '\0' && got < digits; ++p) {
        if (*p == '.') continue;
        if (*p < '0' || *p > '9') {
            *result = SDP_FAILURE;
            return value;
        }
        value = value * 10u + (uint32_t)(*p - '0');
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
    uint64_t v = 0;
    const char *p = num;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10u + (uint64_t)(*p - '0');
        if (v > 0xFFFFFFFFull) {
            SDP_ERROR(sdp_p, "%s ERROR: Parameter value: %s is greater than 4294967295", sdp_p->debug_str, num);
            return false;
        }
    }
    if (p == num) return false;
    *u_val = (uint32_t)v;
    return true;
}
