// SDP text parser and builder (RFC 4566). sdp_parse reads the text line by line and dispatches
// each line by its token through sdp_token[]; sdp_build walks the description in the order
// v o s i u e p c b t r z k a, then per media level m i c b k a.
#include <cstdio>
#include <cstring>

#include "sipstack/sdp/sdp_private.h"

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
static sdp_result_code_e sdp_build_version(sdp_description_t *, uint16_t, char **, uint16_t);
static sdp_result_code_e sdp_build_owner(sdp_description_t *, uint16_t, char **, uint16_t);
static sdp_result_code_e sdp_build_sessname(sdp_description_t *, uint16_t, char **, uint16_t);
static sdp_result_code_e sdp_build_nothing(sdp_description_t *, uint16_t, char **, uint16_t);
static sdp_result_code_e sdp_build_connection(sdp_description_t *, uint16_t, char **, uint16_t);
static sdp_result_code_e sdp_build_bandwidth(sdp_description_t *, uint16_t, char **, uint16_t);
static sdp_result_code_e sdp_build_timespec(sdp_description_t *, uint16_t, char **, uint16_t);
static sdp_result_code_e sdp_build_encryption(sdp_description_t *, uint16_t, char **, uint16_t);
static sdp_result_code_e sdp_build_media(sdp_description_t *, uint16_t, char **, uint16_t);

// Index order is the order of RFC 4566 and the order lines must have within a level.
const sdp_tokenarray_t sdp_token[SDP_MAX_TOKENS] = {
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

static void sdp_trace_line(sdp_description_t *sdp_p, const char *line, size_t len) {
    char buf[1024];
    if (len > sizeof buf - 1) len = sizeof buf - 1;
    memcpy(buf, line, len);
    buf[len] = '\0';
    sdp_mask_keys(buf, len);
    buginf("%s %s", sdp_p->debug_str, buf);
}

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
    const char *stop = ptr;

    while (ptr < end) {
        // The line ends at a line feed (or a terminating zero) that must lie inside the length.
        const char *nl = ptr;
        while (nl < end && *nl != '\n' && *nl != '\0') ++nl;
        if (nl >= end) {
            SDP_WARN(sdp_p, "%s End of line beyond end of buffer.", sdp_p->debug_str);
            break;
        }
        size_t line_len = (size_t)(nl - ptr);
        if (!error_seen && sdp_p->debug_flag[SDP_DEBUG_TRACE]) sdp_trace_line(sdp_p, ptr, line_len);

        int token = -1;
        if (line_len >= 2) {
            for (int i = 0; i < SDP_MAX_TOKENS; ++i) {
                if (ptr[0] == sdp_token[i].name[0] && ptr[1] == sdp_token[i].name[1]) {
                    token = i;
                    break;
                }
            }
        }
        if (token < 0) {
            if (first_line) {
                SDP_ERROR(sdp_p, "%s Attempt to parse text not recognized as SDP text, parse fails.", sdp_p->debug_str);
                sdp_p->conf_p->num_not_sdp_desc++;
                return SDP_NOT_SDP_DESCRIPTION;
            }
            if (line_len >= 2 && ptr[1] == '=' && !error_seen) unrecognized = true;
            stop = ptr;
            break;
        }
        if (token == SDP_TOKEN_V && !first_line) {
            stop = ptr;
            break;
        }
        const char *next = (*nl == '\n') ? nl + 1 : end;
        stop = next;
        if (!error_seen) {
            bool skip = false;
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
                sdp_result_code_e rc = sdp_token[token].parse_func(sdp_p, level, ptr + 2);
                if (token == SDP_TOKEN_M) {
                    if (rc == SDP_SUCCESS) level = (level == SDP_SESSION_LEVEL) ? 1 : (uint16_t)(level + 1);
                    last_token = SDP_TOKEN_S;
                } else {
                    last_token = token;
                }
                if (rc != SDP_SUCCESS) {
                    result = rc;
                    error_seen = true;
                }
            }
        }
        first_line = false;
        ptr = next;
        if (*nl == '\0') break;
    }
    if (first_line) {
        sdp_p->conf_p->num_not_sdp_desc++;
        return SDP_NOT_SDP_DESCRIPTION;
    }
    if (result == SDP_SUCCESS) result = sdp_validate_sdp(sdp_p);
    *bufp = stop;
    if (result == SDP_SUCCESS && unrecognized) return SDP_UNRECOGNIZED_TOKEN;
    return result;
}

static sdp_result_code_e sdp_parse_version(sdp_description_t *sdp_p, uint16_t, const char *ptr) {
    sdp_result_code_e result;
    uint32_t v = sdp_getnextnumtok(ptr, &ptr, " \t", &result);
    sdp_p->version = (uint16_t)v;
    if (result != SDP_SUCCESS || sdp_p->version != 0) {
        SDP_ERROR(sdp_p, "%s Invalid version (%lu) found, parse failed.", sdp_p->debug_str, (unsigned long)sdp_p->version);
        return sdp_fail_param(sdp_p);
    }
    SDP_TRACE(sdp_p, "%s Parse version line successful, version %u", sdp_p->debug_str, (unsigned)sdp_p->version);
    return SDP_SUCCESS;
}

static bool sdp_all_digits(const char *s) {
    if (*s == '\0') return false;
    for (; *s; ++s) {
        if (*s < '0' || *s > '9') return false;
    }
    return true;
}

// Index of a supported row of a name table, or -1.
static int sdp_supported_lookup(const char *tok, const sdp_namearray_t *table, int count, const bool *supported) {
    for (int i = 0; i < count; ++i) {
        if (supported[i] && sdp_name_match(tok, table[i])) return i;
    }
    return -1;
}

static sdp_result_code_e sdp_parse_owner(sdp_description_t *sdp_p, uint16_t, const char *ptr) {
    char tmp[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e result;
    if (sdp_p->owner_name[0] != '\0') {
        sdp_count_order(sdp_p);
        SDP_WARN(sdp_p, "%s Warning: More than one o= line specified.", sdp_p->debug_str);
    }
    ptr = sdp_getnextstrtok(ptr, sdp_p->owner_name, sizeof sdp_p->owner_name, " \t", &result);
    if (result != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s No owner name specified for o=.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    ptr = sdp_getnextstrtok(ptr, sdp_p->owner_sessid, sizeof sdp_p->owner_sessid, " \t", &result);
    if (result != SDP_SUCCESS || !sdp_all_digits(sdp_p->owner_sessid)) {
        SDP_ERROR(sdp_p, "%s Invalid owner session id specified for o=.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    ptr = sdp_getnextstrtok(ptr, sdp_p->owner_version, sizeof sdp_p->owner_version, " \t", &result);
    if (result != SDP_SUCCESS || !sdp_all_digits(sdp_p->owner_version)) {
        SDP_ERROR(sdp_p, "%s Invalid owner version specified for o=.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    ptr = sdp_getnextstrtok(ptr, tmp, sizeof tmp, " \t", &result);
    if (result != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s No owner network type specified for o=", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    int nt = sdp_supported_lookup(tmp, sdp_nettype, SDP_MAX_NETWORK_TYPES, sdp_p->conf_p->nettype_supported);
    if (nt < 0) {
        SDP_ERROR(sdp_p, "%s Owner network type unsupported (%s)", sdp_p->debug_str, tmp);
        return sdp_fail_param(sdp_p);
    }
    sdp_p->owner_network_type = (sdp_nettype_e)nt;
    ptr = sdp_getnextstrtok(ptr, tmp, sizeof tmp, " \t", &result);
    if (result != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s No owner address type specified for o=.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    int at = sdp_supported_lookup(tmp, sdp_addrtype, SDP_MAX_ADDR_TYPES, sdp_p->conf_p->addrtype_supported);
    if (at < 0) {
        if (nt != SDP_NT_ATM) {
            SDP_ERROR(sdp_p, "%s Owner address type unsupported (%s)", sdp_p->debug_str, tmp);
            return sdp_fail_param(sdp_p);
        }
        at = SDP_AT_UNSUPPORTED;
    }
    sdp_p->owner_addr_type = (sdp_addrtype_e)at;
    ptr = sdp_getnextstrtok(ptr, sdp_p->owner_addr, sizeof sdp_p->owner_addr, " \t", &result);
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

static void sdp_copy_rest_of_line(char *dst, size_t size, const char *ptr) {
    size_t n = sdp_line_length(ptr);
    if (n > size - 1) n = size - 1;
    memcpy(dst, ptr, n);
    dst[n] = '\0';
}

static sdp_result_code_e sdp_parse_sessname(sdp_description_t *sdp_p, uint16_t, const char *ptr) {
    if (sdp_p->sessname[0] != '\0') {
        sdp_count_order(sdp_p);
        SDP_WARN(sdp_p, "%s Warning: More than one s= line specified.", sdp_p->debug_str);
    }
    sdp_copy_rest_of_line(sdp_p->sessname, sizeof sdp_p->sessname, ptr);
    if (sdp_p->sessname[0] == '\0') SDP_WARN(sdp_p, "%s Warning: No session name specified.", sdp_p->debug_str);
    SDP_TRACE(sdp_p, "%s Parse session name, %s", sdp_p->debug_str, sdp_p->sessname);
    return SDP_SUCCESS;
}

static sdp_result_code_e sdp_parse_sessinfo(sdp_description_t *sdp_p, uint16_t level, const char *ptr) {
    if (level == SDP_SESSION_LEVEL) {
        if (sdp_p->sessinfo_found) {
            sdp_count_order(sdp_p);
            SDP_WARN(sdp_p, "%s Warning: More than one i= line specified.", sdp_p->debug_str);
        }
        sdp_p->sessinfo_found = true;
    } else {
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
    if (sdp_p->uri_found) {
        sdp_count_order(sdp_p);
        SDP_WARN(sdp_p, "%s Warning: More than one u= line specified.", sdp_p->debug_str);
    }
    sdp_p->uri_found = true;
    if (sdp_line_length(ptr) == 0) SDP_WARN(sdp_p, "%s Warning: No URI info specified.", sdp_p->debug_str);
    SDP_TRACE(sdp_p, "%s Parsed URI line.", sdp_p->debug_str);
    return SDP_SUCCESS;
}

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

static sdp_result_code_e sdp_parse_connection(sdp_description_t *sdp_p, uint16_t level, const char *ptr) {
    sdp_conn_t *c = sdp_level_conn(sdp_p, level);
    if (c == nullptr) return SDP_FAILURE;
    if (c->nettype != SDP_NT_INVALID) {
        SDP_ERROR(sdp_p, "%s c= line specified twice at same level, parse failed.", sdp_p->debug_str);
        sdp_count_order(sdp_p);
        return SDP_INVALID_TOKEN_ORDERING;
    }
    char tmp[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e result;
    ptr = sdp_getnextstrtok(ptr, tmp, sizeof tmp, " \t", &result);
    if (result != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s No connection network type specified for c=.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    int nt = sdp_supported_lookup(tmp, sdp_nettype, SDP_MAX_NETWORK_TYPES, sdp_p->conf_p->nettype_supported);
    if (nt < 0) {
        SDP_WARN(sdp_p, "%s Warning: Connection network type unsupported (%s) for c=.", sdp_p->debug_str, tmp);
        nt = SDP_NT_UNSUPPORTED;
    }
    c->nettype = (sdp_nettype_e)nt;
    ptr = sdp_getnextstrtok(ptr, tmp, sizeof tmp, " \t", &result);
    if (result != SDP_SUCCESS) {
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
    char addr[SDP_MAX_STRING_LEN + 1];
    ptr = sdp_getnextstrtok(ptr, addr, sizeof addr, " \t", &result);
    if (result != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s No connection address specified for c=.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    sstrncpy(c->conn_addr, addr, sizeof c->conn_addr);
    // An IPv4 address whose first number is 224..239 is multicast.
    int mcast_bits = 0, digits = 0;
    while (digits < 3 && addr[digits] >= '0' && addr[digits] <= '9') mcast_bits = mcast_bits * 10 + (addr[digits++] - '0');
    if (digits > 0 && mcast_bits >= 224 && mcast_bits <= 239) {
        c->is_multicast = true;
        buginf("%s Parsed to be a multicast address with mcast bits %d", sdp_p->debug_str, mcast_bits);
    }
    char *slash = strchr(addr, '/');
    if (c->addrtype != SDP_AT_EPN && slash != nullptr) {
        if (!c->is_multicast) {
            buginf("%s Only multicast addresses allowed with slashes", sdp_p->debug_str);
            return sdp_fail_param(sdp_p);
        }
        buginf("%s A multicast address with slash %s", sdp_p->debug_str, addr);
        c->conn_addr[slash - addr] = '\0';
        const char *p = slash + 1;
        char *second = strchr(slash + 1, '/');
        sdp_result_code_e r;
        uint32_t ttl = sdp_getnextnumtok(p, &p, "/", &r);
        if (r != SDP_SUCCESS || second == slash + 1) {
            SDP_ERROR(sdp_p, "%s No ttl value specified for this multicast addr with a slash", sdp_p->debug_str);
            return sdp_fail_param(sdp_p);
        }
        if (ttl > 255) {
            SDP_ERROR(sdp_p, "%s Invalid TTL: Value must be in the range 0-255 ", sdp_p->debug_str);
            return sdp_fail_param(sdp_p);
        }
        c->ttl = (uint16_t)ttl;
        if (second != nullptr) {
            buginf("%s Found a num addr field for multicast addr %s ", sdp_p->debug_str, addr);
            uint32_t n = sdp_getnextnumtok(second + 1, &p, "/", &r);
            if (r != SDP_SUCCESS || n == 0 || n > 0xFFFF) {
                SDP_ERROR(sdp_p, "%s Invalid Num of addresses: Value must be > 0 ", sdp_p->debug_str);
                return sdp_fail_param(sdp_p);
            }
            c->num_of_addresses = (uint16_t)n;
        }
    }
    if (strcmp(c->conn_addr, "$") == 0 && !sdp_p->conf_p->allow_choose[SDP_CHOOSE_CONN_ADDR]) {
        SDP_WARN(sdp_p, "%s Warning: Choose parameter for connection address specified but not allowed.", sdp_p->debug_str);
    }
    SDP_TRACE(sdp_p, "%s Parse connection: network %s, address type %s, address %s ttl= %d num of addresses = %d", sdp_p->debug_str,
              sdp_get_network_name(c->nettype), sdp_get_address_name(c->addrtype), c->conn_addr, (int)c->ttl, (int)c->num_of_addresses);
    return SDP_SUCCESS;
}

static sdp_result_code_e sdp_parse_bandwidth(sdp_description_t *sdp_p, uint16_t level, const char *ptr) {
    sdp_bw_t *bw = sdp_level_bw(sdp_p, level);
    if (bw == nullptr) return SDP_FAILURE;
    SDP_TRACE(sdp_p, "%s Parse bandwidth line", sdp_p->debug_str);
    char tmp[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e result;
    ptr = sdp_getnextstrtok(ptr, tmp, sizeof tmp, ":", &result);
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
    if (*ptr == ':') {
        ++ptr;
        uint32_t v = sdp_getnextnumtok(ptr, &ptr, " \t", &result);
        if (result != SDP_SUCCESS) {
            SDP_ERROR(sdp_p, "%s Error: No BW Value specified ", sdp_p->debug_str);
            return sdp_fail_param(sdp_p);
        }
        value = (int32_t)v;
    }
    auto *n = static_cast<sdp_bw_data_t *>(zpr_calloc(1, sizeof(sdp_bw_data_t)));
    if (n == nullptr) {
        sdp_count_param(sdp_p);
        return SDP_NO_RESOURCE;
    }
    n->bw_modifier = (sdp_bw_modifier_e)mod;
    n->bw_val = value;
    sdp_bw_data_t **tail = &bw->bw_data_list;
    while (*tail) tail = &(*tail)->next;
    *tail = n;
    bw->bw_data_count++;
    SDP_TRACE(sdp_p, "%s Parsed bw type %s, value %d", sdp_p->debug_str, sdp_get_bw_modifier_name(n->bw_modifier), (int)value);
    return SDP_SUCCESS;
}

static sdp_result_code_e sdp_parse_timespec(sdp_description_t *sdp_p, uint16_t, const char *ptr) {
    auto *t = static_cast<sdp_timespec_t *>(zpr_calloc(1, sizeof(sdp_timespec_t)));
    if (t == nullptr) {
        sdp_count_resource(sdp_p);
        return SDP_NO_RESOURCE;
    }
    sdp_result_code_e result;
    ptr = sdp_getnextstrtok(ptr, t->start_time, sizeof t->start_time, " \t", &result);
    if (result != SDP_SUCCESS || !sdp_all_digits(t->start_time)) {
        SDP_ERROR(sdp_p, "%s Invalid timespec start time specified.", sdp_p->debug_str);
        zpr_free(t);
        return sdp_fail_param(sdp_p);
    }
    ptr = sdp_getnextstrtok(ptr, t->stop_time, sizeof t->stop_time, " \t", &result);
    if (result != SDP_SUCCESS || !sdp_all_digits(t->stop_time)) {
        SDP_ERROR(sdp_p, "%s Invalid timespec stop time specified.", sdp_p->debug_str);
        zpr_free(t);
        return sdp_fail_param(sdp_p);
    }
    sdp_timespec_t **tail = &sdp_p->timespec_p;
    while (*tail) tail = &(*tail)->next;
    *tail = t;
    SDP_TRACE(sdp_p, "%s Parsed timespec line", sdp_p->debug_str);
    return SDP_SUCCESS;
}

static sdp_result_code_e sdp_parse_encryption(sdp_description_t *sdp_p, uint16_t level, const char *ptr) {
    sdp_encryptspec_t *e = sdp_level_encrypt(sdp_p, level);
    if (e == nullptr) return SDP_FAILURE;
    e->encrypt_key[0] = '\0';
    char tmp[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e result;
    ptr = sdp_getnextstrtok(ptr, tmp, sizeof tmp, ":", &result);
    if (result != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s No encryption type specified for k=.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    int t = sdp_name_lookup(tmp, sdp_encrypt, SDP_MAX_ENCRYPT_TYPES);
    if (t < 0) {
        SDP_WARN(sdp_p, "%s Warning: Encryption type unsupported (%s).", sdp_p->debug_str, tmp);
        t = SDP_ENCRYPT_UNSUPPORTED;
    }
    e->encrypt_type = (sdp_encrypt_type_e)t;
    if (*ptr == ':') ++ptr;
    if (e->encrypt_type != SDP_ENCRYPT_PROMPT) {
        ptr = sdp_getnextstrtok(ptr, e->encrypt_key, sizeof e->encrypt_key, " \t", &result);
        if (result != SDP_SUCCESS && e->encrypt_type != SDP_ENCRYPT_UNSUPPORTED) {
            SDP_ERROR(sdp_p, "%s Warning: No encryption key specified as required.", sdp_p->debug_str);
            return sdp_fail_param(sdp_p);
        }
    }
    // The key itself is never traced.
    SDP_TRACE(sdp_p, "%s Parse encryption type %s, key ****", sdp_p->debug_str, sdp_get_encrypt_name(e->encrypt_type));
    return SDP_SUCCESS;
}

// Reads the payload list of an m= (or X-cap/cdsc) line into the record.
sdp_result_code_e sdp_parse_payload_types(sdp_description_t *sdp_p, sdp_mca_t *mca_p, const char *ptr) {
    char tmp[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e result;
    while (mca_p->num_payloads < SDP_MAX_PAYLOAD_TYPES) {
        ptr = sdp_getnextstrtok(ptr, tmp, sizeof tmp, " \t", &result);
        if (result != SDP_SUCCESS) break;
        bool numeric = sdp_all_digits(tmp);
        if (numeric) {
            if (mca_p->media == SDP_MEDIA_IMAGE && mca_p->transport == SDP_TRANSPORT_UDPTL) {
                SDP_WARN(sdp_p, "%s Warning: Numeric payload type not valid for media %s with transport %s.", sdp_p->debug_str,
                         sdp_get_media_name(mca_p->media), sdp_get_transport_name(mca_p->transport));
                continue;
            }
            uint32_t v = 0;
            for (const char *p = tmp; *p && v <= 0xFFFF; ++p) v = v * 10 + (uint32_t)(*p - '0');
            mca_p->payload_indicator[mca_p->num_payloads] = SDP_PAYLOAD_NUMERIC;
            mca_p->payload_type[mca_p->num_payloads] = (uint16_t)v;
            mca_p->num_payloads++;
            continue;
        }
        int named = sdp_name_lookup(tmp, sdp_payload, SDP_MAX_STRING_PAYLOAD_TYPES);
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
        if (!valid) {
            SDP_WARN(sdp_p, "%s Warning: Payload type %s not valid for media %s with transport %s.", sdp_p->debug_str, tmp,
                     sdp_get_media_name(mca_p->media), sdp_get_transport_name(mca_p->transport));
            continue;
        }
        mca_p->payload_indicator[mca_p->num_payloads] = SDP_PAYLOAD_ENUM;
        mca_p->payload_type[mca_p->num_payloads] = (uint16_t)named;
        mca_p->num_payloads++;
    }
    if (mca_p->num_payloads == 0) SDP_WARN(sdp_p, "%s Warning: No payload types specified.", sdp_p->debug_str);
    return SDP_SUCCESS;
}

static bool sdp_is_aal2(sdp_transport_e t) {
    return t == SDP_TRANSPORT_AAL2_ITU || t == SDP_TRANSPORT_AAL2_ATMF || t == SDP_TRANSPORT_AAL2_CUSTOM;
}

static sdp_result_code_e sdp_parse_multiple_profile_payload_types(sdp_description_t *sdp_p, sdp_mca_t *mca_p, const char *ptr) {
    auto *prof = static_cast<sdp_media_profiles_t *>(zpr_calloc(1, sizeof(sdp_media_profiles_t)));
    if (prof == nullptr) {
        sdp_count_resource(sdp_p);
        return SDP_NO_RESOURCE;
    }
    mca_p->media_profiles_p = prof;
    prof->num_profiles = 1;
    prof->profile[0] = mca_p->transport;
    char tmp[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e result;
    for (;;) {
        ptr = sdp_getnextstrtok(ptr, tmp, sizeof tmp, " \t", &result);
        if (result != SDP_SUCCESS) break;
        int t = sdp_name_lookup(tmp, sdp_transport, SDP_MAX_TRANSPORT_TYPES);
        if (t >= 0 && sdp_is_aal2((sdp_transport_e)t)) {
            if (prof->num_profiles >= SDP_MAX_PROFILES) {
                SDP_WARN(sdp_p, "%s Warning: Too many payload types found, truncating.", sdp_p->debug_str);
                break;
            }
            prof->profile[prof->num_profiles++] = (sdp_transport_e)t;
            continue;
        }
        uint16_t idx = (uint16_t)(prof->num_profiles - 1);
        if (prof->num_payloads[idx] >= SDP_MAX_PAYLOAD_TYPES) {
            SDP_WARN(sdp_p, "%s Warning: Too many payload types found, truncating.", sdp_p->debug_str);
            continue;
        }
        if (sdp_all_digits(tmp)) {
            uint32_t v = 0;
            for (const char *p = tmp; *p && v <= 0xFFFF; ++p) v = v * 10 + (uint32_t)(*p - '0');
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
    char line[512];
    char *pos = line, *const end = line + sizeof line;
    auto put = [&](const char *fmt, auto... args) {
        int n = snprintf(pos, (size_t)(end - pos), fmt, args...);
        if (n > 0) pos = (n < end - pos) ? pos + n : end - 1;
    };
    put("%s Parsed media type %s, ", sdp_p->debug_str,
        m->media == SDP_MEDIA_UNSUPPORTED && m->media_name[0] != '\0' ? m->media_name : sdp_get_media_name(m->media));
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
    buginf("%s", line);
}

static sdp_result_code_e sdp_parse_media(sdp_description_t *sdp_p, uint16_t, const char *ptr) {
    if (sdp_p->mca_count == 0xFFFE) return sdp_fail_param(sdp_p);
    sdp_mca_t *m = sdp_alloc_mca();
    if (m == nullptr) {
        sdp_count_resource(sdp_p);
        return SDP_NO_RESOURCE;
    }
    auto fail = [&](sdp_result_code_e rc) {
        zpr_free(m->media_profiles_p);
        zpr_free(m);
        return rc;
    };
    char tmp[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e result;
    ptr = sdp_getnextstrtok(ptr, tmp, sizeof tmp, " \t", &result);
    if (result != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s No media type specified, parse failed.", sdp_p->debug_str);
        return fail(sdp_fail_param(sdp_p));
    }
    int media = sdp_name_lookup(tmp, sdp_media, SDP_MAX_MEDIA_TYPES);
    if (media < 0) {
        SDP_WARN(sdp_p, "%s Warning: Media type unsupported (%s).", sdp_p->debug_str, tmp);
        media = SDP_MEDIA_UNSUPPORTED;
        sstrncpy(m->media_name, tmp, sizeof m->media_name);
    }
    m->media = (sdp_media_e)media;

    char port_text[SDP_MAX_STRING_LEN + 1];
    ptr = sdp_getnextstrtok(ptr, port_text, sizeof port_text, " \t", &result);
    if (result != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s No port specified in m= media line, parse failed.", sdp_p->debug_str);
        return fail(sdp_fail_param(sdp_p));
    }
    int32_t fields[4] = {0, 0, 0, 0};
    bool is_choose[4] = {false, false, false, false};
    int num_fields = 0;
    {
        const char *p = port_text;
        while (num_fields < 4 && *p != '\0') {
            sdp_result_code_e r;
            const char *after = p;
            if (sdp_getchoosetok(p, &after, "/", &r)) {
                fields[num_fields] = SDP_CHOOSE_PARAM;
                is_choose[num_fields] = true;
                ++num_fields;
                p = after;
                continue;
            }
            uint32_t v = sdp_getnextnumtok(p, &after, "/", &r);
            if (r != SDP_SUCCESS) break;
            fields[num_fields++] = (int32_t)v;
            p = after;
        }
    }
    ptr = sdp_getnextstrtok(ptr, tmp, sizeof tmp, " \t", &result);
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
        m->port = num_fields >= 1 ? fields[0] : SDP_INVALID_VALUE;
        sdp_parse_payload_types(sdp_p, m, ptr);
    } else {
        m->transport = (sdp_transport_e)transport;
        sdp_transport_e t = m->transport;
        bool ok = false;
        bool all_num = true, all_choose = true;
        for (int i = 0; i < num_fields; ++i) {
            all_num = all_num && !is_choose[i];
            all_choose = all_choose && is_choose[i];
        }
        switch (num_fields) {
        case 1:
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
            if (!all_num && !(sdp_is_aal2(t) && all_choose)) break;
            if (t == SDP_TRANSPORT_RTPAVP || t == SDP_TRANSPORT_UDP || t == SDP_TRANSPORT_LOCAL || t == SDP_TRANSPORT_RTPSAVP) {
                m->port = fields[0]; m->num_ports = fields[1]; m->port_format = SDP_PORT_NUM_COUNT; ok = true;
            } else if (t == SDP_TRANSPORT_UDPTL) {
                if (fields[1] == 1) { m->port = fields[0]; m->num_ports = 1; m->port_format = SDP_PORT_NUM_COUNT; ok = true; }
            } else if (t == SDP_TRANSPORT_CES10) {
                m->vpi = fields[0]; m->vci = (uint32_t)fields[1]; m->port_format = SDP_PORT_VPI_VCI; ok = true;
            } else if (sdp_is_aal2(t)) {
                m->vcci = fields[0]; m->cid = fields[1]; m->port_format = SDP_PORT_VCCI_CID; ok = true;
            }
            break;
        case 3:
            if (all_num && t == SDP_TRANSPORT_AAL1AVP) {
                m->port = fields[0]; m->vpi = fields[1]; m->vci = (uint32_t)fields[2]; m->port_format = SDP_PORT_NUM_VPI_VCI; ok = true;
            }
            break;
        case 4:
            if (all_num && sdp_is_aal2(t)) {
                m->port = fields[0]; m->vpi = fields[1]; m->vci = (uint32_t)fields[2]; m->cid = fields[3];
                m->port_format = SDP_PORT_NUM_VPI_VCI_CID; ok = true;
            }
            break;
        default: break;
        }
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
    sdp_mca_t **tail = &sdp_p->mca_p;
    while (*tail) tail = &(*tail)->next_p;
    *tail = m;
    sdp_p->mca_count++;
    if (sdp_p->debug_flag[SDP_DEBUG_TRACE]) sdp_trace_media_line(sdp_p, m);
    return SDP_SUCCESS;
}

// --- build -----------------------------------------------------------------------------------

sdp_result_code_e sdp_build(sdp_description_t *sdp_p, char **bufp, uint16_t len) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;
    if (bufp == nullptr || *bufp == nullptr) return SDP_NULL_BUF_PTR;
    if (len == 0) return SDP_POTENTIAL_SDP_OVERFLOW;
    SDP_TRACE(sdp_p, "%s Trace SDP Build:", sdp_p->debug_str);
    sdp_p->conf_p->num_builds++;
    sdp_p->build_overflow = false;
    char *const start = *bufp;
    char *const end = start + len;
    *start = '\0';
    sdp_result_code_e result = SDP_SUCCESS;
    auto room = [&]() -> uint16_t { return *bufp < end ? (uint16_t)(end - *bufp) : 0; };
    for (int i = SDP_TOKEN_V; i <= SDP_TOKEN_A && result == SDP_SUCCESS && room() > 0; ++i) {
        result = sdp_token[i].build_func(sdp_p, SDP_SESSION_LEVEL, bufp, room());
    }
    for (uint16_t level = 1; level <= sdp_p->mca_count && result == SDP_SUCCESS && room() > 0; ++level) {
        result = sdp_build_media(sdp_p, level, bufp, room());
        static const int media_tokens[] = {SDP_TOKEN_I, SDP_TOKEN_C, SDP_TOKEN_B, SDP_TOKEN_K, SDP_TOKEN_A};
        for (int t : media_tokens) {
            if (result != SDP_SUCCESS || room() == 0) break;
            result = sdp_token[t].build_func(sdp_p, level, bufp, room());
        }
    }
    if (result != SDP_SUCCESS) return result;
    // A text that did not fit whole is a failure, never a shorter text.
    if (sdp_p->build_overflow || room() == 0) {
        SDP_ERROR(sdp_p, "%s SDP text does not fit the %u byte buffer, build failed.", sdp_p->debug_str, (unsigned)len);
        return SDP_POTENTIAL_SDP_OVERFLOW;
    }
    return SDP_SUCCESS;
}

static sdp_result_code_e sdp_build_nothing(sdp_description_t *, uint16_t, char **, uint16_t) { return SDP_SUCCESS; }

static sdp_result_code_e sdp_build_version(sdp_description_t *sdp_p, uint16_t, char **bufp, uint16_t len) {
    if (sdp_p->version == (uint32_t)SDP_INVALID_VALUE) {
        if (sdp_p->conf_p->version_reqd) {
            SDP_ERROR(sdp_p, "%s Invalid version for v= line, build failed.", sdp_p->debug_str);
            return sdp_fail_param(sdp_p);
        }
        return SDP_SUCCESS;
    }
    if (sdp_append(sdp_p, bufp, *bufp + len, "v=%u\r\n", (unsigned)(uint16_t)sdp_p->version))
        SDP_TRACE(sdp_p, "%s Built v= version line", sdp_p->debug_str);
    return SDP_SUCCESS;
}

static sdp_result_code_e sdp_build_owner(sdp_description_t *sdp_p, uint16_t, char **bufp, uint16_t len) {
    char *end = *bufp + len;
    if (sdp_p->owner_name[0] != '\0' && sdp_p->owner_network_type == SDP_NT_ATM && sdp_p->owner_addr_type == SDP_AT_INVALID) {
        sdp_append(sdp_p, bufp, end, "o=%s %s %s %s - -\r\n", sdp_p->owner_name, sdp_p->owner_sessid, sdp_p->owner_version,
                   sdp_get_network_name(sdp_p->owner_network_type));
    } else if (sdp_p->owner_name[0] != '\0' && (unsigned)sdp_p->owner_network_type < SDP_MAX_NETWORK_TYPES &&
               ((unsigned)sdp_p->owner_addr_type < SDP_MAX_ADDR_TYPES) && sdp_p->owner_addr[0] != '\0') {
        sdp_append(sdp_p, bufp, end, "o=%s %s %s %s %s %s\r\n", sdp_p->owner_name, sdp_p->owner_sessid, sdp_p->owner_version,
                   sdp_get_network_name(sdp_p->owner_network_type), sdp_get_address_name(sdp_p->owner_addr_type), sdp_p->owner_addr);
    } else {
        if (sdp_p->conf_p->owner_reqd) {
            SDP_ERROR(sdp_p, "%s Invalid params for o= owner line, build failed.", sdp_p->debug_str);
            return sdp_fail_param(sdp_p);
        }
        return SDP_SUCCESS;
    }
    SDP_TRACE(sdp_p, "%s Built o= owner line", sdp_p->debug_str);
    return SDP_SUCCESS;
}

static sdp_result_code_e sdp_build_sessname(sdp_description_t *sdp_p, uint16_t, char **bufp, uint16_t len) {
    if (sdp_p->sessname[0] == '\0') {
        if (sdp_p->conf_p->session_name_reqd) {
            SDP_ERROR(sdp_p, "%s No param defined for s= session name line, build failed.", sdp_p->debug_str);
            return sdp_fail_param(sdp_p);
        }
        return SDP_SUCCESS;
    }
    sdp_append(sdp_p, bufp, *bufp + len, "s=%s\r\n", sdp_p->sessname);
    SDP_TRACE(sdp_p, "%s Built s= session name line", sdp_p->debug_str);
    return SDP_SUCCESS;
}

static sdp_result_code_e sdp_build_connection(sdp_description_t *sdp_p, uint16_t level, char **bufp, uint16_t len) {
    sdp_conn_t *c = sdp_level_conn(sdp_p, level);
    if (c == nullptr) return SDP_FAILURE;
    char *end = *bufp + len;
    if (c->nettype == SDP_NT_ATM && c->addrtype == SDP_AT_INVALID) {
        sdp_append(sdp_p, bufp, end, "c=%s\r\n", sdp_get_network_name(c->nettype));
    } else if ((unsigned)c->nettype < SDP_MAX_NETWORK_TYPES && (unsigned)c->addrtype < SDP_MAX_ADDR_TYPES && c->conn_addr[0] != '\0') {
        const char *nt = sdp_get_network_name(c->nettype), *at = sdp_get_address_name(c->addrtype);
        if (!c->is_multicast) {
            sdp_append(sdp_p, bufp, end, "c=%s %s %s\r\n", nt, at, c->conn_addr);
        } else if (c->num_of_addresses < 2) {
            sdp_append(sdp_p, bufp, end, "c=%s %s %s/%d\r\n", nt, at, c->conn_addr, (int)c->ttl);
        } else {
            sdp_append(sdp_p, bufp, end, "c=%s %s %s/%d/%d\r\n", nt, at, c->conn_addr, (int)c->ttl, (int)c->num_of_addresses);
        }
    } else {
        return SDP_SUCCESS;
    }
    SDP_TRACE(sdp_p, "%s Built c= connection line", sdp_p->debug_str);
    return SDP_SUCCESS;
}

static sdp_result_code_e sdp_build_bandwidth(sdp_description_t *sdp_p, uint16_t level, char **bufp, uint16_t len) {
    sdp_bw_t *bw = sdp_level_bw(sdp_p, level);
    if (bw == nullptr) return SDP_FAILURE;
    char *end = *bufp + len;
    for (sdp_bw_data_t *p = bw->bw_data_list; p != nullptr; p = p->next) {
        sdp_append(sdp_p, bufp, end, "b=%s:%d\r\n", sdp_get_bw_modifier_name(p->bw_modifier), (int)p->bw_val);
        SDP_TRACE(sdp_p, "%s Built b=%s:%d bandwidth line", sdp_p->debug_str, sdp_get_bw_modifier_name(p->bw_modifier), (int)p->bw_val);
    }
    return SDP_SUCCESS;
}

static sdp_result_code_e sdp_build_timespec(sdp_description_t *sdp_p, uint16_t, char **bufp, uint16_t len) {
    if (sdp_p->timespec_p == nullptr) {
        if (sdp_p->conf_p->timespec_reqd) {
            SDP_ERROR(sdp_p, "%s Invalid params for t= time line, build failed.", sdp_p->debug_str);
            return sdp_fail_param(sdp_p);
        }
        return SDP_SUCCESS;
    }
    sdp_append(sdp_p, bufp, *bufp + len, "t=%s %s\r\n", sdp_p->timespec_p->start_time, sdp_p->timespec_p->stop_time);
    SDP_TRACE(sdp_p, "%s Built t= timespec line", sdp_p->debug_str);
    return SDP_SUCCESS;
}

static sdp_result_code_e sdp_build_encryption(sdp_description_t *sdp_p, uint16_t level, char **bufp, uint16_t len) {
    sdp_encryptspec_t *e = sdp_level_encrypt(sdp_p, level);
    if (e == nullptr) return SDP_FAILURE;
    char *end = *bufp + len;
    if (e->encrypt_type == SDP_ENCRYPT_PROMPT) {
        sdp_append(sdp_p, bufp, end, "k=%s\r\n", sdp_get_encrypt_name(e->encrypt_type));
    } else if ((e->encrypt_type == SDP_ENCRYPT_CLEAR || e->encrypt_type == SDP_ENCRYPT_BASE64 || e->encrypt_type == SDP_ENCRYPT_URI) &&
               e->encrypt_key[0] != '\0') {
        sdp_append(sdp_p, bufp, end, "k=%s:%s\r\n", sdp_get_encrypt_name(e->encrypt_type), e->encrypt_key);
    } else {
        return SDP_SUCCESS;
    }
    SDP_TRACE(sdp_p, "%s Built k= encryption line", sdp_p->debug_str);
    return SDP_SUCCESS;
}

static sdp_result_code_e sdp_build_media(sdp_description_t *sdp_p, uint16_t level, char **bufp, uint16_t len) {
    sdp_mca_t *m = sdp_find_media_level(sdp_p, level);
    if (m == nullptr) return SDP_FAILURE;
    bool unsupported_transport = m->transport == SDP_TRANSPORT_UNSUPPORTED && m->transport_name[0] != '\0';
    bool unsupported_media = m->media == SDP_MEDIA_UNSUPPORTED && m->media_name[0] != '\0';
    if (((unsigned)m->media >= SDP_MAX_MEDIA_TYPES && !unsupported_media) || (unsigned)m->port_format >= SDP_MAX_PORT_FORMAT_TYPES ||
        ((unsigned)m->transport >= SDP_MAX_TRANSPORT_TYPES && !unsupported_transport)) {
        SDP_ERROR(sdp_p, "%s Invalid params for m= media line, build failed.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    char *start = *bufp;
    char *end = *bufp + len;
    sdp_append(sdp_p, bufp, end, "m=%s ", unsupported_media ? m->media_name : sdp_get_media_name(m->media));
    switch (m->port_format) {
    case SDP_PORT_NUM_ONLY:
        if (m->port == SDP_CHOOSE_PARAM) sdp_append(sdp_p, bufp, end, "$ ");
        else sdp_append(sdp_p, bufp, end, "%u ", (unsigned)(uint16_t)m->port);
        break;
    case SDP_PORT_NUM_COUNT: sdp_append(sdp_p, bufp, end, "%u/%u ", (unsigned)(uint16_t)m->port, (unsigned)(uint16_t)m->num_ports); break;
    case SDP_PORT_VPI_VCI: sdp_append(sdp_p, bufp, end, "%u/%u ", (unsigned)(uint16_t)m->vpi, (unsigned)(uint16_t)m->vci); break;
    case SDP_PORT_VCCI: sdp_append(sdp_p, bufp, end, "%u ", (unsigned)(uint16_t)m->vcci); break;
    case SDP_PORT_NUM_VPI_VCI:
        sdp_append(sdp_p, bufp, end, "%u/%u/%u ", (unsigned)(uint16_t)m->port, (unsigned)(uint16_t)m->vpi, (unsigned)(uint16_t)m->vci);
        break;
    case SDP_PORT_VCCI_CID:
        if (m->vcci == SDP_CHOOSE_PARAM && m->cid == SDP_CHOOSE_PARAM) {
            sdp_append(sdp_p, bufp, end, "$/$ ");
        } else if (m->vcci != SDP_CHOOSE_PARAM && m->cid != SDP_CHOOSE_PARAM) {
            sdp_append(sdp_p, bufp, end, "%u/%u ", (unsigned)(uint16_t)m->vcci, (unsigned)(uint16_t)m->cid);
        } else {
            sdp_rewind(bufp, start);
            SDP_ERROR(sdp_p, "%s Invalid params for m= port parameter, build failed.", sdp_p->debug_str);
            return sdp_fail_param(sdp_p);
        }
        break;
    default:
        sdp_append(sdp_p, bufp, end, "%u/%u/%u/%u ", (unsigned)(uint16_t)m->port, (unsigned)(uint16_t)m->vpi,
                   (unsigned)(uint16_t)m->vci, (unsigned)(uint16_t)m->cid);
        break;
    }
    if (sdp_is_aal2(m->transport)) {
        if (m->media_profiles_p != nullptr) {
            const sdp_media_profiles_t *p = m->media_profiles_p;
            for (uint16_t i = 0; i < p->num_profiles && i < SDP_MAX_PROFILES; ++i) {
                sdp_append(sdp_p, bufp, end, "%s", sdp_get_transport_name(p->profile[i]));
                for (uint16_t j = 0; j < p->num_payloads[i] && j < SDP_MAX_PAYLOAD_TYPES; ++j)
                    sdp_append(sdp_p, bufp, end, " %u", (unsigned)p->payload_type[i][j]);
                sdp_append(sdp_p, bufp, end, " ");
            }
        }
    } else {
        sdp_append(sdp_p, bufp, end, "%s", unsupported_transport ? m->transport_name : sdp_get_transport_name(m->transport));
        for (uint16_t i = 0; i < m->num_payloads && i < SDP_MAX_PAYLOAD_TYPES; ++i) {
            if (m->payload_indicator[i] == SDP_PAYLOAD_ENUM)
                sdp_append(sdp_p, bufp, end, " %s", sdp_get_payload_name((sdp_payload_e)m->payload_type[i]));
            else
                sdp_append(sdp_p, bufp, end, " %u", (unsigned)m->payload_type[i]);
        }
    }
    sdp_append(sdp_p, bufp, end, "\r\n");
    SDP_TRACE(sdp_p, "%s Built m= media line", sdp_p->debug_str);
    return SDP_SUCCESS;
}
