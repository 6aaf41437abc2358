// Gateway and fax attributes: subnet, rtr, silenceSupp (RFC 3108), direction (comedia role)
// and the T.38 rate-management and error-correction attributes.
#include <cstring>

#include "sipstack/sdp/sdp_private.h"

namespace {
// The last supported row equal to the token, or -1.
int supported_row(const char *tok, const sdp_namearray_t *table, int count, const bool *supported) {
    // A name that the table knows but the configuration has switched off is treated like an
    // unknown one. The loop runs on after a hit, so if supported rows 1 and 3 both match, 3 is
    // returned.
    int found = -1;
    for (int i = 0; i < count; ++i) {
        if (supported[i] && sdp_name_match(tok, table[i])) found = i;
    }
    return found;
}
// msg is used as a format with two strings, debug_str and arg. It therefore needs two %s even
// where there is no token to show, which is why several messages end in one.
sdp_result_code_e warn_fail(sdp_description_t *sdp_p, const char *msg, const char *arg = "") {
    SDP_WARN(sdp_p, msg, sdp_p->debug_str, arg);
    return sdp_fail_param(sdp_p);
}
}  // namespace

// Reads network type, address type and address with an optional prefix, in that order, and stops
// at the first problem. Fields are stored as they are accepted, so after a failure attr_p may be
// partly filled and should not be used.
sdp_result_code_e sdp_parse_attr_subnet(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    sdp_subnet_t &s = attr_p->attr.subnet;
    char tok[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e r;
    ptr = sdp_getnextfieldtok(sdp_p, "subnet network type", ptr, tok, sizeof tok, SDP_DELIM_BLANK, &r);
    // Two kinds of failure are kept apart throughout these parsers: SDP_INVALID_PARAMETER ends the
    // parse with no further warning from here, while other failures are reported as a missing
    // field.
    if (r == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (r != SDP_SUCCESS) return warn_fail(sdp_p, "%s Warning: No network type specified in subnet attribute.%s");
    // Set before the lookup so that a rejected token leaves UNSUPPORTED behind and not an older
    // value. The address type below is handled in the same way.
    s.nettype = SDP_NT_UNSUPPORTED;
    int nt = supported_row(tok, sdp_nettype, SDP_MAX_NETWORK_TYPES, sdp_p->conf_p->nettype_supported);
    if (nt < 0) return warn_fail(sdp_p, "%s Warning: Subnet network type unsupported (%s).", tok);
    s.nettype = (sdp_nettype_e)nt;
    ptr = sdp_getnextfieldtok(sdp_p, "subnet address type", ptr, tok, sizeof tok, SDP_DELIM_BLANK, &r);
    if (r == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (r != SDP_SUCCESS) return warn_fail(sdp_p, "%s Warning: No address type specified in subnet attribute.%s");
    s.addrtype = SDP_AT_UNSUPPORTED;
    int at = supported_row(tok, sdp_addrtype, SDP_MAX_ADDR_TYPES, sdp_p->conf_p->addrtype_supported);
    if (at < 0) return warn_fail(sdp_p, "%s Warning: Subnet address type unsupported (%s).", tok);
    s.addrtype = (sdp_addrtype_e)at;
    // The token goes straight into the attribute, bounded by its size, and at this point still
    // includes a prefix if there is one.
    ptr = sdp_getnextfieldtok(sdp_p, "subnet address", ptr, s.addr, sizeof s.addr, SDP_DELIM_BLANK, &r);
    if (r == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (r != SDP_SUCCESS) return warn_fail(sdp_p, "%s Warning: No subnet address specified in subnet attribute.%s");
    // Splits the token in place: for a token ending in /24, addr keeps the part before the slash
    // and prefix becomes 24. The digits are read from the same buffer, just past the new
    // terminator, so addr must not be rewritten before the number has been read.
    char *slash = strchr(s.addr, '/');
    if (slash != nullptr) {
        *slash = '\0';
        const char *p = slash + 1;
        // The INT32_MAX limit matches the signed prefix field, which has to be signed to hold
        // SDP_INVALID_VALUE.
        uint32_t prefix = sdp_getnextfieldnum(sdp_p, "subnet prefix", p, &p, SDP_DELIM_BLANK, INT32_MAX, &r);
        if (r == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
        if (r != SDP_SUCCESS) return warn_fail(sdp_p, "%s Warning: Invalid subnet prefix specified in subnet attribute.%s");
        s.prefix = (int32_t)prefix;
    } else {
        // Marks an address without a prefix; sdp_build_attr_subnet relies on this value to leave
        // out the slash.
        s.prefix = SDP_INVALID_VALUE;
    }
    SDP_TRACE(sdp_p, "%s Parsed a=%s, network %s, addr type %s, address %s ", sdp_p->debug_str, sdp_get_attr_name(attr_p->type),
              sdp_get_network_name(s.nettype), sdp_get_address_name(s.addrtype), s.addr);
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_build_attr_subnet(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    const sdp_subnet_t &s = attr_p->attr.subnet;
    // The limit is worked out once, from the starting position. sdp_append is handed bufp by
    // address, so computing *bufp + len again between appends could move the end.
    char *end = *bufp + len;
    sdp_append(sdp_p, bufp, end, "a=%s:%s %s %s", sdp_get_attr_name(attr_p->type), sdp_get_network_name(s.nettype),
               sdp_get_address_name(s.addrtype), s.addr);
    if (s.prefix != SDP_INVALID_VALUE) sdp_append(sdp_p, bufp, end, "/%u", (unsigned)(uint16_t)s.prefix);
    sdp_append(sdp_p, bufp, end, "\r\n");
    return SDP_SUCCESS;
}

sdp_result_code_e sdp_parse_attr_rtr(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    // The bare form of the attribute is legal, so confirm starts as false and stays so when no
    // parameter follows.
    attr_p->attr.rtr.confirm = false;
    char tok[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e r;
    sdp_getnextfieldtok(sdp_p, "rtr parameter", ptr, tok, sizeof tok, SDP_DELIM_BLANK, &r);
    if (r == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    // Here a missing token is a normal outcome and not an error, unlike in the other parsers of
    // this group.
    if (r != SDP_SUCCESS) return SDP_SUCCESS;
    if (sdp_streq_nocase(tok, "confirm")) {
        attr_p->attr.rtr.confirm = true;
        return SDP_SUCCESS;
    }
    return warn_fail(sdp_p, "%s Warning: RTR confirm parameter invalid (%s)", tok);
}
sdp_result_code_e sdp_build_attr_rtr(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    // Two formats are needed because the colon may appear only together with the parameter.
    if (attr_p->attr.rtr.confirm) sdp_append(sdp_p, bufp, *bufp + len, "a=%s:%s\r\n", sdp_get_attr_name(attr_p->type), "confirm");
    else sdp_append(sdp_p, bufp, *bufp + len, "a=%s\r\n", sdp_get_attr_name(attr_p->type));
    return SDP_SUCCESS;
}

// Reads five fields in fixed order: enable, timer, pref, sidUse and noise level. All must be
// present; the timer and the level may be given as null, which is kept in a flag beside the
// number.
sdp_result_code_e sdp_parse_attr_silencesupp(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    sdp_silencesupp_t &s = attr_p->attr.silencesupp;
    char tok[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e r;
    ptr = sdp_getnextfieldtok(sdp_p, "silenceSupp enable", ptr, tok, sizeof tok, SDP_DELIM_BLANK, &r);
    if (r == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (r != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s No silenceSupp enable value specified, parse failed.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    // A dash is taken as off. The difference isn't kept, so a line parsed with a dash is built
    // again with off.
    if (sdp_streq_nocase(tok, "on")) s.enabled = true;
    else if (sdp_streq_nocase(tok, "off") || strcmp(tok, "-") == 0) s.enabled = false;
    else return warn_fail(sdp_p, "%s Warning: silenceSuppEnable parameter invalid (%s)", tok);
    bool null_ind;
    // The timer keeps its low 16 bits and the noise level its low 8, as the attribute's own
    // syntax has always read them.
    uint32_t v = sdp_getnextnumtok_or_null(ptr, &ptr, SDP_DELIM_BLANK, &null_ind, &r);
    // One test covers all failures of the number reader, so a missing timer and a malformed one
    // give the same warning.
    if (r != SDP_SUCCESS) return warn_fail(sdp_p, "%s Warning: Invalid timer value specified for silenceSupp attribute.%s");
    // The flag is what tells a null timer from a timer of 0; readers should check it before they
    // use the number.
    s.timer_null = null_ind;
    s.timer = (uint16_t)v;
    ptr = sdp_getnextfieldtok(sdp_p, "silenceSupp pref", ptr, tok, sizeof tok, SDP_DELIM_BLANK, &r);
    if (r == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (r != SDP_SUCCESS) return warn_fail(sdp_p, "%s Warning: No silenceSupp pref specified.%s");
    // Reset just before the lookup, so an unrecognized token leaves UNKNOWN, while a missing one
    // returns earlier and leaves pref as it was. sidUse follows the same pattern.
    s.pref = SDP_SILENCESUPP_PREF_UNKNOWN;
    int pref = sdp_name_lookup(tok, sdp_silencesupp_pref, SDP_MAX_SILENCESUPP_PREF);
    if (pref < 0) return warn_fail(sdp_p, "%s Warning: silenceSupp pref unrecognized (%s)", tok);
    s.pref = (sdp_silencesupp_pref_e)pref;
    ptr = sdp_getnextfieldtok(sdp_p, "silenceSupp sidUse", ptr, tok, sizeof tok, SDP_DELIM_BLANK, &r);
    if (r == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (r != SDP_SUCCESS) return warn_fail(sdp_p, "%s Warning: No silenceSupp sidUse specified.%s");
    s.siduse = SDP_SILENCESUPP_SIDUSE_UNKNOWN;
    int siduse = sdp_name_lookup(tok, sdp_silencesupp_siduse, SDP_MAX_SILENCESUPP_SIDUSE);
    if (siduse < 0) return warn_fail(sdp_p, "%s Warning: silenceSupp sidUse unrecognized (%s)", tok);
    s.siduse = (sdp_silencesupp_siduse_e)siduse;
    v = sdp_getnextnumtok_or_null(ptr, &ptr, SDP_DELIM_BLANK, &null_ind, &r);
    if (r != SDP_SUCCESS) return warn_fail(sdp_p, "%s Warning: Invalid fxnslevel value specified for silenceSupp attribute.%s");
    s.fxnslevel_null = null_ind;
    // The cast keeps the low 8 bits, so 300 is stored as 300 - 256 = 44.
    s.fxnslevel = (uint8_t)v;
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_build_attr_silencesupp(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    const sdp_silencesupp_t &s = attr_p->attr.silencesupp;
    char *end = *bufp + len;
    sdp_append(sdp_p, bufp, end, "a=%s:%s ", sdp_get_attr_name(attr_p->type), s.enabled ? "on" : "off");
    // The flag decides, not the number: with timer_null set, a dash is written whatever timer
    // holds. The noise level at the end works in the same way.
    if (s.timer_null) sdp_append(sdp_p, bufp, end, "-");
    else sdp_append(sdp_p, bufp, end, "%u", (unsigned)s.timer);
    sdp_append(sdp_p, bufp, end, " %s %s ", sdp_get_silencesupp_pref_name(s.pref), sdp_get_silencesupp_siduse_name(s.siduse));
    if (s.fxnslevel_null) sdp_append(sdp_p, bufp, end, "-");
    else sdp_append(sdp_p, bufp, end, "%u", (unsigned)s.fxnslevel);
    sdp_append(sdp_p, bufp, end, "\r\n");
    return SDP_SUCCESS;
}

// Parses a role that may be followed by connection information: network type, address type,
// address and source port. The role alone is enough, but once a network type is given the
// remaining fields are expected too.
sdp_result_code_e sdp_parse_attr_comediadir(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    sdp_comediadir_t &d = attr_p->attr.comediadir;
    // Defaults for a line that ends early: nettype INVALID means that no connection information
    // was given, as opposed to UNSUPPORTED, which means that it was given but not accepted.
    d.role = SDP_MEDIADIR_ROLE_PASSIVE;
    d.conninfo.nettype = SDP_NT_INVALID;
    d.src_port = 0;
    char tok[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e r;
    // The role may end at a colon or a blank; the later fields are separated by blanks alone.
    ptr = sdp_getnextfieldtok(sdp_p, "direction role", ptr, tok, sizeof tok, SDP_DELIM_COLON_BLANK, &r);
    if (r == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (r != SDP_SUCCESS) return warn_fail(sdp_p, "%s Warning: No role parameter specified for comediadir attribute.%s");
    int role = sdp_name_lookup(tok, sdp_mediadir_role, SDP_MAX_MEDIADIR_ROLES);
    if (role < 0) return warn_fail(sdp_p, "%s Warning: Invalid role type specified for comediadir attribute (%s).", tok);
    d.role = (sdp_mediadir_role_e)role;
    // For the passive role, whatever follows is not read, and the defaults set above stay in
    // place.
    if (d.role == SDP_MEDIADIR_ROLE_PASSIVE) return SDP_SUCCESS;
    ptr = sdp_getnextfieldtok(sdp_p, "direction network type", ptr, tok, sizeof tok, SDP_DELIM_BLANK, &r);
    if (r == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    // An active or other role without connection information is accepted: the gap is warned about
    // and counted, but the attribute is kept, with nettype still INVALID.
    if (r != SDP_SUCCESS) {
        SDP_WARN(sdp_p, "%s Warning: No network type specified in comediadir attribute.", sdp_p->debug_str);
        sdp_count_param(sdp_p);
        return SDP_SUCCESS;
    }
    // Each check below runs whatever an earlier one found; any problem drops this line only.
    bool problem = false;
    d.conninfo.nettype = SDP_NT_UNSUPPORTED;
    int nt = supported_row(tok, sdp_nettype, SDP_MAX_NETWORK_TYPES, sdp_p->conf_p->nettype_supported);
    // Unlike in the subnet parser, an unsupported type doesn't end the parse. The problem is noted
    // and the remaining fields are still read, so one line can log and count several problems.
    if (nt < 0) {
        SDP_WARN(sdp_p, "%s Warning: ConnInfo in Comediadir: network type unsupported (%s).", sdp_p->debug_str, tok);
        sdp_count_param(sdp_p);
        problem = true;
    } else {
        d.conninfo.nettype = (sdp_nettype_e)nt;
    }
    d.conninfo.addrtype = SDP_AT_UNSUPPORTED;
    ptr = sdp_getnextfieldtok(sdp_p, "direction address type", ptr, tok, sizeof tok, SDP_DELIM_BLANK, &r);
    // This result is the exception to carrying on: it leaves at once, here and for the address and
    // port below, even if earlier problems have been noted.
    if (r == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (r != SDP_SUCCESS) {
        SDP_WARN(sdp_p, "%s Warning: No address type specified in comediadir attribute.", sdp_p->debug_str);
        sdp_count_param(sdp_p);
        problem = true;
    } else {
        int at = supported_row(tok, sdp_addrtype, SDP_MAX_ADDR_TYPES, sdp_p->conf_p->addrtype_supported);
        if (at < 0) {
            SDP_WARN(sdp_p, "%s Warning: Conninfo address type unsupported (%s).", sdp_p->debug_str, tok);
            sdp_count_param(sdp_p);
            problem = true;
        } else {
            d.conninfo.addrtype = (sdp_addrtype_e)at;
        }
    }
    // The address is stored as text, bounded by the size of conn_addr, and isn't checked against
    // the address type.
    ptr = sdp_getnextfieldtok(sdp_p, "direction address", ptr, d.conninfo.conn_addr, sizeof d.conninfo.conn_addr, SDP_DELIM_BLANK, &r);
    if (r == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (r != SDP_SUCCESS) {
        SDP_WARN(sdp_p, "%s Warning: No conninfo address specified in comediadir attribute.", sdp_p->debug_str);
        sdp_count_param(sdp_p);
        problem = true;
    }
    d.src_port = sdp_getnextfieldnum(sdp_p, "direction source port", ptr, &ptr, SDP_DELIM_BLANK, UINT32_MAX, &r);
    if (r == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (r != SDP_SUCCESS) {
        SDP_WARN(sdp_p, "%s Warning: No src port specified in comediadir attribute.", sdp_p->debug_str);
        sdp_count_param(sdp_p);
        problem = true;
    }
    // Problems were counted where they were found, so the code is returned directly here and not
    // through sdp_fail_param, which the immediate exits use.
    return problem ? SDP_INVALID_PARAMETER : SDP_SUCCESS;
}
// Writes the role alone; the network type, addresses and source port in the attribute do not
// appear in the line.
sdp_result_code_e sdp_build_attr_comediadir(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    sdp_append(sdp_p, bufp, *bufp + len, "a=%s:%s\r\n", sdp_get_attr_name(attr_p->type),
               sdp_get_mediadir_role_name(attr_p->attr.comediadir.role));
    return SDP_SUCCESS;
}

sdp_result_code_e sdp_parse_attr_t38_ratemgmt(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    char tok[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e r;
    sdp_getnextfieldtok(sdp_p, "t38 rate management", ptr, tok, sizeof tok, SDP_DELIM_BLANK, &r);
    if (r == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (r != SDP_SUCCESS) return warn_fail(sdp_p, "%s Warning: No t38 rate management specified.%s");
    // An unrecognized method is not an error: it is stored as SDP_T38_UNKNOWN_RATE and the parse
    // succeeds, so callers have to check for that value. The original token isn't kept and can't
    // be reproduced when the line is built. A missing token does fail, above.
    int v = sdp_name_lookup(tok, sdp_t38_rate, SDP_T38_MAX_RATES);
    attr_p->attr.t38ratemgmt = v < 0 ? SDP_T38_UNKNOWN_RATE : (sdp_t38_ratemgmt_e)v;
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_build_attr_t38_ratemgmt(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    sdp_append(sdp_p, bufp, *bufp + len, "a=%s:%s\r\n", sdp_get_attr_name(attr_p->type), sdp_get_t38_ratemgmt_name(attr_p->attr.t38ratemgmt));
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_parse_attr_t38_udpec(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    char tok[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e r;
    sdp_getnextfieldtok(sdp_p, "t38 udpEC", ptr, tok, sizeof tok, SDP_DELIM_BLANK, &r);
    if (r == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (r != SDP_SUCCESS) return warn_fail(sdp_p, "%s Warning: No t38 udpEC specified.%s");
    // Follows the same rule as rate management: an unknown scheme becomes SDP_T38_UDPEC_UNKNOWN
    // with SDP_SUCCESS, and a missing one is an error.
    int v = sdp_name_lookup(tok, sdp_t38_udpec, SDP_T38_MAX_UDPEC);
    attr_p->attr.t38udpec = v < 0 ? SDP_T38_UDPEC_UNKNOWN : (sdp_t38_udpec_e)v;
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_build_attr_t38_udpec(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    sdp_append(sdp_p, bufp, *bufp + len, "a=%s:%s\r\n", sdp_get_attr_name(attr_p->type), sdp_get_t38_udpec_name(attr_p->attr.t38udpec));
    return SDP_SUCCESS;
}

// --- accessors ---

#define GW_PAIR(setname, getname, type, kind, msg, field, fail)                     \
    sdp_result_code_e setname(SDP_ATTR_ARGS, type v) {                                     \
        SDP_ATTR_LOOKUP(kind, msg, SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)             \
        a->attr.field = v;                                                           \
        return SDP_SUCCESS;                                                          \
    }                                                                                \
    type getname(SDP_ATTR_ARGS) {                                                          \
        SDP_ATTR_LOOKUP(kind, msg, fail, fail)                                             \
        return a->attr.field;                                                        \
    }
// Shared by the subnet accessors, including the two for the address below. Like the other messages
// given to GW_PAIR, it is a format that takes one string and two unsigned numbers, and a new
// message must keep that order.
#define M_SUBNET "%s Subnet attribute, level %u instance %u not found."
// The setters store the value unchecked, so they can put in types that the parser would refuse.
// The getters return the same fail value for a bad pointer and a missing attribute; for the
// boolean ones that is false, which also is a normal answer. The field argument is pasted after
// attr, so it may name a nested member such as subnet.nettype or a whole one such as t38ratemgmt.
GW_PAIR(sdp_attr_set_subnet_nettype, sdp_attr_get_subnet_nettype, sdp_nettype_e, SDP_ATTR_SUBNET, M_SUBNET, subnet.nettype, SDP_NT_INVALID)
GW_PAIR(sdp_attr_set_subnet_addrtype, sdp_attr_get_subnet_addrtype, sdp_addrtype_e, SDP_ATTR_SUBNET, M_SUBNET, subnet.addrtype, SDP_AT_INVALID)
GW_PAIR(sdp_attr_set_subnet_prefix, sdp_attr_get_subnet_prefix, int32_t, SDP_ATTR_SUBNET, M_SUBNET, subnet.prefix, SDP_INVALID_VALUE)
GW_PAIR(sdp_attr_set_rtr_confirm, sdp_attr_get_rtr_confirm, bool, SDP_ATTR_RTR, "%s rtr attribute, level %u instance %u not found.", rtr.confirm, false)
GW_PAIR(sdp_attr_set_silencesupp_enabled, sdp_attr_get_silencesupp_enabled, bool, SDP_ATTR_SILENCESUPP,
        "%s silenceSuppEnable attribute, level %u instance %u not found.", silencesupp.enabled, false)
GW_PAIR(sdp_attr_set_silencesupp_pref, sdp_attr_get_silencesupp_pref, sdp_silencesupp_pref_e, SDP_ATTR_SILENCESUPP,
        "%s silence suppPref attribute, level %u instance %u not found.", silencesupp.pref, SDP_SILENCESUPP_PREF_UNKNOWN)
GW_PAIR(sdp_attr_set_silencesupp_siduse, sdp_attr_get_silencesupp_siduse, sdp_silencesupp_siduse_e, SDP_ATTR_SILENCESUPP,
        "%s silence sidUse attribute, level %u instance %u not found.", silencesupp.siduse, SDP_SILENCESUPP_SIDUSE_UNKNOWN)
GW_PAIR(sdp_attr_set_comediadir_role, sdp_attr_get_comediadir_role, sdp_mediadir_role_e, SDP_ATTR_DIRECTION,
        "%s Comediadir role attribute, level %u instance %u not found.", comediadir.role, SDP_MEDIADIR_ROLE_UNKNOWN)
GW_PAIR(sdp_attr_set_t38ratemgmt, sdp_attr_get_t38ratemgmt, sdp_t38_ratemgmt_e, SDP_ATTR_T38_RATEMGMT,
        "%s t38ratemgmt attribute, level %u instance %u not found.", t38ratemgmt, SDP_T38_UNKNOWN_RATE)
GW_PAIR(sdp_attr_set_t38udpec, sdp_attr_get_t38udpec, sdp_t38_udpec_e, SDP_ATTR_T38_UDPEC,
        "%s t38udpec attribute, level %u instance %u not found.", t38udpec, SDP_T38_UDPEC_UNKNOWN)

sdp_result_code_e sdp_attr_set_subnet_addr(SDP_ATTR_ARGS, const char *addr) {
    // The text is taken as it is, bounded by the field's size. No slash is split off as in the
    // parser, so the prefix has to be set through its own setter and would otherwise keep its old
    // value.
    SDP_ATTR_LOOKUP(SDP_ATTR_SUBNET, M_SUBNET, SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    sstrncpy(a->attr.subnet.addr, addr, sizeof a->attr.subnet.addr);
    return SDP_SUCCESS;
}
// Returns a pointer into the attribute, valid as long as the attribute is and changed by the next
// sdp_attr_set_subnet_addr.
const char *sdp_attr_get_subnet_addr(SDP_ATTR_ARGS) {
    SDP_ATTR_LOOKUP(SDP_ATTR_SUBNET, M_SUBNET, nullptr, nullptr)
    return a->attr.subnet.addr;
}
sdp_result_code_e sdp_attr_set_silencesupp_timer(SDP_ATTR_ARGS, uint16_t timer, bool null_ind) {
    SDP_ATTR_LOOKUP(SDP_ATTR_SILENCESUPP, "%s silenceTimer attribute, level %u instance %u not found.", SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    a->attr.silencesupp.timer = timer;
    // Number and flag are stored together so that they can't disagree by accident. With null_ind
    // true the number is kept but the builder writes a dash.
    a->attr.silencesupp.timer_null = null_ind;
    return SDP_SUCCESS;
}
uint16_t sdp_attr_get_silencesupp_timer(SDP_ATTR_ARGS, bool *null_ind) {
    // A failed lookup returns 0 and leaves *null_ind unwritten, so callers should give it a value
    // first. Passing null for null_ind is allowed, but then a null timer can't be told from its
    // stored number.
    SDP_ATTR_LOOKUP(SDP_ATTR_SILENCESUPP, "%s silenceTimer attribute, level %u instance %u not found.", 0, 0)
    if (null_ind) *null_ind = a->attr.silencesupp.timer_null;
    return a->attr.silencesupp.timer;
}
sdp_result_code_e sdp_attr_set_silencesupp_fxnslevel(SDP_ATTR_ARGS, uint8_t level_val, bool null_ind) {
    SDP_ATTR_LOOKUP(SDP_ATTR_SILENCESUPP, "%s silence fxnslevel attribute, level %u instance %u not found.", SDP_INVALID_SDP_PTR,
              SDP_INVALID_PARAMETER)
    a->attr.silencesupp.fxnslevel = level_val;
    // To go back from null to a number, pass false here with the new level; the flag is
    // overwritten on each call.
    a->attr.silencesupp.fxnslevel_null = null_ind;
    return SDP_SUCCESS;
}
// Works like the timer getter: 0 may be a failed lookup or a real level, and null_ind is optional
// and written after a successful lookup.
uint8_t sdp_attr_get_silencesupp_fxnslevel(SDP_ATTR_ARGS, bool *null_ind) {
    SDP_ATTR_LOOKUP(SDP_ATTR_SILENCESUPP, "%s silence fxnslevel attribute, level %u instance %u not found.", 0, 0)
    if (null_ind) *null_ind = a->attr.silencesupp.fxnslevel_null;
    return a->attr.silencesupp.fxnslevel;
}
