// SDES crypto attributes: a=crypto (RFC 4568: tag suite inline:key||salt[|lifetime][|MKI:len]
// [session-params]) and the older a=X-crypto (suite inline:key||salt||, no tag). Keys travel as
// base64; this file moves them between text and record and never logs them.
#include <cstring>

#include "sipstack/sdp/sdp_private.h"

namespace {
// The byte counts are demands, not hints: the key parser accepts only key material of exactly
// key_size plus salt_size bytes.
struct crypto_suite_row {
    sdp_crypto_suite_e suite;
    const char *name;
    uint8_t key_size;
    uint8_t salt_size;
};
// suite_name and the suite setter index this table by the enumerator, while the parser searches it
// by name, so the rows must stay in the order of the enumerator values. Each AES or F8 row splits
// 30 bytes into a 16-byte key and a 14-byte salt.
const crypto_suite_row sdp_srtp_crypto_suite_array[SDP_SRTP_MAX_NUM_CRYPTO_SUITES] = {
    {SDP_SRTP_UNKNOWN_CRYPTO_SUITE, "UNKNOWN_CRYPTO_SUITE", 0, 0},
    {SDP_SRTP_AES_CM_128_HMAC_SHA1_32, "AES_CM_128_HMAC_SHA1_32", 16, 14},
    {SDP_SRTP_AES_CM_128_HMAC_SHA1_80, "AES_CM_128_HMAC_SHA1_80", 16, 14},
    {SDP_SRTP_F8_128_HMAC_SHA1_80, "F8_128_HMAC_SHA1_80", 16, 14},
};
const sdp_namearray_t sdp_srtp_context_session_param[2] = {SDP_NAME("UNKNOWN_SESSION_PARAM"), SDP_NAME("UNENCRYPTED_SRTCP")};
constexpr int kMaxDecodedKeySalt = 80;
constexpr int kMaxEncodedKeySalt = 60;

const char *suite_name(sdp_crypto_suite_e s) {
    // A suite set through the accessor may hold any value: never read outside the table.
    return (unsigned)s < SDP_SRTP_MAX_NUM_CRYPTO_SUITES ? sdp_srtp_crypto_suite_array[s].name : "UNKNOWN_CRYPTO_SUITE";
}
}  // namespace

// Finds the row by name, ignoring case, and copies suite, key size and salt size together so that
// the three agree. It has to run before the key text is parsed, because the decoded length is
// checked against these sizes. Without a match the record is left as it was.
bool sdp_parse_context_crypto_suite(const char *str, sdp_attr_t *attr_p, sdp_description_t *sdp_p) {
    const size_t n = strlen(str);
    for (const auto &row : sdp_srtp_crypto_suite_array) {
        // Equal lengths are required first, so a name that is merely the beginning of a row's
        // name, such as AES_CM_128_HMAC_SHA1_8, does not match.
        if (strlen(row.name) == n && sdp_equal_nocase(str, row.name, n)) {
            attr_p->attr.srtp_context.crypto_suite = row.suite;
            attr_p->attr.srtp_context.key_size = row.key_size;
            attr_p->attr.srtp_context.salt_size = row.salt_size;
            return true;
        }
    }
    SDP_ERROR(sdp_p, "%s No Matching crypto suite for SRTP Context(%s)-'X-crypto:v1' expected", sdp_p->debug_str, str);
    return false;
}

// Accepts a power of two or a plain decimal: 2^20 and 1048576 both pass, while 2^, 2^x and empty
// or null text fail. Only the form is judged; the number is not computed.
bool verify_sdescriptions_lifetime(const char *buf) {
    if (buf == nullptr || *buf == '\0') return false;
    if (buf[0] == '2' && buf[1] == '^') {
        if (buf[2] == '\0') return false;
        for (const char *p = buf + 2; *p; ++p) {
            if (*p < '0' || *p > '9') return false;
        }
        return true;
    }
    for (const char *p = buf; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
    }
    return true;
}

// Splits value:length at the first colon. For 1:4 it writes the text 1 to mkiVal and the number 4
// to mkiLen, and only after every check has passed. mkiVal needs room for four characters, three
// digits and the terminator.
bool verify_sdescriptions_mki(const char *buf, char *mkiVal, uint16_t *mkiLen) {
    const char *colon = strchr(buf, ':');
    if (colon == nullptr) return false;
    size_t vlen = (size_t)(colon - buf);
    const char *len_txt = colon + 1;
    size_t llen = strlen(len_txt);
    if (vlen < 1 || vlen > 3 || llen < 1 || llen > 3) return false;
    for (size_t i = 0; i < vlen; ++i) {
        if (buf[i] < '0' || buf[i] > '9') return false;
    }
    // At most three digits were let through, so the sum cannot pass 999 or overflow; 128 builds up
    // as 1, 12, 128.
    unsigned l = 0;
    for (size_t i = 0; i < llen; ++i) {
        if (len_txt[i] < '0' || len_txt[i] > '9') return false;
        l = l * 10 + (unsigned)(len_txt[i] - '0');
    }
    if (l < 1 || l > 128) return false;
    memcpy(mkiVal, buf, vlen);
    mkiVal[vlen] = '\0';
    *mkiLen = (uint16_t)l;
    return true;
}

// The two optional pieces may come in either order, and the colon alone tells them apart: 1:4 is
// read as an MKI, 2^20 as a lifetime. With store false the piece is still checked in full but the
// record is not touched. A repeated piece replaces the earlier one.
bool verify_sdescriptions_mki_or_lifetime(const char *buf, sdp_attr_t *attr_p, bool store) {
    sdp_srtp_crypto_context_t &c = attr_p->attr.srtp_context;
    if (strchr(buf, ':') != nullptr) {
        char mki[SDP_SRTP_MAX_MKI_SIZE_BYTES];
        uint16_t len = 0;
        if (!verify_sdescriptions_mki(buf, mki, &len)) return false;
        if (store) {
            memcpy(c.mki, mki, sizeof c.mki);
            c.mki_size = len;
        }
        return true;
    }
    if (!verify_sdescriptions_lifetime(buf)) return false;
    if (store) sstrncpy(c.lifetime, buf, sizeof c.lifetime);
    return true;
}

// Key text and decoded key material do not outlive their buffer, on any path out of it.
struct KeyWipe {
    // The guard only points at the buffer, so the buffer must be declared before it and live at
    // least as long.
    void *p;
    size_t n;
    // A plain memset on a buffer about to go out of scope may be dropped by the optimizer;
    // explicit_bzero is not.
    ~KeyWipe() { explicit_bzero(p, n); }
};

// One key parameter "inline:<base64 key||salt>[|lifetime][|MKI:len]", the n characters at
// param. The key is decoded where it stands; only the short lifetime and MKI pieces are copied.
static bool sdp_parse_one_key_param(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *param, size_t n, bool store,
                                    bool *counted) {
    // The suite sizes must already be in the record. counted tells the caller that this failure
    // still has to be added to the parameter count: it is set when the inline keyword or the key
    // is missing, and stays false for bad base64, a wrong size or a bad later piece.
    sdp_srtp_crypto_context_t &c = attr_p->attr.srtp_context;
    *counted = false;
    // The length test comes first so that the comparison cannot read past a parameter shorter than
    // the seven characters of the keyword.
    if (n < 7 || !sdp_equal_nocase(param, "inline:", 7)) {
        SDP_ERROR(sdp_p, "%s Could not find keyword inline", sdp_p->debug_str);
        *counted = true;
        return false;
    }
    const char *p = param + 7;
    const char *const end = param + n;
    bool first_piece = true;
    bool any = false;
    // Runs of bars are skipped, so empty pieces do not count: inline:KEY|| yields just KEY, and
    // inline:KEY|2^20|1:4 yields three pieces. The first non-empty piece is the key; what follows
    // must be a lifetime or an MKI.
    while (p < end) {
        while (p < end && *p == '|') ++p;
        if (p == end) break;
        const char *start = p;
        const char *bar = static_cast<const char *>(memchr(p, '|', (size_t)(end - p)));
        p = bar != nullptr ? bar : end;
        size_t len = (size_t)(p - start);
        if (len > SDP_MAX_STRING_LEN) len = SDP_MAX_STRING_LEN;
        any = true;
        if (first_piece) {
            first_piece = false;
            unsigned char decoded[kMaxDecodedKeySalt];
            // Runs whenever this block is left, so the error returns and the continue after a
            // stored key alike clear the decoded bytes.
            KeyWipe wipe_decoded{decoded, sizeof decoded};
            int out_len = kMaxDecodedKeySalt;
            base64_result_t r = base64_decode((const unsigned char *)start, (int)len, decoded, &out_len);
            if (r != BASE64_SUCCESS) {
                SDP_ERROR(sdp_p, "%s key-salt error decoding buffer: %s", sdp_p->debug_str, BASE64_RESULT_TO_STRING(r));
                return false;
            }
            // The decoded length must be exactly key plus salt, 16 + 14 = 30 for an AES or F8
            // suite, as the split below relies on it. The two field limits guard the copies into
            // c.key and c.salt.
            if (out_len >= kMaxDecodedKeySalt || out_len != c.key_size + c.salt_size || c.key_size > SDP_SRTP_MAX_KEY_SIZE_BYTES ||
                c.salt_size > SDP_SRTP_MAX_SALT_SIZE_BYTES) {
                SDP_ERROR(sdp_p, "%s key-salt size doesn't match: (%d, %d, %d)", sdp_p->debug_str, out_len, (int)c.key_size,
                          (int)c.salt_size);
                return false;
            }
            if (store) {
                // The salt follows the key with no separator: for sizes 16 and 14, bytes 0 to 15
                // are the key and 16 to 29 the salt.
                memcpy(c.key, decoded, c.key_size);
                memcpy(c.salt, decoded + c.key_size, c.salt_size);
                c.selection_flags |= SDP_SRTP_CRYPTO_SELECTION_FLAGS_KEY_SALT;
            }
            continue;
        }
        char piece[SDP_MAX_STRING_LEN + 1];
        memcpy(piece, start, len);
        piece[len] = '\0';
        if (!verify_sdescriptions_mki_or_lifetime(piece, attr_p, store)) return false;
    }
    if (!any) {
        SDP_ERROR(sdp_p, "%s Could not find sdescriptions key", sdp_p->debug_str);
        *counted = true;
        return false;
    }
    return true;
}

// The key parameters "key-param *(";" key-param)", the n characters at str.
static bool sdp_parse_key_params(const char *str, size_t n, sdp_attr_t *attr_p, sdp_description_t *sdp_p) {
    // Only the first parameter is stored. Later ones are checked by the same rules and then
    // dropped, but a bad one still fails the whole list, at a point where the first key is already
    // in the record.
    bool first = true;
    const char *p = str;
    const char *const end = str + n;
    while (p < end) {
        while (p < end && *p == ';') ++p;
        if (p == end) break;
        const char *start = p;
        const char *semicolon = static_cast<const char *>(memchr(p, ';', (size_t)(end - p)));
        p = semicolon != nullptr ? semicolon : end;
        bool counted = false;
        if (!sdp_parse_one_key_param(sdp_p, attr_p, start, (size_t)(p - start), first, &counted)) {
            if (counted) sdp_count_param(sdp_p);
            return false;
        }
        first = false;
    }
    return true;
}

// Entry for terminated text. It reads no suite itself, so key_size and salt_size must be set in
// the record beforehand.
bool sdp_parse_sdescriptions_key_param(const char *str, sdp_attr_t *attr_p, sdp_description_t *sdp_p) {
    return sdp_parse_key_params(str, strlen(str), attr_p, sdp_p);
}

// Looks for UNENCRYPTED_SRTCP among blank-separated words. Other words change nothing, the flag is
// set here but not cleared, and the result is always true, which lets the caller ignore it.
bool sdp_parse_sdescriptions_session_param(const char *str, sdp_attr_t *attr_p) {
    char tok[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e result;
    const char *p = str;
    for (;;) {
        p = sdp_getnextstrtok(p, tok, sizeof tok, SDP_DELIM_BLANK, &result);
        if (result != SDP_SUCCESS) break;
        if (sdp_name_match(tok, sdp_srtp_context_session_param[1])) attr_p->attr.srtp_context.unencrypted_srtcp = true;
    }
    return true;
}

static sdp_result_code_e sdp_parse_attr_srtp(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr, sdp_attr_e kind) {
    sdp_srtp_crypto_context_t &c = attr_p->attr.srtp_context;
    // Empty text is how the builder knows that a lifetime or MKI is absent, so both are cleared
    // before the optional pieces are read.
    c.lifetime[0] = '\0';
    c.mki[0] = '\0';
    // Set before anything can fail, so it says that a parse was begun on this record, not that it
    // succeeded. The KEY_SALT flag is added only once key and salt are stored.
    c.selection_flags |= SDP_SRTP_CRYPTO_SELECTION_FLAGS_PARSED;
    sdp_result_code_e result;
    // The older form has no tag, so for it c.tag keeps the value it had and the suite is the first
    // token.
    if (kind == SDP_ATTR_SDESCRIPTIONS) {
        c.tag = sdp_getnextnumtok(ptr, &ptr, SDP_DELIM_BLANK, &result);
        if (result != SDP_SUCCESS) {
            SDP_ERROR(sdp_p, "%s Could not find sdescriptions tag", sdp_p->debug_str);
            return sdp_fail_param(sdp_p);
        }
    }
    char tmp[SDP_MAX_STRING_LEN + 1];
    ptr = sdp_getnextstrtok(ptr, tmp, sizeof tmp, SDP_DELIM_BLANK, &result);
    if (result != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s Could not find sdescriptions crypto suite", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    if (!sdp_parse_context_crypto_suite(tmp, attr_p, sdp_p)) {
        SDP_ERROR(sdp_p, "%s Unsupported crypto suite", sdp_p->debug_str);
        return SDP_INVALID_PARAMETER;
    }
    // The key parameters are read where they stand, never copied (a copy of a key would have to
    // be wiped); like every token of the attribute they end after 80 characters.
    const char *keys;
    const char *keys_end = sdp_token_span(ptr, SDP_DELIM_BLANK, &keys);
    if (keys_end == keys) {
        SDP_ERROR(sdp_p, "%s Could not find sdescriptions key params", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    if (keys_end - keys > SDP_MAX_STRING_LEN) keys_end = keys + SDP_MAX_STRING_LEN;
    ptr = keys_end;
    if (!sdp_parse_key_params(keys, (size_t)(keys_end - keys), attr_p, sdp_p)) {
        SDP_ERROR(sdp_p, "%s Failed to parse key-params", sdp_p->debug_str);
        return SDP_INVALID_PARAMETER;
    }
    size_t rest = sdp_line_length(ptr);
    // A remainder that is empty, or that has SDP_MAX_STRING_LEN or more characters, is passed over
    // without an error. The upper limit also keeps the copy into scan inside its array.
    if (rest >= 1 && rest < SDP_MAX_STRING_LEN) {
        char *copy = static_cast<char *>(zpr_malloc(rest + 1));
        if (copy != nullptr) {
            memcpy(copy, ptr, rest);
            copy[rest] = '\0';
            // The record owns this text, so the earlier copy is released before the pointer is
            // replaced; when the allocation fails the old one stays.
            zpr_free(c.session_parameters);
            c.session_parameters = copy;
        }
        // The words are read from a stack copy, so the flag is still picked up when the allocation
        // above failed.
        char scan[SDP_MAX_STRING_LEN + 1];
        memcpy(scan, ptr, rest);
        scan[rest] = '\0';
        sdp_parse_sdescriptions_session_param(scan, attr_p);
    }
    return SDP_SUCCESS;
}

sdp_result_code_e sdp_parse_attr_sdescriptions(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    return sdp_parse_attr_srtp(sdp_p, attr_p, ptr, SDP_ATTR_SDESCRIPTIONS);
}
sdp_result_code_e sdp_parse_attr_srtpcontext(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    return sdp_parse_attr_srtp(sdp_p, attr_p, ptr, SDP_ATTR_SRTP_CONTEXT);
}

// Base64 of key || salt into `out` (terminated); false after logging when it cannot be made.
static bool sdp_encode_key_salt(sdp_description_t *sdp_p, const sdp_srtp_crypto_context_t &c, char *out, int out_size) {
    unsigned char raw[SDP_SRTP_MAX_KEY_SIZE_BYTES + SDP_SRTP_MAX_SALT_SIZE_BYTES];
    // Sizes set through the accessors may exceed the fields: never copy beyond them.
    unsigned ks = c.key_size <= SDP_SRTP_MAX_KEY_SIZE_BYTES ? c.key_size : SDP_SRTP_MAX_KEY_SIZE_BYTES;
    unsigned ss = c.salt_size <= SDP_SRTP_MAX_SALT_SIZE_BYTES ? c.salt_size : SDP_SRTP_MAX_SALT_SIZE_BYTES;
    memcpy(raw, c.key, ks);
    memcpy(raw + ks, c.salt, ss);
    // One place is held back for the terminator: with the builders' 61-byte buffer the encoder may
    // fill 60, and 30 bytes of key and salt become 40 characters with the terminator at index 40.
    int len = out_size - 1;
    base64_result_t r = base64_encode(raw, (int)(ks + ss), (unsigned char *)out, &len);
    // Wiped before the result is looked at, so success and failure are both covered.
    explicit_bzero(raw, sizeof raw);
    if (r != BASE64_SUCCESS) {
        SDP_ERROR(sdp_p, "%s Error: Failure to Base64 Encoded data (%s) ", sdp_p->debug_str, BASE64_RESULT_TO_STRING(r));
        return false;
    }
    out[len] = '\0';
    return true;
}

sdp_result_code_e sdp_build_attr_sdescriptions(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    const sdp_srtp_crypto_context_t &c = attr_p->attr.srtp_context;
    char b64[kMaxEncodedKeySalt + 1];
    if (!sdp_encode_key_salt(sdp_p, c, b64, sizeof b64)) return SDP_INVALID_PARAMETER;
    // Fixed once, because the appends move *bufp on while the limit must stay put.
    char *end = *bufp + len;
    const char *name = sdp_get_attr_name(attr_p->type);
    // The two optional pieces give four layouts. With lifetime 2^20 and MKI 1 of length 4 the key
    // is followed by |2^20|1:4; with neither, nothing follows it.
    bool has_lifetime = c.lifetime[0] != '\0', has_mki = c.mki[0] != '\0';
    char lifetime[SDP_SRTP_MAX_LIFETIME_BYTES], mki[SDP_SRTP_MAX_MKI_SIZE_BYTES];
    sstrncpy(lifetime, c.lifetime, sizeof lifetime);
    sstrncpy(mki, c.mki, sizeof mki);
    if (has_lifetime && has_mki)
        sdp_append(sdp_p, bufp, end, "a=%s:%d %s inline:%s|%s|%s:%d", name, (int)c.tag, suite_name(c.crypto_suite), b64, lifetime, mki,
                   (int)c.mki_size);
    else if (has_lifetime)
        sdp_append(sdp_p, bufp, end, "a=%s:%d %s inline:%s|%s", name, (int)c.tag, suite_name(c.crypto_suite), b64, lifetime);
    else if (has_mki)
        sdp_append(sdp_p, bufp, end, "a=%s:%d %s inline:%s|%s:%d", name, (int)c.tag, suite_name(c.crypto_suite), b64, mki, (int)c.mki_size);
    else
        sdp_append(sdp_p, bufp, end, "a=%s:%d %s inline:%s", name, (int)c.tag, suite_name(c.crypto_suite), b64);
    explicit_bzero(b64, sizeof b64);
    if (c.unencrypted_srtcp) sdp_append(sdp_p, bufp, end, " UNENCRYPTED_SRTCP");
    sdp_append(sdp_p, bufp, end, "\r\n");
    return SDP_SUCCESS;
}

sdp_result_code_e sdp_build_attr_srtpcontext(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    const sdp_srtp_crypto_context_t &c = attr_p->attr.srtp_context;
    char b64[kMaxEncodedKeySalt + 1];
    if (!sdp_encode_key_salt(sdp_p, c, b64, sizeof b64)) return SDP_INVALID_PARAMETER;
    // The two bars are fixed text in this form: a tag, lifetime or MKI held in the record is not
    // written.
    sdp_append(sdp_p, bufp, *bufp + len, "a=%s:%s inline:%s||\r\n", sdp_get_attr_name(attr_p->type), suite_name(c.crypto_suite), b64);
    explicit_bzero(b64, sizeof b64);
    return SDP_SUCCESS;
}

// --- accessors ---

static sdp_srtp_crypto_context_t *sdp_crypto_find(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num,
                                                  bool both, const char *msg) {
    // With both set, the older attribute is tried first and wins when the two kinds exist under
    // the same instance number. Only the second lookup is given the message.
    sdp_attr_t *a = both ? sdp_find_attr(sdp_p, level, cap_num, SDP_ATTR_SRTP_CONTEXT, inst_num) : nullptr;
    if (a == nullptr) a = sdp_find_attr_or_report(sdp_p, level, cap_num, SDP_ATTR_SDESCRIPTIONS, inst_num, msg);
    return a ? &a->attr.srtp_context : nullptr;
}

#define CRYPTO_ARGS sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num
// Opens an accessor: it may return from the function, with bad for a rejected description pointer
// and notfound for a missing attribute, and otherwise leaves c pointing at the record. It declares
// c and relies on the parameter names in CRYPTO_ARGS, so it fits once per function, in the outer
// scope.
#define CRYPTO_LOOKUP(both, msg, bad, notfound)                                          \
    if (!sdp_verify_sdp_ptr(sdp_p)) return bad;                                          \
    sdp_srtp_crypto_context_t *c = sdp_crypto_find(sdp_p, level, cap_num, inst_num, both, msg); \
    if (c == nullptr) return notfound;

#define M_TAG "%s srtp attribute tag, level %u instance %u not found."
#define M_SUITE "%s srtp attribute suite, level %u instance %u not found."
#define M_KEY "%s srtp attribute key, level %u instance %u not found."
#define M_SALT "%s srtp attribute salt, level %u instance %u not found."
#define M_SIZE "%s srtp attribute key or salt size, level %u instance %u not found."
#define M_CRYPTO "%s srtp crypto attribute, level %u instance %u not found."

sdp_result_code_e sdp_attr_set_sdescriptions_tag(CRYPTO_ARGS, uint32_t tag) {
    // Only the newer form carries a tag, so the older attribute is not searched.
    CRYPTO_LOOKUP(false, M_TAG, SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    c->tag = tag;
    return SDP_SUCCESS;
}
int32_t sdp_attr_get_sdescriptions_tag(CRYPTO_ARGS) {
    CRYPTO_LOOKUP(false, M_TAG, SDP_INVALID_VALUE, SDP_INVALID_VALUE)
    return (int32_t)c->tag;
}
sdp_result_code_e sdp_attr_set_sdescriptions_crypto_suite(CRYPTO_ARGS, sdp_crypto_suite_e suite) {
    CRYPTO_LOOKUP(true, M_SUITE, SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    c->crypto_suite = suite;
    // A suite inside the table brings its own sizes and overwrites those set by hand, so special
    // sizes must be set after the suite. A value outside the table is stored but leaves the sizes
    // alone.
    if ((unsigned)suite < SDP_SRTP_MAX_NUM_CRYPTO_SUITES) {
        c->key_size = sdp_srtp_crypto_suite_array[suite].key_size;
        c->salt_size = sdp_srtp_crypto_suite_array[suite].salt_size;
    }
    return SDP_SUCCESS;
}
sdp_crypto_suite_e sdp_attr_get_sdescriptions_crypto_suite(CRYPTO_ARGS) {
    CRYPTO_LOOKUP(true, M_SUITE, SDP_SRTP_UNKNOWN_CRYPTO_SUITE, SDP_SRTP_UNKNOWN_CRYPTO_SUITE)
    return c->crypto_suite;
}
sdp_result_code_e sdp_attr_set_sdescriptions_key(CRYPTO_ARGS, const unsigned char *key) {
    CRYPTO_LOOKUP(true, M_KEY, SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    if (key == nullptr) return SDP_INVALID_PARAMETER;
    // Copies the full field whatever key_size says, so the caller's buffer must hold
    // SDP_SRTP_MAX_KEY_SIZE_BYTES even for a shorter key.
    memcpy(c->key, key, SDP_SRTP_MAX_KEY_SIZE_BYTES);
    return SDP_SUCCESS;
}
const unsigned char *sdp_attr_get_sdescriptions_key(CRYPTO_ARGS) {
    // The result points into the record, so it is valid only while the attribute exists. The bytes
    // carry no terminator; their number comes from the key size getter.
    CRYPTO_LOOKUP(true, M_KEY, nullptr, nullptr)
    return c->key;
}
sdp_result_code_e sdp_attr_set_sdescriptions_salt(CRYPTO_ARGS, const unsigned char *salt) {
    CRYPTO_LOOKUP(true, M_SALT, SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    if (salt == nullptr) return SDP_INVALID_PARAMETER;
    // As with the key, the whole field is read from the caller's buffer, even when salt_size is
    // smaller.
    memcpy(c->salt, salt, SDP_SRTP_MAX_SALT_SIZE_BYTES);
    return SDP_SUCCESS;
}
const unsigned char *sdp_attr_get_sdescriptions_salt(CRYPTO_ARGS) {
    CRYPTO_LOOKUP(true, M_SALT, nullptr, nullptr)
    return c->salt;
}
// Sizes are bounded by the key and salt fields they describe.
sdp_result_code_e sdp_attr_set_sdescriptions_key_size(CRYPTO_ARGS, uint8_t size) {
    CRYPTO_LOOKUP(true, M_SIZE, SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    if (size > SDP_SRTP_MAX_KEY_SIZE_BYTES) return SDP_INVALID_PARAMETER;
    c->key_size = size;
    return SDP_SUCCESS;
}
uint8_t sdp_attr_get_sdescriptions_key_size(CRYPTO_ARGS) {
    CRYPTO_LOOKUP(true, M_SIZE, 0, 0)
    return c->key_size;
}
sdp_result_code_e sdp_attr_set_sdescriptions_salt_size(CRYPTO_ARGS, uint8_t size) {
    CRYPTO_LOOKUP(true, M_SIZE, SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    if (size > SDP_SRTP_MAX_SALT_SIZE_BYTES) return SDP_INVALID_PARAMETER;
    c->salt_size = size;
    return SDP_SUCCESS;
}
uint8_t sdp_attr_get_sdescriptions_salt_size(CRYPTO_ARGS) {
    CRYPTO_LOOKUP(true, M_SIZE, 0, 0)
    return c->salt_size;
}
sdp_result_code_e sdp_attr_set_sdescriptions_lifetime(CRYPTO_ARGS, const char *lifetime) {
    // Stored without the form checks that the parser makes. Empty text makes the builder leave the
    // piece out.
    CRYPTO_LOOKUP(true, "%s srtp lifetime attribute, level %u instance %u not found.", SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    sstrncpy(c->lifetime, lifetime, sizeof c->lifetime);
    return SDP_SUCCESS;
}
const char *sdp_attr_get_sdescriptions_lifetime(CRYPTO_ARGS) {
    CRYPTO_LOOKUP(true, "%s srtp attribute lifetime, level %u instance %u not found.", nullptr, nullptr)
    return c->lifetime;
}
sdp_result_code_e sdp_attr_set_sdescriptions_mki(CRYPTO_ARGS, const char *mki_value, uint16_t mki_length) {
    // mki_length is the number written after the colon, not the length of mki_value: value 1 with
    // length 4 is built as 1:4.
    CRYPTO_LOOKUP(true, "%s srtp MKI attribute, level %u instance %u not found.", SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    sstrncpy(c->mki, mki_value, sizeof c->mki);
    c->mki_size = mki_length;
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_attr_get_sdescriptions_mki(CRYPTO_ARGS, const char **mki_value, uint16_t *mki_length) {
    // Both outputs are optional. They are cleared before the lookup because the lookup may return,
    // so a failed call hands back null and 0.
    if (mki_value) *mki_value = nullptr;
    if (mki_length) *mki_length = 0;
    CRYPTO_LOOKUP(true, "%s srtp attribute MKI, level %u instance %u not found.", SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    if (mki_value) *mki_value = c->mki;
    if (mki_length) *mki_length = c->mki_size;
    return SDP_SUCCESS;
}
const char *sdp_attr_get_sdescriptions_session_params(CRYPTO_ARGS) {
    // The record keeps ownership: a later parse that stores new session parameters frees this
    // text, so callers must not hold on to the pointer.
    CRYPTO_LOOKUP(true, "%s srtp attribute session params, level %u instance %u not found.", nullptr, nullptr)
    return c->session_parameters;
}
sdp_result_code_e sdp_attr_set_sdescriptions_unencrypted_srtcp(CRYPTO_ARGS, bool on) {
    CRYPTO_LOOKUP(false, M_CRYPTO, SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    c->unencrypted_srtcp = on;
    return SDP_SUCCESS;
}
bool sdp_attr_get_sdescriptions_unencrypted_srtcp(CRYPTO_ARGS) {
    CRYPTO_LOOKUP(false, M_CRYPTO, false, false)
    return c->unencrypted_srtcp;
}
uint32_t sdp_attr_get_srtp_crypto_selection_flags(CRYPTO_ARGS) {
    // 0 stands for a failed lookup as well as for a record with no flags set.
    CRYPTO_LOOKUP(true, "%s srtp attribute selection flags, level %u instance %u not found.", 0, 0)
    return c->selection_flags;
}
