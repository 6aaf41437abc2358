// SDP text parser (RFC 4566): sdp_parse reads the text line by line and dispatches each line by
// its token through sdp_token[] to the line parsers below. The builders of the same table are
// in sdp_main_build.cpp.
//
// A token that does not fit the record field it is read into is refused with the line's parse
// error, never cut or wrapped: an o= name of 100 characters or a port of 99999999999 fails the
// description rather than become another name or port.
#include <cstdio>
#include <cstring>

#include "sipstack/sdp/sdp_private.h"

// Declared ahead because the token table below needs the addresses of these functions, while their
// bodies come after it.
static sdp_result_code_e sdp_parse_version(sdp_description_t *, uint16_t, const char *);
static sdp_result_code_e sdp_parse_owner(sdp_description_t *, uint16_t, const char *);
static sdp_result_code_e sdp_parse_sessname(sdp_description_t *, uint16_t, const char *);
static sdp_result_code_e sdp_parse_sessinfo(sdp_description_t *, uint16_t, const char *);
static sdp_result_code_e sdp_parse_uri(sdp_description_t *, uint16_t, const char *);
static sdp_result_code_e sdp_parse_email(sdp_description_t *, uint16_t, const char *);
static sdp_result_code_e sdp_parse_phonenum(sdp_description_t *, uint16_t, const char *);
static sdp_result_code_e sdp_parse_connection(sdp_description_t *, uint16_t, const char *);
static sdp_result_code_e sdp_parse_bandwidth(sdp_description_t *, uint16_t, const char *);
static sdp_result_code_e sdp_parse_timespec(sdp_description_t *, uint16_t, const char *);
static sdp_result_code_e sdp_parse_repeat_time(sdp_description_t *, uint16_t, const char *);
static sdp_result_code_e sdp_parse_timezone_adj(sdp_description_t *, uint16_t, const char *);
static sdp_result_code_e sdp_parse_encryption(sdp_description_t *, uint16_t, const char *);
static sdp_result_code_e sdp_parse_media(sdp_description_t *, uint16_t, const char *);

// Index order is the order of RFC 4566 and the order lines must have within a level.
constexpr sdp_tokenarray_t sdp_token[SDP_MAX_TOKENS] = {
    {"v=", sdp_parse_version, sdp_build_version},     {"o=", sdp_parse_owner, sdp_build_owner},
    {"s=", sdp_parse_sessname, sdp_build_sessname},   {"i=", sdp_parse_sessinfo, sdp_build_nothing},
    {"u=", sdp_parse_uri, sdp_build_nothing},         {"e=", sdp_parse_email, sdp_build_nothing},
    {"p=", sdp_parse_phonenum, sdp_build_nothing},    {"c=", sdp_parse_connection, sdp_build_connection},
    {"b=", sdp_parse_bandwidth, sdp_build_bandwidth}, {"t=", sdp_parse_timespec, sdp_build_timespec},
    {"r=", sdp_parse_repeat_time, sdp_build_nothing}, {"z=", sdp_parse_timezone_adj, sdp_build_nothing},
    {"k=", sdp_parse_encryption, sdp_build_encryption}, {"a=", sdp_parse_attribute, sdp_build_attribute},
    {"m=", sdp_parse_media, sdp_build_media},
};

// --- parse -----------------------------------------------------------------------------------

// The line token by its letter (every token is a letter and "="), -1 for a letter that is none.
namespace {
// Replaces a search through the token table with one array access per line. It is filled at
// compile time from the table itself, so a changed or added row is picked up without a second list
// to maintain. The 256 entries cover every value of an unsigned char.
struct TokenByLetter {
    int8_t index[256];
    constexpr TokenByLetter() : index{} {
        // Has to come before the letters are entered: index{} leaves zeros, and zero is the index
        // of v=, so every unknown letter would otherwise pass for a version line.
        for (int8_t &i : index) i = -1;
        for (int t = 0; t < SDP_MAX_TOKENS; ++t) index[(unsigned char)sdp_token[t].name[0]] = (int8_t)t;
    }
};
constexpr TokenByLetter kTokenByLetter;
// Stops the compilation if the table rows and the SDP_TOKEN_ constants drift apart at the first or
// the last token.
static_assert(kTokenByLetter.index['v'] == SDP_TOKEN_V && kTokenByLetter.index['m'] == SDP_TOKEN_M, "token letters");
}  // namespace

// Works on a copy because the line is not zero-terminated in the caller's text and because masking
// changes the characters, which must not happen to text that is still to be parsed.
static void sdp_trace_line(sdp_description_t *sdp_p, const char *line, size_t len) {
    char buf[1024];
    // Leaves one byte for the terminator: a line of 1500 characters is traced as its first 1023.
    // Parsing still uses the full line.
    if (len > sizeof buf - 1) len = sizeof buf - 1;
    memcpy(buf, line, len);
    buf[len] = '\0';
    // Must run before the copy is logged, since k= and similar lines may carry key material.
    sdp_mask_keys(buf, len);
    sdp_buginf("%s %s", sdp_p->debug_str, buf);
}

// Reads one description and moves *bufp to the place where it stopped, so a buffer with several
// descriptions can be parsed by repeated calls. The returns for bad arguments and for text that is
// not SDP leave *bufp untouched. After a line has failed, the remaining lines are stepped over
// without being parsed, which still brings *bufp to the start of the next description.
sdp_result_code_e sdp_parse(sdp_description_t *sdp_p, const char **bufp, uint16_t len) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;
    if (bufp == nullptr || *bufp == nullptr) return SDP_NULL_BUF_PTR;
    SDP_TRACE(sdp_p, "%s Trace SDP Parse:", sdp_p->debug_str);
    sdp_p->conf_p->num_parses++;
    sdp_p->cap_valid = 0;
    sdp_p->last_cap_inst = 0;

    const char *ptr = *bufp;
    const char *const end = *bufp + len;
    uint16_t level = SDP_SESSION_LEVEL;
    int last_token = 0;
    sdp_result_code_e result = SDP_SUCCESS;
    bool first_line = true;
    bool error_seen = false;
    bool unrecognized = false;
    // The resume position for the caller. It follows each line taken, and stays at the start of
    // the line that ended the description.
    const char *stop = ptr;
    // The end of the current level's attribute list, found once per level (a= lines are
    // parsed through sdp_parse_attribute_at, which is sdp_parse_attribute without the walk).
    sdp_attr_t **attr_link = nullptr;

    while (ptr < end) {
        // The line ends at a line feed (or a terminating zero) that must lie inside the length.
        const char *nl = sdp_find_line_end(ptr, end);
        // A last line without an end is not parsed. stop then still points at its start, because
        // it was set to the end of the line before.
        if (nl == nullptr) {
            SDP_WARN(sdp_p, "%s End of line beyond end of buffer.", sdp_p->debug_str);
            break;
        }
        size_t line_len = (size_t)(nl - ptr);
        // Nothing is traced after an error, as the lines that follow are only stepped over.
        if (!error_seen && sdp_p->debug_flag[SDP_DEBUG_TRACE]) sdp_trace_line(sdp_p, ptr, line_len);

        // A token needs a letter and "=" within the line. The cast to unsigned char keeps a byte
        // above 127 from becoming a negative index.
        const int token = line_len >= 2 && ptr[1] == '=' ? kTokenByLetter.index[(unsigned char)ptr[0]] : -1;
        if (token < 0) {
            if (first_line) {
                SDP_ERROR(sdp_p, "%s Attempt to parse text not recognized as SDP text, parse fails.", sdp_p->debug_str);
                sdp_p->conf_p->num_not_sdp_desc++;
                return SDP_NOT_SDP_DESCRIPTION;
            }
            // Only text shaped like "x=" counts as an unknown token. Other text, such as a blank
            // line, just ends the description without changing the result.
            if (line_len >= 2 && ptr[1] == '=' && !error_seen) unrecognized = true;
            stop = ptr;
            break;
        }
        // A further v= line opens the next description. It is left unread, so that the next call
        // begins with it.
        if (token == SDP_TOKEN_V && !first_line) {
            stop = ptr;
            break;
        }
        const char *next = (*nl == '\n') ? nl + 1 : end;
        // Set before the line is parsed, so that a line that fails is still behind the resume
        // position.
        stop = next;
        if (!error_seen) {
            bool skip = false;
            // Below an m= line only i=, c=, b=, k=, a= and a further m= have a place in the
            // record. Any other known line is counted, warned about and skipped, and does not
            // touch last_token.
            if (level != SDP_SESSION_LEVEL && token != SDP_TOKEN_I && token != SDP_TOKEN_C && token != SDP_TOKEN_B &&
                token != SDP_TOKEN_K && token != SDP_TOKEN_A && token != SDP_TOKEN_M) {
                sdp_count_order(sdp_p);
                SDP_WARN(sdp_p, "%s Warning: Invalid token %s found at media level", sdp_p->debug_str, sdp_token[token].name);
                skip = true;
            }
            if (!skip) {
                if (first_line) {
                    if (token != SDP_TOKEN_V && sdp_p->conf_p->version_reqd) {
                        SDP_ERROR(sdp_p, "%s First line not v=, parse fails", sdp_p->debug_str);
                        sdp_count_order(sdp_p);
                        error_seen = true;
                    }
                } else if (token < last_token) {
                    sdp_count_order(sdp_p);
                    SDP_WARN(sdp_p, "%s Warning: Invalid token ordering detected, token %s found after token %s", sdp_p->debug_str,
                             sdp_token[token].name, sdp_token[last_token].name);
                }
                sdp_result_code_e rc;
                if (token == SDP_TOKEN_A) {
                    // Looked up only when a level has its first a= line, so levels without
                    // attributes cost nothing. The pointer is handed on by address to let the
                    // callee move it past the attribute it adds; a null result means there is no
                    // such level.
                    if (attr_link == nullptr) attr_link = sdp_attr_list_end(sdp_p, level);
                    rc = attr_link != nullptr ? sdp_parse_attribute_at(sdp_p, &attr_link, ptr + 2) : SDP_FAILURE;
                } else {
                    rc = sdp_token[token].parse_func(sdp_p, level, ptr + 2);
                }
                if (token == SDP_TOKEN_M) {
                    // The cached link belongs to the attribute list of the level that just ended
                    // and would put the next a= line into the wrong level.
                    attr_link = nullptr;
                    // Moves on only if the m= line was stored. sdp_parse_media adds its record at
                    // the tail of the list, so the third stored m= line is level 3, which is the
                    // number the line parsers look it up by.
                    if (rc == SDP_SUCCESS) level = (level == SDP_SESSION_LEVEL) ? 1 : (uint16_t)(level + 1);
                    // Lets a media level start its own order. The next line may be i= (index 3),
                    // which follows s= (index 2) correctly; with the index of m= (14) kept here,
                    // each first line of a media level would raise a warning.
                    last_token = SDP_TOKEN_S;
                } else {
                    last_token = token;
                }
                if (rc != SDP_SUCCESS) {
                    // No line is parsed after this one, so the result is the error of the first
                    // line that failed.
                    result = rc;
                    error_seen = true;
                }
            }
        }
        first_line = false;
        ptr = next;
        // A zero byte ends the text even if len reaches beyond it.
        if (*nl == '\0') break;
    }
    // Reached when the length is zero or when not even one complete line was found.
    if (first_line) {
        sdp_p->conf_p->num_not_sdp_desc++;
        return SDP_NOT_SDP_DESCRIPTION;
    }
    // The check over the whole record makes sense only if every line was accepted; a line error is
    // returned as it is.
    if (result == SDP_SUCCESS) result = sdp_validate_sdp(sdp_p);
    *bufp = stop;
    // The lines before the unknown token were parsed and validated. The separate code tells the
    // caller that the text went on with something not understood, and *bufp points at it.
    if (result == SDP_SUCCESS && unrecognized) return SDP_UNRECOGNIZED_TOKEN;
    return result;
}

static sdp_result_code_e sdp_parse_version(sdp_description_t *sdp_p, uint16_t, const char *ptr) {
    sdp_result_code_e result;
    uint32_t v = sdp_getnextfieldnum(sdp_p, "v= version", ptr, &ptr, SDP_DELIM_BLANK, 0xFFFF, &result);
    sdp_p->version = (uint16_t)v;
    // Version 0 is the only one accepted. The number is stored even when it is refused.
    if (result != SDP_SUCCESS || v != 0) {
        SDP_ERROR(sdp_p, "%s Invalid version (%lu) found, parse failed.", sdp_p->debug_str, (unsigned long)v);
        return sdp_fail_param(sdp_p);
    }
    SDP_TRACE(sdp_p, "%s Parse version line successful, version %u", sdp_p->debug_str, (unsigned)sdp_p->version);
    return SDP_SUCCESS;
}

// An empty string is not a number. There is no range check, so a caller that converts the text has
// to test its size separately.
static bool sdp_all_digits(const char *s) {
    if (*s == '\0') return false;
    for (; *s; ++s) {
        if (*s < '0' || *s > '9') return false;
    }
    return true;
}

// Index of a supported row of a name table, or -1.
static int sdp_supported_lookup(const char *tok, const sdp_namearray_t *table, int count, const bool *supported) {
    const size_t n = strlen(tok);
    for (int i = 0; i < count; ++i) {
        // The strlen column counts the terminating zero, hence n + 1. Comparing the lengths first
        // keeps a shorter word such as "IP" from matching the first letters of "IP4". Rows that
        // the configuration has switched off are passed over as if they did not exist.
        if (supported[i] && (size_t)table[i].strlen == n + 1 && sdp_equal_nocase(tok, table[i].name, n)) return i;
    }
    return -1;
}

// A field reader that refused a token has logged why; the line then fails with the parse error.
static bool sdp_refused(sdp_result_code_e result) { return result == SDP_INVALID_PARAMETER; }

// Reads six blank-separated fields in fixed order. Name, session id, version and address go
// straight into the record, so a line that fails halfway leaves the fields before the failure
// filled in.
static sdp_result_code_e sdp_parse_owner(sdp_description_t *sdp_p, uint16_t, const char *ptr) {
    char tmp[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e result;
    // A non-empty name shows that an o= line came before. The repeat is only counted and warned
    // about, and the new line then overwrites the old fields.
    if (sdp_p->owner_name[0] != '\0') {
        sdp_count_order(sdp_p);
        SDP_WARN(sdp_p, "%s Warning: More than one o= line specified.", sdp_p->debug_str);
    }
    ptr = sdp_getnextfieldtok(sdp_p, "o= user name", ptr, sdp_p->owner_name, sizeof sdp_p->owner_name, SDP_DELIM_BLANK, &result);
    if (sdp_refused(result)) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s No owner name specified for o=.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    ptr = sdp_getnextfieldtok(sdp_p, "o= session id", ptr, sdp_p->owner_sessid, sizeof sdp_p->owner_sessid, SDP_DELIM_BLANK, &result);
    if (sdp_refused(result)) return sdp_fail_param(sdp_p);
    // The session id has to be all digits but is kept as text, so an id wider than any integer
    // type survives unchanged. The session version below is treated the same way.
    if (result != SDP_SUCCESS || !sdp_all_digits(sdp_p->owner_sessid)) {
        SDP_ERROR(sdp_p, "%s Invalid owner session id specified for o=.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    ptr = sdp_getnextfieldtok(sdp_p, "o= session version", ptr, sdp_p->owner_version, sizeof sdp_p->owner_version, SDP_DELIM_BLANK,
                              &result);
    if (sdp_refused(result)) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS || !sdp_all_digits(sdp_p->owner_version)) {
        SDP_ERROR(sdp_p, "%s Invalid owner version specified for o=.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    ptr = sdp_getnextfieldtok(sdp_p, "o= network type", ptr, tmp, sizeof tmp, SDP_DELIM_BLANK, &result);
    if (sdp_refused(result)) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s No owner network type specified for o=", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    // An unsupported network type fails the description here, while sdp_parse_connection only
    // warns about one.
    int nt = sdp_supported_lookup(tmp, sdp_nettype, SDP_MAX_NETWORK_TYPES, sdp_p->conf_p->nettype_supported);
    if (nt < 0) {
        SDP_ERROR(sdp_p, "%s Owner network type unsupported (%s)", sdp_p->debug_str, tmp);
        return sdp_fail_param(sdp_p);
    }
    sdp_p->owner_network_type = (sdp_nettype_e)nt;
    ptr = sdp_getnextfieldtok(sdp_p, "o= address type", ptr, tmp, sizeof tmp, SDP_DELIM_BLANK, &result);
    if (sdp_refused(result)) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s No owner address type specified for o=.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    int at = sdp_supported_lookup(tmp, sdp_addrtype, SDP_MAX_ADDR_TYPES, sdp_p->conf_p->addrtype_supported);
    if (at < 0) {
        // ATM is the one network for which an unknown address type is accepted, stored as
        // SDP_AT_UNSUPPORTED. On any other network it fails the line.
        if (nt != SDP_NT_ATM) {
            SDP_ERROR(sdp_p, "%s Owner address type unsupported (%s)", sdp_p->debug_str, tmp);
            return sdp_fail_param(sdp_p);
        }
        at = SDP_AT_UNSUPPORTED;
    }
    sdp_p->owner_addr_type = (sdp_addrtype_e)at;
    ptr = sdp_getnextfieldtok(sdp_p, "o= address", ptr, sdp_p->owner_addr, sizeof sdp_p->owner_addr, SDP_DELIM_BLANK, &result);
    if (sdp_refused(result)) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s No owner address specified.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    SDP_TRACE(sdp_p, "%s Parse owner: name %s, session id %s, version %s", sdp_p->debug_str, sdp_p->owner_name, sdp_p->owner_sessid,
              sdp_p->owner_version);
    SDP_TRACE(sdp_p, "%s              network %s, address type %s, address %s", sdp_p->debug_str,
              sdp_get_network_name(sdp_p->owner_network_type), sdp_get_address_name(sdp_p->owner_addr_type), sdp_p->owner_addr);
    return SDP_SUCCESS;
}

// For free text up to the end of the line, blanks included. Unlike the token fields, text that is
// too long is cut to size - 1 characters, so size must be at least 1.
static void sdp_copy_rest_of_line(char *dst, size_t size, const char *ptr) {
    size_t n = sdp_line_length(ptr);
    if (n > size - 1) n = size - 1;
    memcpy(dst, ptr, n);
    dst[n] = '\0';
}

static sdp_result_code_e sdp_parse_sessname(sdp_description_t *sdp_p, uint16_t, const char *ptr) {
    // A second s= line replaces the first; it costs a warning and an ordering count, not the
    // description.
    if (sdp_p->sessname[0] != '\0') {
        sdp_count_order(sdp_p);
        SDP_WARN(sdp_p, "%s Warning: More than one s= line specified.", sdp_p->debug_str);
    }
    sdp_copy_rest_of_line(sdp_p->sessname, sizeof sdp_p->sessname, ptr);
    if (sdp_p->sessname[0] == '\0') SDP_WARN(sdp_p, "%s Warning: No session name specified.", sdp_p->debug_str);
    SDP_TRACE(sdp_p, "%s Parse session name, %s", sdp_p->debug_str, sdp_p->sessname);
    return SDP_SUCCESS;
}

// The text of the line is dropped and only its presence is recorded, separately for the session
// and for each media level, so that one i= per level raises no warning.
static sdp_result_code_e sdp_parse_sessinfo(sdp_description_t *sdp_p, uint16_t level, const char *ptr) {
    if (level == SDP_SESSION_LEVEL) {
        if (sdp_p->sessinfo_found) {
            sdp_count_order(sdp_p);
            SDP_WARN(sdp_p, "%s Warning: More than one i= line specified.", sdp_p->debug_str);
        }
        sdp_p->sessinfo_found = true;
    } else {
        // sdp_parse raises the level only after the m= line has been stored, so the record for the
        // current level is expected to be found here.
        sdp_mca_t *m = sdp_find_media_level(sdp_p, level);
        if (m == nullptr) return SDP_FAILURE;
        if (m->sessinfo_found) {
            sdp_count_order(sdp_p);
            SDP_WARN(sdp_p, "%s Warning: More than one i= line specified for media line %d.", sdp_p->debug_str, (int)level);
        }
        m->sessinfo_found = true;
    }
    if (sdp_line_length(ptr) == 0) SDP_WARN(sdp_p, "%s Warning: No session info specified.", sdp_p->debug_str);
    SDP_TRACE(sdp_p, "%s Parsed session info line.", sdp_p->debug_str);
    return SDP_SUCCESS;
}

static sdp_result_code_e sdp_parse_uri(sdp_description_t *sdp_p, uint16_t, const char *ptr) {
    // The flag serves to notice a repeated u= line; the URI itself is not stored.
    if (sdp_p->uri_found) {
        sdp_count_order(sdp_p);
        SDP_WARN(sdp_p, "%s Warning: More than one u= line specified.", sdp_p->debug_str);
    }
    sdp_p->uri_found = true;
    if (sdp_line_length(ptr) == 0) SDP_WARN(sdp_p, "%s Warning: No URI info specified.", sdp_p->debug_str);
    SDP_TRACE(sdp_p, "%s Parsed URI line.", sdp_p->debug_str);
    return SDP_SUCCESS;
}

// Shared by e=, p=, r= and z=. Nothing from these lines is stored, so repeats go unnoticed. Both
// messages are used as format strings and must contain exactly one %s, for debug_str.
static sdp_result_code_e sdp_parse_text_line(sdp_description_t *sdp_p, const char *ptr, const char *empty_msg, const char *trace_msg) {
    if (sdp_line_length(ptr) == 0) SDP_WARN(sdp_p, empty_msg, sdp_p->debug_str);
    SDP_TRACE(sdp_p, trace_msg, sdp_p->debug_str);
    return SDP_SUCCESS;
}
static sdp_result_code_e sdp_parse_email(sdp_description_t *sdp_p, uint16_t, const char *ptr) {
    return sdp_parse_text_line(sdp_p, ptr, "%s Warning: No email info specified.", "%s Parse email line");
}
static sdp_result_code_e sdp_parse_phonenum(sdp_description_t *sdp_p, uint16_t, const char *ptr) {
    return sdp_parse_text_line(sdp_p, ptr, "%s Warning: No phone number info specified.", "%s Parse phone number line");
}
static sdp_result_code_e sdp_parse_repeat_time(sdp_description_t *sdp_p, uint16_t, const char *ptr) {
    return sdp_parse_text_line(sdp_p, ptr, "%s Warning: No repeat time parameters specified.", "%s Parsed repeat time line");
}
static sdp_result_code_e sdp_parse_timezone_adj(sdp_description_t *sdp_p, uint16_t, const char *ptr) {
    return sdp_parse_text_line(sdp_p, ptr, "%s Warning: No timezone parameters specified.", "%s Parse timezone adustment line");
}

// Fills the connection of one level from a network type, an address type and an address that may
// carry a TTL and an address count after slashes. The values are stored as they are read, so a
// line that fails can leave the record partly filled.
static sdp_result_code_e sdp_parse_connection(sdp_description_t *sdp_p, uint16_t level, const char *ptr) {
    sdp_conn_t *c = sdp_level_conn(sdp_p, level);
    if (c == nullptr) return SDP_FAILURE;
    // SDP_NT_INVALID means that no c= line was read yet at this level. A second one fails the
    // parse, unlike repeated s=, i= or u= lines, which only warn.
    if (c->nettype != SDP_NT_INVALID) {
        SDP_ERROR(sdp_p, "%s c= line specified twice at same level, parse failed.", sdp_p->debug_str);
        sdp_count_order(sdp_p);
        return SDP_INVALID_TOKEN_ORDERING;
    }
    char tmp[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e result;
    ptr = sdp_getnextfieldtok(sdp_p, "c= network type", ptr, tmp, sizeof tmp, SDP_DELIM_BLANK, &result);
    if (sdp_refused(result)) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s No connection network type specified for c=.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    int nt = sdp_supported_lookup(tmp, sdp_nettype, SDP_MAX_NETWORK_TYPES, sdp_p->conf_p->nettype_supported);
    if (nt < 0) {
        SDP_WARN(sdp_p, "%s Warning: Connection network type unsupported (%s) for c=.", sdp_p->debug_str, tmp);
        // The line is kept with an unsupported type so that the rest of the description can still
        // be used.
        nt = SDP_NT_UNSUPPORTED;
    }
    c->nettype = (sdp_nettype_e)nt;
    ptr = sdp_getnextfieldtok(sdp_p, "c= address type", ptr, tmp, sizeof tmp, SDP_DELIM_BLANK, &result);
    if (sdp_refused(result)) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS) {
        // A lone network type is complete for ATM; sdp_build_connection writes this same short
        // form. Every other network needs an address type.
        if (c->nettype == SDP_NT_ATM) {
            SDP_TRACE(sdp_p, "%s Parse connection: network %s", sdp_p->debug_str, sdp_get_network_name(c->nettype));
            return SDP_SUCCESS;
        }
        SDP_ERROR(sdp_p, "%s No connection address type specified for c=.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    int at = sdp_supported_lookup(tmp, sdp_addrtype, SDP_MAX_ADDR_TYPES, sdp_p->conf_p->addrtype_supported);
    if (at < 0) {
        SDP_WARN(sdp_p, "%s Warning: Connection address type unsupported (%s) for c=.", sdp_p->debug_str, tmp);
        at = SDP_AT_UNSUPPORTED;
    }
    c->addrtype = (sdp_addrtype_e)at;
    // Holds the address field with its slash suffix, which is taken apart below, while conn_addr
    // ends up with the bare address.
    char addr[SDP_MAX_STRING_LEN + 1];
    ptr = sdp_getnextfieldtok(sdp_p, "c= address", ptr, addr, sizeof addr, SDP_DELIM_BLANK, &result);
    if (sdp_refused(result)) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s No connection address specified for c=.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    sstrncpy(c->conn_addr, addr, sizeof c->conn_addr);
    // An IPv4 address whose first number is 224..239 is multicast.
    int mcast_bits = 0, digits = 0;
    while (digits < 3 && addr[digits] >= '0' && addr[digits] <= '9') mcast_bits = mcast_bits * 10 + (addr[digits++] - '0');
    // At most three leading digits are read, so the value cannot exceed 999. An address starting
    // "239." gives 239 and is multicast, one starting "240." is not.
    if (digits > 0 && mcast_bits >= 224 && mcast_bits <= 239) {
        c->is_multicast = true;
        sdp_buginf("%s Parsed to be a multicast address with mcast bits %d", sdp_p->debug_str, mcast_bits);
    }
    char *slash = strchr(addr, '/');
    // With address type SDP_AT_EPN a slash is left alone as part of the address. For the other
    // types it starts the TTL, which only a multicast address may have.
    if (c->addrtype != SDP_AT_EPN && slash != nullptr) {
        if (!c->is_multicast) {
            sdp_buginf("%s Only multicast addresses allowed with slashes", sdp_p->debug_str);
            return sdp_fail_param(sdp_p);
        }
        sdp_buginf("%s A multicast address with slash %s", sdp_p->debug_str, addr);
        // Cuts the suffix off the stored address, because the builder adds TTL and count again
        // from their own fields. Left in place, it would be written twice.
        c->conn_addr[slash - addr] = '\0';
        const char *p = slash + 1;
        // Found before the TTL is read, so that "//" can be told apart as an empty TTL. For a
        // suffix of "/127/3" the first slash leads to 127 and the second to 3.
        char *second = strchr(slash + 1, '/');
        sdp_result_code_e r;
        // A number that does not fit 32 bits is refused by the reader, so no TTL wraps into range.
        uint32_t ttl = sdp_getnextnumtok(p, &p, SDP_DELIM_SLASH, &r);
        if (r == SDP_FAILURE || second == slash + 1) {
            SDP_ERROR(sdp_p, "%s No ttl value specified for this multicast addr with a slash", sdp_p->debug_str);
            return sdp_fail_param(sdp_p);
        }
        if (r != SDP_SUCCESS || ttl > 255) {
            SDP_ERROR(sdp_p, "%s Invalid TTL: Value must be in the range 0-255 ", sdp_p->debug_str);
            return sdp_fail_param(sdp_p);
        }
        c->ttl = (uint16_t)ttl;
        if (second != nullptr) {
            sdp_buginf("%s Found a num addr field for multicast addr %s ", sdp_p->debug_str, addr);
            uint32_t n = sdp_getnextnumtok(second + 1, &p, SDP_DELIM_SLASH, &r);
            // The count goes into a 16-bit value, so 65535 is the largest accepted. Zero addresses
            // make no sense and are refused too.
            if (r != SDP_SUCCESS || n == 0 || n > 0xFFFF) {
                SDP_ERROR(sdp_p, "%s Invalid Num of addresses: Value must be > 0 ", sdp_p->debug_str);
                return sdp_fail_param(sdp_p);
            }
            c->num_of_addresses = (uint16_t)n;
        }
    }
    // The comparison uses the stored address after any suffix has been cut off. A "$" that the
    // configuration does not allow is still stored and only draws a warning.
    if (strcmp(c->conn_addr, "$") == 0 && !sdp_p->conf_p->allow_choose[SDP_CHOOSE_CONN_ADDR]) {
        SDP_WARN(sdp_p, "%s Warning: Choose parameter for connection address specified but not allowed.", sdp_p->debug_str);
    }
    SDP_TRACE(sdp_p, "%s Parse connection: network %s, address type %s, address %s ttl= %d num of addresses = %d", sdp_p->debug_str,
              sdp_get_network_name(c->nettype), sdp_get_address_name(c->addrtype), c->conn_addr, (int)c->ttl, (int)c->num_of_addresses);
    return SDP_SUCCESS;
}

// Each b= line adds one entry to the list of its level, and the same modifier may occur more than
// once. An unknown modifier fails the line, whereas a value too large to read only drops it.
static sdp_result_code_e sdp_parse_bandwidth(sdp_description_t *sdp_p, uint16_t level, const char *ptr) {
    sdp_bw_t *bw = sdp_level_bw(sdp_p, level);
    if (bw == nullptr) return SDP_FAILURE;
    SDP_TRACE(sdp_p, "%s Parse bandwidth line", sdp_p->debug_str);
    char tmp[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e result;
    ptr = sdp_getnextfieldtok(sdp_p, "b= modifier", ptr, tmp, sizeof tmp, SDP_DELIM_COLON, &result);
    if (sdp_refused(result)) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s No bandwidth type specified for b= ", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    int mod = sdp_name_lookup(tmp, sdp_bw_modifier_val, SDP_MAX_BW_MODIFIER_VAL);
    if (mod < 0) {
        SDP_ERROR(sdp_p, "%s Error: BW Modifier type unsupported (%s).", sdp_p->debug_str, tmp);
        return sdp_fail_param(sdp_p);
    }
    int32_t value = 0;
    // The value is optional: a modifier without a colon is stored with value 0. Once there is a
    // colon, a number must follow.
    if (*ptr == ':') {
        ++ptr;
        const char *start;
        // Remembers where the number begins after any leading blanks, so the message for a refused
        // value can show it from its first character.
        sdp_token_span(ptr, SDP_DELIM_BLANK, &start);
        const uint64_t v = sdp_getnextnumtok64(ptr, &ptr, SDP_DELIM_BLANK, &result);
        if (result == SDP_INVALID_PARAMETER) {
            // No budget can be read from it; the rest of the description stands, as without the line.
            constexpr int kShown = 24;
            // The reader has moved ptr past the refused number, so the difference is its length.
            // At most 24 characters are logged, followed by dots when there were more.
            const int n = static_cast<int>(ptr - start);
            SDP_ERROR(sdp_p, "%s Error: b= value %.*s%s does not fit 64 bits, line ignored.", sdp_p->debug_str,
                      n > kShown ? kShown : n, start, n > kShown ? "..." : "");
            sdp_count_param(sdp_p);
            return SDP_SUCCESS;
        }
        if (result != SDP_SUCCESS) {
            SDP_ERROR(sdp_p, "%s Error: No BW Value specified ", sdp_p->debug_str);
            return sdp_fail_param(sdp_p);
        }
        // A number that fits 64 bits but is too large for the record is lowered to the maximum.
        // For example 5000000000 is beyond any int32_t and is stored as SDP_MAX_BW_VALUE, where a
        // plain cast would give some unrelated number.
        value = v > SDP_MAX_BW_VALUE ? SDP_MAX_BW_VALUE : static_cast<int32_t>(v);
    }
    auto *n = static_cast<sdp_bw_data_t *>(zpr_calloc(1, sizeof(sdp_bw_data_t)));
    if (n == nullptr) {
        sdp_count_param(sdp_p);
        return SDP_NO_RESOURCE;
    }
    n->bw_modifier = (sdp_bw_modifier_e)mod;
    n->bw_val = value;
    // Appending at the tail keeps the order of the text, and sdp_build_bandwidth writes the
    // entries back in that order.
    sdp_bw_data_t **tail = &bw->bw_data_list;
    while (*tail) tail = &(*tail)->next;
    *tail = n;
    bw->bw_data_count++;
    SDP_TRACE(sdp_p, "%s Parsed bw type %s, value %d", sdp_p->debug_str, sdp_get_bw_modifier_name(n->bw_modifier), (int)value);
    return SDP_SUCCESS;
}

// The entry is filled while it still belongs to this function, so each failing path must free it
// before returning. Ownership passes to the description when the entry is linked at the tail of
// the list.
static sdp_result_code_e sdp_parse_timespec(sdp_description_t *sdp_p, uint16_t, const char *ptr) {
    auto *t = static_cast<sdp_timespec_t *>(zpr_calloc(1, sizeof(sdp_timespec_t)));
    if (t == nullptr) {
        sdp_count_resource(sdp_p);
        return SDP_NO_RESOURCE;
    }
    sdp_result_code_e result;
    ptr = sdp_getnextfieldtok(sdp_p, "t= start time", ptr, t->start_time, sizeof t->start_time, SDP_DELIM_BLANK, &result);
    if (sdp_refused(result)) {
        zpr_free(t);
        return sdp_fail_param(sdp_p);
    }
    // Times are checked to be all digits but stay text, which is also how sdp_build_timespec
    // writes them.
    if (result != SDP_SUCCESS || !sdp_all_digits(t->start_time)) {
        SDP_ERROR(sdp_p, "%s Invalid timespec start time specified.", sdp_p->debug_str);
        zpr_free(t);
        return sdp_fail_param(sdp_p);
    }
    ptr = sdp_getnextfieldtok(sdp_p, "t= stop time", ptr, t->stop_time, sizeof t->stop_time, SDP_DELIM_BLANK, &result);
    if (sdp_refused(result)) {
        zpr_free(t);
        return sdp_fail_param(sdp_p);
    }
    if (result != SDP_SUCCESS || !sdp_all_digits(t->stop_time)) {
        SDP_ERROR(sdp_p, "%s Invalid timespec stop time specified.", sdp_p->debug_str);
        zpr_free(t);
        return sdp_fail_param(sdp_p);
    }
    // Several t= lines form a list in the order of the text, and the first one stays at its head.
    sdp_timespec_t **tail = &sdp_p->timespec_p;
    while (*tail) tail = &(*tail)->next;
    *tail = t;
    SDP_TRACE(sdp_p, "%s Parsed timespec line", sdp_p->debug_str);
    return SDP_SUCCESS;
}

static sdp_result_code_e sdp_parse_encryption(sdp_description_t *sdp_p, uint16_t level, const char *ptr) {
    sdp_encryptspec_t *e = sdp_level_encrypt(sdp_p, level);
    if (e == nullptr) return SDP_FAILURE;
    // Cleared first, so that a repeated k= line with the prompt method does not leave the key of
    // the earlier line beside the new type.
    e->encrypt_key[0] = '\0';
    char tmp[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e result;
    ptr = sdp_getnextfieldtok(sdp_p, "k= method", ptr, tmp, sizeof tmp, SDP_DELIM_COLON, &result);
    if (sdp_refused(result)) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s No encryption type specified for k=.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    int t = sdp_name_lookup(tmp, sdp_encrypt, SDP_MAX_ENCRYPT_TYPES);
    if (t < 0) {
        SDP_WARN(sdp_p, "%s Warning: Encryption type unsupported (%s).", sdp_p->debug_str, tmp);
        // An unknown method is kept as unsupported and does not fail the description.
        t = SDP_ENCRYPT_UNSUPPORTED;
    }
    e->encrypt_type = (sdp_encrypt_type_e)t;
    // The method was read up to the colon. The key is then read with blank as its delimiter, so a
    // key that contains colons itself, such as a URI, stays in one piece.
    if (*ptr == ':') ++ptr;
    if (e->encrypt_type != SDP_ENCRYPT_PROMPT) {
        ptr = sdp_getnextfieldtok(sdp_p, "k= key", ptr, e->encrypt_key, sizeof e->encrypt_key, SDP_DELIM_BLANK, &result);
        if (sdp_refused(result)) return sdp_fail_param(sdp_p);
        // Known methods other than prompt must have a key. For an unsupported method it cannot be
        // said whether one is needed, so a missing key is accepted.
        if (result != SDP_SUCCESS && e->encrypt_type != SDP_ENCRYPT_UNSUPPORTED) {
            SDP_ERROR(sdp_p, "%s Warning: No encryption key specified as required.", sdp_p->debug_str);
            return sdp_fail_param(sdp_p);
        }
    }
    // The key itself is never traced.
    SDP_TRACE(sdp_p, "%s Parse encryption type %s, key ****", sdp_p->debug_str, sdp_get_encrypt_name(e->encrypt_type));
    return SDP_SUCCESS;
}

// The tokens left on the line at ptr.
static unsigned sdp_count_tokens(const char *ptr, const sdp_delims &delim) {
    // Used only to report how many words were dropped. Every word moves ptr forward, and an empty
    // span marks the end of the line, so the loop ends.
    unsigned n = 0;
    for (;;) {
        const char *start;
        ptr = sdp_token_span(ptr, delim, &start);
        if (ptr == start) return n;
        ++n;
    }
}

// Reads the payload list of an m= (or X-cap/cdsc) line into the record. The record holds 23
// entries: the first ones are kept and the rest dropped with a warning; a number that does not
// fit an entry, or a word too long for any, is refused and skipped.
sdp_result_code_e sdp_parse_payload_types(sdp_description_t *sdp_p, sdp_mca_t *mca_p, const char *ptr) {
    char tmp[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e result;
    for (;;) {
        // Tested before a word is read, so num_payloads is a free index wherever an entry is
        // stored below. A full list with nothing left on the line gives no warning.
        if (mca_p->num_payloads >= SDP_MAX_PAYLOAD_TYPES) {
            unsigned dropped = sdp_count_tokens(ptr, SDP_DELIM_BLANK);
            if (dropped != 0) {
                SDP_WARN(sdp_p, "%s Warning: Too many payload types found, kept the first %u and dropped %u.", sdp_p->debug_str,
                         (unsigned)SDP_MAX_PAYLOAD_TYPES, dropped);
            }
            break;
        }
        ptr = sdp_getnextfieldtok(sdp_p, "payload type", ptr, tmp, sizeof tmp, SDP_DELIM_BLANK, &result);
        // Going on with the next word relies on the reader returning a position behind the word it
        // refused; otherwise this loop would not advance.
        if (sdp_refused(result)) continue;
        if (result != SDP_SUCCESS) break;
        const size_t n = strlen(tmp);
        bool numeric = sdp_all_digits(tmp);
        if (numeric) {
            // Image over UDPTL takes a named payload such as t38, so a number there is skipped
            // while the rest of the line is still read.
            if (mca_p->media == SDP_MEDIA_IMAGE && mca_p->transport == SDP_TRANSPORT_UDPTL) {
                SDP_WARN(sdp_p, "%s Warning: Numeric payload type not valid for media %s with transport %s.", sdp_p->debug_str,
                         sdp_get_media_name(mca_p->media), sdp_get_transport_name(mca_p->transport));
                continue;
            }
            uint32_t v;
            // Entries are 16 bits wide: 65535 is stored, while 70000 is logged and skipped, since
            // a cast would turn it into 4464.
            if (!sdp_decimal_fits(tmp, n, 0xFFFF, &v)) {
                sdp_log_refused_number(sdp_p, "payload type", tmp, n, 0xFFFF);
                continue;
            }
            // Indicator and value are written as a pair at the same index, because the builder
            // needs the indicator to know whether to print a number or a name.
            mca_p->payload_indicator[mca_p->num_payloads] = SDP_PAYLOAD_NUMERIC;
            mca_p->payload_type[mca_p->num_payloads] = (uint16_t)v;
            mca_p->num_payloads++;
            continue;
        }
        int named = sdp_name_lookup_n(tmp, n, sdp_payload, SDP_MAX_STRING_PAYLOAD_TYPES);
        if (named < 0) {
            SDP_WARN(sdp_p, "%s Warning: Payload type unsupported (%s).", sdp_p->debug_str, tmp);
            continue;
        }
        // On a line of unknown transport we cannot judge the pairing: keep the word as written.
        bool valid = mca_p->transport == SDP_TRANSPORT_UNSUPPORTED ||
                     (named == SDP_PAYLOAD_T38 && mca_p->media == SDP_MEDIA_IMAGE && mca_p->transport == SDP_TRANSPORT_UDPTL) ||
                     (named == SDP_PAYLOAD_XTMR && mca_p->media == SDP_MEDIA_APPLICATION && mca_p->transport == SDP_TRANSPORT_UDP) ||
                     (named == SDP_PAYLOAD_T120 && mca_p->media == SDP_MEDIA_APPLICATION && mca_p->transport == SDP_TRANSPORT_TCP) ||
                     (named == SDP_PAYLOAD_ALL && mca_p->media == SDP_MEDIA_APPLICATION && mca_p->transport == SDP_TRANSPORT_UDPBFCP);
        // With a known transport, each payload name is bound to one media type and one transport.
        // A mismatch loses only this word and not the whole m= line.
        if (!valid) {
            SDP_WARN(sdp_p, "%s Warning: Payload type %s not valid for media %s with transport %s.", sdp_p->debug_str, tmp,
                     sdp_get_media_name(mca_p->media), sdp_get_transport_name(mca_p->transport));
            continue;
        }
        mca_p->payload_indicator[mca_p->num_payloads] = SDP_PAYLOAD_ENUM;
        mca_p->payload_type[mca_p->num_payloads] = (uint16_t)named;
        mca_p->num_payloads++;
    }
    // An m= line without usable payloads is still accepted, so this function returns success in
    // every case and sdp_parse_media does not look at its result.
    if (mca_p->num_payloads == 0) SDP_WARN(sdp_p, "%s Warning: No payload types specified.", sdp_p->debug_str);
    return SDP_SUCCESS;
}

// For AAL2 the rest of the line mixes profile names and payload numbers, where a name opens a new
// profile and numbers belong to the latest one. With transport A already read, "8 9 B 100" gives
// profile A with 8 and 9 and profile B with 100, so num_payloads holds 2 and 1.
static sdp_result_code_e sdp_parse_multiple_profile_payload_types(sdp_description_t *sdp_p, sdp_mca_t *mca_p, const char *ptr) {
    auto *prof = static_cast<sdp_media_profiles_t *>(zpr_calloc(1, sizeof(sdp_media_profiles_t)));
    if (prof == nullptr) {
        sdp_count_resource(sdp_p);
        return SDP_NO_RESOURCE;
    }
    // Attached before anything is parsed, so from here on the record belongs to the media level
    // and is freed with it when the m= line fails.
    mca_p->media_profiles_p = prof;
    // The transport read by sdp_parse_media is itself the first profile. Starting at 1 also keeps
    // the index num_profiles - 1 below from wrapping.
    prof->num_profiles = 1;
    prof->profile[0] = mca_p->transport;
    char tmp[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e result;
    for (;;) {
        ptr = sdp_getnextfieldtok(sdp_p, "payload type", ptr, tmp, sizeof tmp, SDP_DELIM_BLANK, &result);
        if (sdp_refused(result)) continue;
        if (result != SDP_SUCCESS) break;
        int t = sdp_name_lookup(tmp, sdp_transport, SDP_MAX_TRANSPORT_TYPES);
        if (t >= 0 && sdp_is_aal2((sdp_transport_e)t)) {
            if (prof->num_profiles >= SDP_MAX_PROFILES) {
                SDP_WARN(sdp_p, "%s Warning: Too many payload types found, truncating.", sdp_p->debug_str);
                // Reading stops here, because payloads after a profile that could not be stored
                // would be added to the profile before it.
                break;
            }
            prof->profile[prof->num_profiles++] = (sdp_transport_e)t;
            continue;
        }
        uint16_t idx = (uint16_t)(prof->num_profiles - 1);
        if (prof->num_payloads[idx] >= SDP_MAX_PAYLOAD_TYPES) {
            SDP_WARN(sdp_p, "%s Warning: Too many payload types found, truncating.", sdp_p->debug_str);
            // Goes on instead of stopping, since a later word may open another profile that still
            // has room.
            continue;
        }
        if (sdp_all_digits(tmp)) {
            const size_t n = strlen(tmp);
            uint32_t v;
            // The same 16-bit limit as in sdp_parse_payload_types, and a number beyond it is
            // likewise skipped.
            if (!sdp_decimal_fits(tmp, n, 0xFFFF, &v)) {
                sdp_log_refused_number(sdp_p, "payload type", tmp, n, 0xFFFF);
                continue;
            }
            prof->payload_indicator[idx][prof->num_payloads[idx]] = SDP_PAYLOAD_NUMERIC;
            prof->payload_type[idx][prof->num_payloads[idx]] = (uint16_t)v;
            prof->num_payloads[idx]++;
        } else {
            SDP_WARN(sdp_p, "%s Warning: Unsupported payload type found (%s).", sdp_p->debug_str, tmp);
        }
    }
    for (uint16_t i = 0; i < prof->num_profiles; ++i) {
        if (prof->num_payloads[i] == 0) {
            SDP_WARN(sdp_p, "%s Warning: No payload types specified for AAL2 profile %s.", sdp_p->debug_str,
                     sdp_get_transport_name(prof->profile[i]));
        }
    }
    return SDP_SUCCESS;
}

// One trace line per m= line: its port fields in the form they were given, then its transport
// (or each AAL2 profile) with the number of payloads.
static void sdp_trace_media_line(sdp_description_t *sdp_p, const sdp_mca_t *m) {
    // Text beyond this size is cut. The line is put together piece by piece, so that each m= line
    // takes one log entry.
    char line[512];
    char *pos = line, *const end = line + sizeof line;
    auto put = [&](const char *fmt, auto... args) {
        int n = snprintf(pos, (size_t)(end - pos), fmt, args...);
        // snprintf returns the length the text would have had, which may exceed the space. pos
        // then stops at the last byte, so later pieces get a size of 1 and write just the
        // terminator. If the first piece needs 600 characters, pos ends at offset 511.
        if (n > 0) pos = (n < end - pos) ? pos + n : end - 1;
    };
    put("%s Parsed media type %s, ", sdp_p->debug_str,
        m->media == SDP_MEDIA_UNSUPPORTED && m->media_name[0] != '\0' ? m->media_name : sdp_get_media_name(m->media));
    // Widened so that the arguments match %ld and %lu whatever types the fields have. Staying
    // signed also shows negative marker values as such.
    const long port = m->port, vpi = m->vpi, vcci = m->vcci, cid = m->cid;
    const unsigned long vci = m->vci;
    switch (m->port_format) {
    case SDP_PORT_NUM_ONLY: put("Port num %ld, ", port); break;
    case SDP_PORT_NUM_COUNT: put("Port num %ld, count %ld, ", port, (long)m->num_ports); break;
    case SDP_PORT_VPI_VCI: put("VPI/VCI %ld/%lu, ", vpi, vci); break;
    case SDP_PORT_VCCI: put("VCCI %ld, ", vcci); break;
    case SDP_PORT_NUM_VPI_VCI: put("Port %ld, VPI/VCI %ld/%lu, ", port, vpi, vci); break;
    case SDP_PORT_VCCI_CID: put("VCCI %ld, CID %ld, ", vcci, cid); break;
    case SDP_PORT_NUM_VPI_VCI_CID: put("Port %ld, VPI/VCI %ld/%lu, CID %ld, ", port, vpi, vci, cid); break;
    default: break;
    }
    if (m->media_profiles_p != nullptr) {
        for (uint16_t i = 0; i < m->media_profiles_p->num_profiles; ++i)
            put("Profile %s, Num payloads %u ", sdp_get_transport_name(m->media_profiles_p->profile[i]),
                (unsigned)m->media_profiles_p->num_payloads[i]);
    } else {
        put("Transport %s, Num payloads %u",
            m->transport == SDP_TRANSPORT_UNSUPPORTED ? m->transport_name : sdp_get_transport_name(m->transport),
            (unsigned)m->num_payloads);
    }
    sdp_buginf("%s", line);
}

// Reads media type, port, transport and payloads into a new record and links it to the description
// only when all of it is accepted, so a failed m= line adds no media level. The level argument is
// not used, because a new m= line goes to the end of the list whatever the current level is.
static sdp_result_code_e sdp_parse_media(sdp_description_t *sdp_p, uint16_t, const char *ptr) {
    // Keeps level numbers within 16 bits. With at most 0xFFFE records, a loop such as the one in
    // sdp_build can step to 0xFFFF and end; one record more and its counter would wrap to 0.
    if (sdp_p->mca_count == 0xFFFE) return sdp_fail_param(sdp_p);
    sdp_mca_t *m = sdp_alloc_mca();
    if (m == nullptr) {
        sdp_count_resource(sdp_p);
        return SDP_NO_RESOURCE;
    }
    // Until the record is linked, it belongs to this function. Every return after the allocation
    // that reports an error has to go through here, or the record and its profiles leak.
    auto fail = [&](sdp_result_code_e rc) {
        zpr_free(m->media_profiles_p);
        zpr_free(m);
        return rc;
    };
    char tmp[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e result;
    ptr = sdp_getnextfieldtok(sdp_p, "m= media type", ptr, tmp, sizeof tmp, SDP_DELIM_BLANK, &result);
    if (sdp_refused(result)) return fail(sdp_fail_param(sdp_p));
    if (result != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s No media type specified, parse failed.", sdp_p->debug_str);
        return fail(sdp_fail_param(sdp_p));
    }
    int media = sdp_name_lookup(tmp, sdp_media, SDP_MAX_MEDIA_TYPES);
    if (media < 0) {
        SDP_WARN(sdp_p, "%s Warning: Media type unsupported (%s).", sdp_p->debug_str, tmp);
        media = SDP_MEDIA_UNSUPPORTED;
        // The original word is kept because sdp_build_media writes an unsupported media type back
        // by this name.
        sstrncpy(m->media_name, tmp, sizeof m->media_name);
    }
    m->media = (sdp_media_e)media;

    char port_text[SDP_MAX_STRING_LEN + 1];
    ptr = sdp_getnextfieldtok(sdp_p, "m= port", ptr, port_text, sizeof port_text, SDP_DELIM_BLANK, &result);
    if (sdp_refused(result)) return fail(sdp_fail_param(sdp_p));
    if (result != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s No port specified in m= media line, parse failed.", sdp_p->debug_str);
        return fail(sdp_fail_param(sdp_p));
    }
    // What the port numbers mean depends on the transport, which comes after them on the line.
    // They are collected here without interpretation and assigned once the transport is known.
    int32_t fields[4] = {0, 0, 0, 0};
    bool is_choose[4] = {false, false, false, false};
    int num_fields = 0;
    {
        const char *p = port_text;
        while (num_fields < 4 && *p != '\0') {
            sdp_result_code_e r;
            const char *after = p;
            // A "$" is stored as SDP_CHOOSE_PARAM and also marked in is_choose, so that the checks
            // below can tell it from a number without looking at the value.
            if (sdp_getchoosetok(p, &after, SDP_DELIM_SLASH, &r)) {
                fields[num_fields] = SDP_CHOOSE_PARAM;
                is_choose[num_fields] = true;
                ++num_fields;
                p = after;
                continue;
            }
            // Every port field is written back as a 16-bit number: a larger one would come back
            // as another port, so it fails the line.
            uint32_t v = sdp_getnextfieldnum(sdp_p, "m= port field", p, &after, SDP_DELIM_SLASH, 0xFFFF, &r);
            if (sdp_refused(r)) return fail(sdp_fail_param(sdp_p));
            // Text that is neither "$" nor a number ends the collection. If nothing was collected,
            // a known transport fails below because no form has zero fields.
            if (r != SDP_SUCCESS) break;
            fields[num_fields++] = (int32_t)v;
            p = after;
        }
    }
    ptr = sdp_getnextfieldtok(sdp_p, "m= transport", ptr, tmp, sizeof tmp, SDP_DELIM_BLANK, &result);
    if (sdp_refused(result)) return fail(sdp_fail_param(sdp_p));
    if (result != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s No transport protocol type specified, parse failed.", sdp_p->debug_str);
        return fail(sdp_fail_param(sdp_p));
    }
    int transport = sdp_name_lookup(tmp, sdp_transport, SDP_MAX_TRANSPORT_TYPES);
    if (transport < 0) {
        // An unknown transport keeps its m= line as a stream of unsupported transport, so that
        // offer/answer can refuse that one stream with port 0 (RFC 3264) and go on.
        SDP_WARN(sdp_p, "%s Warning: Transport protocol type unsupported (%s).", sdp_p->debug_str, tmp);
        m->transport = SDP_TRANSPORT_UNSUPPORTED;
        sstrncpy(m->transport_name, tmp, sizeof m->transport_name);
        m->port_format = SDP_PORT_NUM_ONLY;
        // Only the first field is kept, so "49170/2" becomes port 49170. Without any field the
        // port is marked invalid.
        m->port = num_fields >= 1 ? fields[0] : SDP_INVALID_VALUE;
        sdp_parse_payload_types(sdp_p, m, ptr);
    } else {
        m->transport = (sdp_transport_e)transport;
        sdp_transport_e t = m->transport;
        bool ok = false;
        // Both flags stay true when there are no fields, which does no harm as the switch has no
        // case for zero. For "$/5" both become false.
        bool all_num = true, all_choose = true;
        for (int i = 0; i < num_fields; ++i) {
            all_num = all_num && !is_choose[i];
            all_choose = all_choose && is_choose[i];
        }
        switch (num_fields) {
        case 1:
            // A single field is a VCCI for AAL1 and has to be a number there. For AAL2 it is a
            // port and may always be "$", for CES10 it is refused, and for the remaining
            // transports "$" needs the permission of the configuration.
            if (t == SDP_TRANSPORT_AAL1AVP) {
                if (all_num) { m->vcci = fields[0]; m->port_format = SDP_PORT_VCCI; ok = true; }
            } else if (sdp_is_aal2(t)) {
                m->port = fields[0]; m->port_format = SDP_PORT_NUM_ONLY; ok = true;
            } else if (t != SDP_TRANSPORT_CES10) {
                if (all_num || sdp_p->conf_p->allow_choose[SDP_CHOOSE_PORTNUM]) {
                    m->port = fields[0]; m->port_format = SDP_PORT_NUM_ONLY; ok = true;
                }
            }
            break;
        case 2:
            // A mix of "$" and a number is refused for every transport, and "$/$" is possible only
            // for AAL2. This is the same pairing rule sdp_build_media applies to VCCI and CID.
            if (!all_num && !(sdp_is_aal2(t) && all_choose)) break;
            // Here the second field is a number of ports: "49170/2" gives port 49170 and num_ports
            // 2, and is written back as "49170/2".
            if (t == SDP_TRANSPORT_RTPAVP || t == SDP_TRANSPORT_UDP || t == SDP_TRANSPORT_LOCAL || t == SDP_TRANSPORT_RTPSAVP) {
                m->port = fields[0]; m->num_ports = fields[1]; m->port_format = SDP_PORT_NUM_COUNT; ok = true;
            } else if (t == SDP_TRANSPORT_UDPTL) {
                // UDPTL takes the form with a count only if the count is 1; any other count leaves
                // ok false and fails the line.
                if (fields[1] == 1) { m->port = fields[0]; m->num_ports = 1; m->port_format = SDP_PORT_NUM_COUNT; ok = true; }
            } else if (t == SDP_TRANSPORT_CES10) {
                m->vpi = fields[0]; m->vci = (uint32_t)fields[1]; m->port_format = SDP_PORT_VPI_VCI; ok = true;
            } else if (sdp_is_aal2(t)) {
                m->vcci = fields[0]; m->cid = fields[1]; m->port_format = SDP_PORT_VCCI_CID; ok = true;
            }
            break;
        case 3:
            // Three fields are accepted for AAL1 alone, as port, VPI and VCI.
            if (all_num && t == SDP_TRANSPORT_AAL1AVP) {
                m->port = fields[0]; m->vpi = fields[1]; m->vci = (uint32_t)fields[2]; m->port_format = SDP_PORT_NUM_VPI_VCI; ok = true;
            }
            break;
        case 4:
            // Four fields are accepted for AAL2 alone, as port, VPI, VCI and CID. This is the form
            // the default case of sdp_build_media writes.
            if (all_num && sdp_is_aal2(t)) {
                m->port = fields[0]; m->vpi = fields[1]; m->vci = (uint32_t)fields[2]; m->cid = fields[3];
                m->port_format = SDP_PORT_NUM_VPI_VCI_CID; ok = true;
            }
            break;
        default: break;
        }
        // A combination of transport and fields that no case accepted fails the whole line, since
        // port_format would not describe the numbers that were read.
        if (!ok) {
            SDP_ERROR(sdp_p, "%s Invalid port format (%s) specified for transport protocol (%s), parse failed.", sdp_p->debug_str,
                      port_text, sdp_get_transport_name(t));
            return fail(sdp_fail_param(sdp_p));
        }
        if (sdp_is_aal2(t)) {
            sdp_result_code_e rc = sdp_parse_multiple_profile_payload_types(sdp_p, m, ptr);
            if (rc != SDP_SUCCESS) return fail(rc == SDP_NO_RESOURCE ? SDP_INVALID_PARAMETER : rc);
        } else {
            sdp_parse_payload_types(sdp_p, m, ptr);
        }
    }
    // From here on the description owns the record. Adding it at the tail makes its position in
    // the list equal to the level number that sdp_parse moves to after this call succeeds.
    sdp_mca_t **tail = &sdp_p->mca_p;
    while (*tail) tail = &(*tail)->next_p;
    *tail = m;
    // Has to stay in step with the list, because sdp_build uses this count to visit the levels and
    // fails if one of them cannot be found.
    sdp_p->mca_count++;
    if (sdp_p->debug_flag[SDP_DEBUG_TRACE]) sdp_trace_media_line(sdp_p, m);
    return SDP_SUCCESS;
}
