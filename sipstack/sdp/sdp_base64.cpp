// Base64 (RFC 4648 alphabet, "=" padding) for SDES keys. The encoder starts a new line after
// every 76 characters; the decoder skips whitespace before the padding.
#include <cstring>

#include "sipstack/sdp/sdp_private.h"

namespace {
const char raw_to_base64_table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kLineLength = 76;
enum : signed char { B64_WS = -1, B64_PAD = -2, B64_BAD = -3 };

// base64_to_raw_table: class of every 7-bit character.
struct DecodeTable {
    signed char v[128];
    DecodeTable() {
        for (auto &c : v) c = B64_BAD;
        for (int i = 0; i < 64; ++i) v[(unsigned char)raw_to_base64_table[i]] = (signed char)i;
        v['\t'] = v['\n'] = v['\r'] = v[' '] = B64_WS;
        v['='] = B64_PAD;
    }
};
const DecodeTable base64_to_raw_table;

const char *const base64_result_table[BASE64_RESULT_MAX] = {
    "Base64 successful", "Base64 Buffer Overrun", "Base64 Bad Data", "Base64 Bad Padding", "Base64 Bad Block Size"};
}  // namespace

const char *BASE64_RESULT_TO_STRING(base64_result_t result) {
    if ((unsigned)result >= BASE64_RESULT_MAX) return "UNKNOWN Result Code";
    return base64_result_table[result];
}

int base64_est_encode_size_bytes(int raw_size) {
    if (raw_size <= 0) return 0;
    int chars = ((raw_size + 2) / 3) * 4;
    // One line feed before every further line of 76 characters.
    return chars + (chars - 1) / kLineLength;
}

int base64_est_decode_size_bytes(int base64_size) { return (base64_size * 3 + 3) / 4; }

base64_result_t base64_encode(const unsigned char *src, int src_bytes, unsigned char *dest, int *dest_bytes) {
    int room = *dest_bytes;
    *dest_bytes = 0;
    int out = 0, line = 0;
    for (int i = 0; i < src_bytes; i += 3) {
        int n = src_bytes - i < 3 ? src_bytes - i : 3;
        if (line == kLineLength) {
            if (room - out < 1) return BASE64_BUFFER_OVERRUN;
            dest[out++] = '\n';
            line = 0;
        }
        if (room - out < 4) return BASE64_BUFFER_OVERRUN;
        uint32_t v = (uint32_t)src[i] << 16;
        if (n > 1) v |= (uint32_t)src[i + 1] << 8;
        if (n > 2) v |= src[i + 2];
        dest[out++] = raw_to_base64_table[(v >> 18) & 0x3F];
        dest[out++] = raw_to_base64_table[(v >> 12) & 0x3F];
        dest[out++] = n > 1 ? raw_to_base64_table[(v >> 6) & 0x3F] : '=';
        dest[out++] = n > 2 ? raw_to_base64_table[v & 0x3F] : '=';
        line += 4;
    }
    *dest_bytes = out;
    return BASE64_SUCCESS;
}

// The decoder; `whole_groups` lets it take runs of plain four-character groups at once.
static base64_result_t base64_decode_impl(const unsigned char *src, int src_bytes, unsigned char *dest, int *dest_bytes,
                                          bool whole_groups) {
    int room = *dest_bytes;
    *dest_bytes = 0;
    int out = 0, pad = 0, phase = 0;
    uint32_t acc = 0;
    for (int i = 0; i < src_bytes; ++i) {
        // Whole groups of four plain characters with room for their three bytes go at once; a
        // group holding anything else (white space, padding, a bad character) is read one
        // character at a time below, with the same answers.
        while (whole_groups && phase == 0 && src_bytes - i >= 4 && room - out >= 3) {
            const signed char c0 = base64_to_raw_table.v[src[i] & 0x7F], c1 = base64_to_raw_table.v[src[i + 1] & 0x7F],
                              c2 = base64_to_raw_table.v[src[i + 2] & 0x7F], c3 = base64_to_raw_table.v[src[i + 3] & 0x7F];
            if (((src[i] | src[i + 1] | src[i + 2] | src[i + 3]) & 0x80) != 0 || (c0 | c1 | c2 | c3) < 0) break;
            const uint32_t group = (uint32_t)c0 << 18 | (uint32_t)c1 << 12 | (uint32_t)c2 << 6 | (uint32_t)c3;
            dest[out++] = (unsigned char)(group >> 16);
            dest[out++] = (unsigned char)(group >> 8);
            dest[out++] = (unsigned char)group;
            i += 4;
        }
        if (i >= src_bytes) break;
        unsigned char c = src[i];
        if (c >= 128) return BASE64_BAD_DATA;
        signed char cls = base64_to_raw_table.v[c];
        if (cls == B64_BAD) return BASE64_BAD_DATA;
        if (cls == B64_WS) continue;
        if (cls == B64_PAD) {
            if (i == src_bytes - 1) {
                pad = 1;
            } else if (i + 2 == src_bytes && src[i + 1] == '=') {
                pad = 2;
            } else {
                return BASE64_BAD_PADDING;
            }
            break;
        }
        acc = (acc << 6) | (uint32_t)cls;
        ++phase;
        if (phase == 1) {
            if (out >= room) return BASE64_BUFFER_OVERRUN;
            continue;
        }
        // Phases 2..4 each complete one byte.
        unsigned shift = (unsigned)(2 * (4 - phase));
        if (out >= room) return BASE64_BUFFER_OVERRUN;
        dest[out++] = (unsigned char)((acc >> shift) & 0xFF);
        if (phase == 4) {
            phase = 0;
            acc = 0;
        } else {
            acc &= (1u << shift) - 1;
            if (out >= room) {
                // The group can only end here: the leftover bits must be zero and padding follow.
                bool pad_next = false;
                for (int j = i + 1; j < src_bytes; ++j) {
                    if (base64_to_raw_table.v[src[j] & 0x7F] == B64_WS && src[j] < 128) continue;
                    pad_next = (src[j] == '=');
                    break;
                }
                if (acc != 0 || !pad_next) return BASE64_BUFFER_OVERRUN;
            }
        }
    }
    if ((out + pad) % 3 != 0) return BASE64_BAD_BLOCK_SIZE;
    *dest_bytes = out;
    return BASE64_SUCCESS;
}

base64_result_t base64_decode(const unsigned char *src, int src_bytes, unsigned char *dest, int *dest_bytes) {
    return base64_decode_impl(src, src_bytes, dest, dest_bytes, true);
}

base64_result_t base64_decode_reference(const unsigned char *src, int src_bytes, unsigned char *dest, int *dest_bytes) {
    return base64_decode_impl(src, src_bytes, dest, dest_bytes, false);
}
