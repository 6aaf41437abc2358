// Media-format map (rtpmap, sprtmap), grouping (RFC 3388/4091), stream ids (X-sidin,
// X-sidout), source filter (RFC 4570), RTCP unicast mode (RFC 5760), mptime and maxprate
// (RFC 3890).
#include <cstring>

#include "sipstack/sdp/sdp_private.h"

// --- rtpmap / sprtmap: payload-type blank encoding-name "/" clock-rate ["/" channels] ---

sdp_result_code_e sdp_parse_attr_transport_map(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    sdp_transport_map_t &t = attr_p->attr.transport_map;
    const char *name = sdp_get_attr_name(attr_p->type);
    // Defaults go in first, and one channel is the meaning of a line without a channel count. "96
    // opus/48000/2" ends as payload type 96, name opus, clock rate 48000 and two channels, while
    // "97 H264/90000" keeps num_chan at 1.
    t.payload_num = 0;
    t.encname[0] = '\0';
    t.clockrate = 0;
    t.num_chan = 1;
    sdp_result_code_e result;
    uint32_t pt = sdp_getnextfieldnum(sdp_p, "payload type", ptr, &ptr, SDP_DELIM_BLANK, 0xFFFF, &result);
    // SDP_INVALID_PARAMETER is kept apart from the other failures: it refuses the line without the
    // warning that follows. For the clock rate the difference matters more, since there the other
    // failures lead to a default instead of a refusal.
    if (result == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS) {
        SDP_WARN(sdp_p, "%s Warning: Invalid payload type specified for %s attribute.", sdp_p->debug_str, name);
        return sdp_fail_param(sdp_p);
    }
    t.payload_num = (uint16_t)pt;
    ptr = sdp_getnextfieldtok(sdp_p, "encoding name", ptr, t.encname, sizeof t.encname, SDP_DELIM_SLASH_BLANK, &result);
    if (result == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS) {
        SDP_WARN(sdp_p, "%s Warning: No encoding name specified in %s attribute.", sdp_p->debug_str, name);
        return sdp_fail_param(sdp_p);
    }
    // The slash is a delimiter here along with the blank, so ptr can stop on the "/" in front of a
    // channel count, where the test further down looks for it.
    t.clockrate = sdp_getnextfieldnum(sdp_p, "clock rate", ptr, &ptr, SDP_DELIM_SLASH_BLANK, UINT32_MAX, &result);
    if (result == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS) {
        SDP_WARN(sdp_p, "%s Warning: No clockrate specified for %s attribute, set to default of 8000.", sdp_p->debug_str, name);
        // A missing clock rate is tolerated. "0 PCMU" is kept with 8000 and would be built again
        // as "0 PCMU/8000". No channel count is looked for on this path.
        t.clockrate = 8000;
    } else if (*ptr == '/') {
        // Once the slash is there, a readable count must follow: any failure here refuses the
        // whole line, although the payload type, name and clock rate are already stored.
        uint32_t ch = sdp_getnextfieldnum(sdp_p, "number of channels", ptr, &ptr, SDP_DELIM_SLASH_BLANK, 0xFFFF, &result);
        if (result == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
        if (result != SDP_SUCCESS) {
            SDP_WARN(sdp_p, "%s Warning: Invalid number of channels parameter for rtpmap attribute.", sdp_p->debug_str);
            return sdp_fail_param(sdp_p);
        }
        t.num_chan = (uint16_t)ch;
    }
    SDP_TRACE(sdp_p, "%s Parsed a=%s, payload type %u, encoding name %s, clockrate %lu", sdp_p->debug_str, name,
              (unsigned)t.payload_num, t.encname, (unsigned long)t.clockrate);
    if (t.num_chan != 1) SDP_TRACE(sdp_p, "/%u", (unsigned)t.num_chan);
    return SDP_SUCCESS;
}

// The clock rate is written even when it came from the default. The channel count is left out when
// it is 1, so a line that was read with "/1" is built without it.
sdp_result_code_e sdp_build_attr_transport_map(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    const sdp_transport_map_t &t = attr_p->attr.transport_map;
    char *end = *bufp + len;
    sdp_append(sdp_p, bufp, end, "a=%s:%u %s/%u", sdp_get_attr_name(attr_p->type), (unsigned)t.payload_num, t.encname,
               (unsigned)t.clockrate);
    if (t.num_chan == 1) sdp_append(sdp_p, bufp, end, "\r\n");
    else sdp_append(sdp_p, bufp, end, "/%u\r\n", (unsigned)t.num_chan);
    return SDP_SUCCESS;
}

// --- group: semantics followed by up to ten numeric identifiers ---

sdp_result_code_e sdp_parse_attr_group(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    sdp_stream_data_t &g = attr_p->attr.stream_data;
    const char *name = sdp_get_attr_name(attr_p->type);
    SDP_TRACE(sdp_p, "%s Parsing a=%s", sdp_p->debug_str, name);
    char tmp[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e result;
    ptr = sdp_getnextfieldtok(sdp_p, "group semantics", ptr, tmp, sizeof tmp, SDP_DELIM_BLANK, &result);
    if (result == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS) {
        SDP_WARN(sdp_p, "%s Warning: No group attribute value specified for a=group line", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    // Unknown semantics do not fail the line. The identifiers are still read and stored under
    // SDP_GROUP_ATTR_UNSUPPORTED, but the word itself is not kept, so the builder writes the name
    // that belongs to that value.
    int sem = sdp_name_lookup(tmp, sdp_group_attr_val, SDP_MAX_GROUP_ATTR_VAL);
    if (sem < 0) {
        SDP_WARN(sdp_p, "%s Warning: Group attribute type unsupported (%s).", sdp_p->debug_str, tmp);
        sem = SDP_GROUP_ATTR_UNSUPPORTED;
    }
    g.group_attr = (sdp_group_attr_e)sem;
    g.num_group_id = 0;
    // Running out of identifiers is the normal end and leaves the loop by the break: "1 2" stores
    // two and stops at the third read. SDP_INVALID_PARAMETER instead refuses the whole line. A
    // group without identifiers is accepted, and those beyond the limit are not read.
    while (g.num_group_id < SDP_MAX_GROUP_IDS) {
        uint32_t id = sdp_getnextfieldnum(sdp_p, "group identifier", ptr, &ptr, SDP_DELIM_BLANK, 0xFFFF, &result);
        if (result == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
        if (result != SDP_SUCCESS) break;
        g.group_id[g.num_group_id++] = (uint16_t)id;
    }
    SDP_TRACE(sdp_p, "%s Parsed a=%s:%s\n", sdp_p->debug_str, name, sdp_get_group_attr_name(g.group_attr));
    for (uint16_t i = 0; i < g.num_group_id; ++i) SDP_TRACE(sdp_p, "%s Parsed group line id : %d\n", sdp_p->debug_str, (int)g.group_id[i]);
    return SDP_SUCCESS;
}

sdp_result_code_e sdp_build_attr_group(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    const sdp_stream_data_t &g = attr_p->attr.stream_data;
    char *end = *bufp + len;
    sdp_append(sdp_p, bufp, end, "a=%s:%s", sdp_get_attr_name(attr_p->type), sdp_get_group_attr_name(g.group_attr));
    for (uint16_t i = 0; i < g.num_group_id && i < SDP_MAX_GROUP_IDS; ++i) {
        // An identifier of 0 is left out of the output, so 1, 0, 2 is written as " 1 2". The loop
        // checks the array size as well as the stored count.
        if (g.group_id[i] != 0) sdp_append(sdp_p, bufp, end, " %u", (unsigned)g.group_id[i]);
    }
    sdp_append(sdp_p, bufp, end, "\r\n");
    return SDP_SUCCESS;
}

// --- X-sidin / X-sidout ---

static sdp_result_code_e sdp_parse_sid(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr, char *field, const char *missing) {
    // Emptied before reading, so a line without a stream id does not start from an older value in
    // the record.
    field[0] = '\0';
    SDP_TRACE(sdp_p, "%s Parsing a=%s", sdp_p->debug_str, sdp_get_attr_name(attr_p->type));
    sdp_result_code_e result;
    // The size of field is not passed in: whatever a caller hands over must have room for
    // SDP_MAX_STRING_LEN + 1 bytes. The returned position is dropped because one token is the
    // whole value, so text after it is not looked at.
    sdp_getnextfieldtok(sdp_p, "stream id", ptr, field, SDP_MAX_STRING_LEN + 1, SDP_DELIM_BLANK, &result);
    if (result == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS) {
        // The caller's text is used as the format string, so it must hold exactly one %s, which
        // receives debug_str.
        SDP_WARN(sdp_p, missing, sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    SDP_TRACE(sdp_p, "%s Parsed a=%s, %s", sdp_p->debug_str, sdp_get_attr_name(attr_p->type), field);
    return SDP_SUCCESS;
}
// This and the X-sidout reader differ in the target field and the warning text; the reading rules
// are those of sdp_parse_sid.
sdp_result_code_e sdp_parse_attr_x_sidin(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    return sdp_parse_sid(sdp_p, attr_p, ptr, attr_p->attr.stream_data.x_sidin,
                         "%s Warning: No Stream Id incoming specified for X-sidin attribute.");
}
sdp_result_code_e sdp_parse_attr_x_sidout(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    return sdp_parse_sid(sdp_p, attr_p, ptr, attr_p->attr.stream_data.x_sidout,
                         "%s Warning: No Stream Id outgoing specified for X-sidout attribute.");
}
// The whole line goes out in one append, so its limit can be worked out from *bufp in the call
// itself.
sdp_result_code_e sdp_build_attr_x_sidin(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    sdp_append(sdp_p, bufp, *bufp + len, "a=%s:%s\r\n", sdp_get_attr_name(attr_p->type), attr_p->attr.stream_data.x_sidin);
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_build_attr_x_sidout(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    sdp_append(sdp_p, bufp, *bufp + len, "a=%s:%s\r\n", sdp_get_attr_name(attr_p->type), attr_p->attr.stream_data.x_sidout);
    return SDP_SUCCESS;
}

// --- source-filter: mode nettype addrtype destination source ---

sdp_result_code_e sdp_parse_attr_source_filter(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    sdp_source_filter_t &f = attr_p->attr.source_filter;
    // The record starts as "not present" and "unsupported" with no addresses. Fields are then
    // stored one by one as they are accepted, so a line refused halfway leaves the earlier ones
    // filled in while num_src_addr is still 0.
    f.mode = SDP_FILTER_MODE_NOT_PRESENT;
    f.nettype = SDP_NT_UNSUPPORTED;
    f.addrtype = SDP_AT_UNSUPPORTED;
    f.dest_addr[0] = '\0';
    f.num_src_addr = 0;
    char tmp[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e result;
    ptr = sdp_getnextfieldtok(sdp_p, "filter mode", ptr, tmp, sizeof tmp, SDP_DELIM_BLANK, &result);
    if (result == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS) {
        SDP_WARN(sdp_p, "%s Warning: No src filter attribute value specified for a=source-filter line", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    // Unlike unknown group semantics, an unknown filter mode refuses the line.
    int mode = sdp_name_lookup(tmp, sdp_src_filter_mode_val, SDP_MAX_FILTER_MODE);
    if (mode < 0) {
        SDP_WARN(sdp_p, "%s Warning: Invalid src filter mode for a=source-filter line", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    f.mode = (sdp_src_filter_mode_e)mode;
    ptr = sdp_getnextfieldtok(sdp_p, "filter network type", ptr, tmp, sizeof tmp, SDP_DELIM_BLANK, &result);
    if (result != SDP_SUCCESS) {
        return sdp_fail_param(sdp_p);
    }
    // -1 means no match. A network type has to be enabled in the configuration as well as match by
    // name, so a known but disabled type is refused just like an unknown one. The loop has no
    // early exit, so the last match would win.
    int nt = -1;
    for (int i = 0; i < SDP_MAX_NETWORK_TYPES; ++i) {
        if (sdp_p->conf_p->nettype_supported[i] && sdp_name_match(tmp, sdp_nettype[i])) nt = i;
    }
    if (nt < 0) {
        SDP_WARN(sdp_p, "%s Warning: Network type unsupported (%s) for a=source-filter", sdp_p->debug_str, tmp);
        return sdp_fail_param(sdp_p);
    }
    f.nettype = (sdp_nettype_e)nt;
    ptr = sdp_getnextfieldtok(sdp_p, "filter address type", ptr, tmp, sizeof tmp, SDP_DELIM_BLANK, &result);
    if (result != SDP_SUCCESS) {
        return sdp_fail_param(sdp_p);
    }
    // Same search as for the network type, against the address types enabled in the configuration.
    int at = -1;
    for (int i = 0; i < SDP_MAX_ADDR_TYPES; ++i) {
        if (sdp_p->conf_p->addrtype_supported[i] && sdp_name_match(tmp, sdp_addrtype[i])) at = i;
    }
    // "*" is tried after the table, so a match found there takes precedence. It is accepted
    // without consulting addrtype_supported here.
    if (at < 0 && tmp[0] == '*') at = SDP_AT_FQDN_ANY;
    if (at < 0) {
        SDP_WARN(sdp_p, "%s Warning: Address type unsupported (%s) for a=source-filter", sdp_p->debug_str, tmp);
        return sdp_fail_param(sdp_p);
    }
    f.addrtype = (sdp_addrtype_e)at;
    // The address goes straight into the record as text; its form is not checked against the
    // address type read before it.
    ptr = sdp_getnextfieldtok(sdp_p, "filter destination address", ptr, f.dest_addr, sizeof f.dest_addr, SDP_DELIM_BLANK, &result);
    if (result == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s No filter destination address specified for a=source-filter", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    // A source address is mandatory, and one is read. Anything after it on the line is ignored.
    ptr = sdp_getnextfieldtok(sdp_p, "filter source address", ptr, f.src_list[0], sizeof f.src_list[0], SDP_DELIM_BLANK, &result);
    if (result == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS) {
        SDP_WARN(sdp_p, "%s Warning: No source list provided for a=source-filter", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    // Set last, so that the count covers the address only after it has been read successfully.
    f.num_src_addr = 1;
    return SDP_SUCCESS;
}

sdp_result_code_e sdp_build_attr_source_filter(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    const sdp_source_filter_t &f = attr_p->attr.source_filter;
    char *end = *bufp + len;
    sdp_append(sdp_p, bufp, end, "a=%s:%s %s %s %s", sdp_get_attr_name(attr_p->type), sdp_get_src_filter_mode_name(f.mode),
               sdp_get_network_name(f.nettype), sdp_get_address_name(f.addrtype), f.dest_addr);
    // The count is checked against the array size too, so a count larger than the list cannot lead
    // to a read past its end.
    for (uint16_t i = 0; i < f.num_src_addr && i < SDP_MAX_SRC_ADDR_LIST; ++i) sdp_append(sdp_p, bufp, end, " %s", f.src_list[i]);
    sdp_append(sdp_p, bufp, end, "\r\n");
    return SDP_SUCCESS;
}

// --- rtcp-unicast ---

sdp_result_code_e sdp_parse_attr_rtcp_unicast(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    // Stored first, so a line with a missing or unknown mode leaves the attribute as "not present"
    // and not with an earlier mode.
    attr_p->attr.rtcp_unicast = SDP_RTCP_UNICAST_MODE_NOT_PRESENT;
    char tmp[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e result;
    sdp_getnextfieldtok(sdp_p, "rtcp unicast mode", ptr, tmp, sizeof tmp, SDP_DELIM_BLANK, &result);
    if (result == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS) {
        SDP_WARN(sdp_p, "%s Warning: No rtcp unicast mode specified for a=rtcp-unicast line", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    int mode = sdp_name_lookup(tmp, sdp_rtcp_unicast_mode_val, SDP_RTCP_MAX_UNICAST_MODE);
    if (mode < 0) {
        SDP_WARN(sdp_p, "%s Warning: Invalid rtcp unicast mode for a=rtcp-unicast line", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    attr_p->attr.rtcp_unicast = (sdp_rtcp_unicast_mode_e)mode;
    return SDP_SUCCESS;
}

sdp_result_code_e sdp_build_attr_rtcp_unicast(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    // The cast turns a negative mode into a very large number, so one comparison covers both ends
    // of the range. The return comes before the append, so a mode out of range writes nothing, not
    // even the attribute name.
    if ((unsigned)attr_p->attr.rtcp_unicast >= SDP_RTCP_MAX_UNICAST_MODE) return SDP_INVALID_PARAMETER;
    sdp_append(sdp_p, bufp, *bufp + len, "a=%s:%s\r\n", sdp_get_attr_name(attr_p->type),
               sdp_get_rtcp_unicast_mode_name(attr_p->attr.rtcp_unicast));
    return SDP_SUCCESS;
}

// --- mptime: up to 23 packet times, "-" for none ---

sdp_result_code_e sdp_parse_attr_mptime(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    sdp_mptime_t &m = attr_p->attr.mptime;
    m.num_intervals = 0;
    while (m.num_intervals < SDP_MAX_PAYLOAD_TYPES) {
        bool null_ind;
        sdp_result_code_e result;
        uint32_t v = sdp_getnextfieldnum_or_null(sdp_p, "packet time", ptr, &ptr, SDP_DELIM_BLANK, 0xFFFF, &null_ind, &result);
        if (result == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
        if (result != SDP_SUCCESS) break;
        // A "-" is stored as 0 and not skipped, so the other packet times keep their positions:
        // "20 - 30" becomes 20, 0, 30 with three intervals.
        m.intervals[m.num_intervals++] = null_ind ? 0 : (uint16_t)v;
    }
    // Here an empty list is an error, while a=group accepts a line without identifiers. An entry
    // that cannot be read after at least one good one just ends the list.
    if (m.num_intervals == 0) {
        SDP_WARN(sdp_p, "%s Warning: No intervals specified for %s attr.", sdp_p->debug_str, sdp_get_attr_name(attr_p->type));
        return sdp_fail_param(sdp_p);
    }
    SDP_TRACE(sdp_p, "%s Parsed a=%s, num intervals %u, intervals: ", sdp_p->debug_str, sdp_get_attr_name(attr_p->type),
              (unsigned)m.num_intervals);
    return SDP_SUCCESS;
}

sdp_result_code_e sdp_build_attr_mptime(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    const sdp_mptime_t &m = attr_p->attr.mptime;
    char *end = *bufp + len;
    sdp_append(sdp_p, bufp, end, "a=%s:", sdp_get_attr_name(attr_p->type));
    for (uint16_t i = 0; i < m.num_intervals && i < SDP_MAX_PAYLOAD_TYPES; ++i) {
        // The separator goes in front of each interval but the first, and a stored 0 is turned
        // back into "-". The intervals 20, 0, 30 are written as "20 - 30".
        const char *sep = i ? " " : "";
        if (m.intervals[i] != 0) sdp_append(sdp_p, bufp, end, "%s%u", sep, (unsigned)m.intervals[i]);
        else sdp_append(sdp_p, bufp, end, "%s-", sep);
    }
    sdp_append(sdp_p, bufp, end, "\r\n");
    return SDP_SUCCESS;
}

// --- maxprate: digits ["." digits] ---

bool sdp_validate_maxprate(const char *s) {
    // Shared by the parser and sdp_attr_set_maxprate, so both accept the same text. Null and empty
    // strings are refused here, which lets the setter pass its argument on unchecked.
    if (s == nullptr || *s == '\0') return false;
    bool dot = false;
    for (; *s; ++s) {
        if (*s >= '0' && *s <= '9') continue;
        // The first dot is let through and remembered; a second one falls to the return below.
        // "25" and "29.97" pass, while "1.2.3", "-5" and "1e3" do not.
        if (*s == '.' && !dot) {
            dot = true;
            continue;
        }
        return false;
    }
    return true;
}

sdp_result_code_e sdp_parse_attr_maxprate(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    sdp_result_code_e result;
    // The token is read into the record and checked there. The value is kept as text and not
    // turned into a number, so it is later returned with the digits it was given.
    sdp_getnextfieldtok(sdp_p, "maxprate value", ptr, attr_p->attr.string_val, sizeof attr_p->attr.string_val, SDP_DELIM_BLANK, &result);
    if (result == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS) {
        SDP_WARN(sdp_p, "%s Warning: No string token found for %s attribute", sdp_p->debug_str, sdp_get_attr_name(attr_p->type));
        return sdp_fail_param(sdp_p);
    }
    if (!sdp_validate_maxprate(attr_p->attr.string_val)) {
        SDP_ERROR(sdp_p, "%s is not a valid maxprate value.", attr_p->attr.string_val);
        return sdp_fail_param(sdp_p);
    }
    SDP_TRACE(sdp_p, "%s Parsed a=%s, %s", sdp_p->debug_str, sdp_get_attr_name(attr_p->type), attr_p->attr.string_val);
    return SDP_SUCCESS;
}

// --- accessors ---

// These accessors give one answer for a bad description and a missing attribute alike.
#define SDP_FIND_OR(kind, msg, fail) SDP_ATTR_LOOKUP(kind, msg, fail, fail)

// Defines the functions that rtpmap and sprtmap have in common, with prefix forming their names
// and kind choosing the attribute. SDP_FIND_OR provides the found attribute as "a" or returns the
// given fail value. The payload_valid search sets *inst_num to 0, then tries instances from 1 up
// to the count; the first match wins. With payload types 0, 8 and 97 in instances 1 to 3, asking
// for 97 gives true and 3. A result of false leaves 0, which is not an instance number.
#define SDP_MAP_ACCESSORS(prefix, kind, msg)                                                                                         \
    sdp_result_code_e sdp_attr_set_##prefix##_payload_type(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num, \
                                                          uint16_t v) {                                                             \
        SDP_FIND_OR(kind, msg, SDP_INVALID_PARAMETER)                                                                              \
        a->attr.transport_map.payload_num = v;                                                                                      \
        return SDP_SUCCESS;                                                                                                         \
    }                                                                                                                               \
    uint16_t sdp_attr_get_##prefix##_payload_type(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num) {    \
        SDP_FIND_OR(kind, msg, 0)                                                                                                  \
        return a->attr.transport_map.payload_num;                                                                                   \
    }                                                                                                                               \
    const char *sdp_attr_get_##prefix##_encname(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num) {      \
        SDP_FIND_OR(kind, msg, nullptr)                                                                                            \
        return a->attr.transport_map.encname;                                                                                       \
    }                                                                                                                               \
    uint32_t sdp_attr_get_##prefix##_clockrate(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num) {       \
        SDP_FIND_OR(kind, msg, 0)                                                                                                  \
        return a->attr.transport_map.clockrate;                                                                                     \
    }                                                                                                                               \
    sdp_result_code_e sdp_attr_set_##prefix##_num_chan(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num,  \
                                                      uint16_t v) {                                                                 \
        SDP_FIND_OR(kind, msg, SDP_INVALID_PARAMETER)                                                                              \
        a->attr.transport_map.num_chan = v;                                                                                         \
        return SDP_SUCCESS;                                                                                                         \
    }                                                                                                                               \
    uint16_t sdp_attr_get_##prefix##_num_chan(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num) {        \
        SDP_FIND_OR(kind, msg, 0)                                                                                                  \
        return a->attr.transport_map.num_chan;                                                                                      \
    }                                                                                                                               \
    bool sdp_attr_##prefix##_payload_valid(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t *inst_num,           \
                                          uint16_t payload_type) {                                                                  \
        *inst_num = 0;                                                                                                              \
        if (!sdp_verify_sdp_ptr(sdp_p)) return false;                                                                              \
        uint16_t count = 0;                                                                                                         \
        if (sdp_attr_num_instances(sdp_p, level, cap_num, kind, &count) != SDP_SUCCESS) return false;                              \
        for (uint16_t i = 1; i <= count; ++i) {                                                                                     \
            sdp_attr_t *a = sdp_find_attr(sdp_p, level, cap_num, kind, i);                                                          \
            if (a != nullptr && a->attr.transport_map.payload_num == payload_type) {                                                \
                *inst_num = i;                                                                                                      \
                return true;                                                                                                        \
            }                                                                                                                       \
        }                                                                                                                           \
        return false;                                                                                                               \
    }

// The setters for encoding name and clock rate are not part of the macro, because the two kinds
// differ there in null handling and in the width of the argument. The getters return 0 or nullptr
// when the attribute is not found, and a payload type of 0 is also a legal value, so that getter
// alone cannot tell whether the attribute exists.
SDP_MAP_ACCESSORS(rtpmap, SDP_ATTR_RTPMAP, "%s rtpmap attribute, level %u instance %u not found.")
SDP_MAP_ACCESSORS(sprtmap, SDP_ATTR_SPRTMAP, "%s sprtmap attribute, level %u instance %u not found.")

sdp_result_code_e sdp_attr_set_rtpmap_encname(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num, const char *v) {
    // A null name is accepted: the stored name stays as it is and the call still reports success.
    // A longer name is limited to the size of the field.
    SDP_FIND_OR(SDP_ATTR_RTPMAP, "%s rtpmap attribute, level %u instance %u not found.", SDP_INVALID_PARAMETER)
    if (v != nullptr) sstrncpy(a->attr.transport_map.encname, v, sizeof a->attr.transport_map.encname);
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_attr_set_sprtmap_encname(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num, const char *v) {
    // The name is copied into the record, so the caller may release its own string afterwards.
    SDP_FIND_OR(SDP_ATTR_SPRTMAP, "%s sprtmap attribute, level %u instance %u not found.", SDP_INVALID_PARAMETER)
    sstrncpy(a->attr.transport_map.encname, v, sizeof a->attr.transport_map.encname);
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_attr_set_rtpmap_clockrate(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num, uint32_t v) {
    // Takes the full 32 bits of the field, so a video clock rate such as 90000 fits. The value is
    // stored without a range check.
    SDP_FIND_OR(SDP_ATTR_RTPMAP, "%s rtpmap attribute, level %u instance %u not found.", SDP_INVALID_PARAMETER)
    a->attr.transport_map.clockrate = v;
    return SDP_SUCCESS;
}
// The argument has 16 bits, so 65535 is the highest rate that can be set this way, although the
// field and its getter are 32 bits wide.
sdp_result_code_e sdp_attr_set_sprtmap_clockrate(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num, uint16_t v) {
    SDP_FIND_OR(SDP_ATTR_SPRTMAP, "%s sprtmap attribute, level %u instance %u not found.", SDP_INVALID_PARAMETER)
    a->attr.transport_map.clockrate = v;
    return SDP_SUCCESS;
}

// group
sdp_result_code_e sdp_set_group_attr(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num, sdp_group_attr_e v) {
    // Stores the semantics as given and does not touch the identifiers, which have their own
    // calls.
    SDP_FIND_OR(SDP_ATTR_GROUP, "%s Group attribute, level %u instance %u not found.", SDP_INVALID_PARAMETER)
    a->attr.stream_data.group_attr = v;
    return SDP_SUCCESS;
}
sdp_group_attr_e sdp_get_group_attr(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num) {
    // SDP_GROUP_ATTR_UNSUPPORTED is returned for a missing attribute and also for a group whose
    // semantics were not recognised when it was read, so the result does not tell the two apart.
    SDP_FIND_OR(SDP_ATTR_GROUP, "%s Group (a= group line) attribute, level %u instance %u not found.", SDP_GROUP_ATTR_UNSUPPORTED)
    SDP_TRACE(sdp_p, "%s Stream data group attr field is :%s ", sdp_p->debug_str, sdp_get_group_attr_name(a->attr.stream_data.group_attr));
    return a->attr.stream_data.group_attr;
}
// Changes the count alone; no identifiers are written. It shares the count with sdp_set_group_id,
// which appends at that position: after setting 2, the next identifier added becomes the third. A
// count of 0 is refused, so this call cannot empty a group.
sdp_result_code_e sdp_set_group_num_id(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num, uint16_t v) {
    SDP_FIND_OR(SDP_ATTR_GROUP, "%s Group attribute, level %u instance %u not found.", SDP_INVALID_PARAMETER)
    if (v < 1 || v > SDP_MAX_GROUP_IDS) {
        SDP_ERROR(sdp_p, "%s Number of group id value provided - %u is invalid\n", sdp_p->debug_str, (unsigned)v);
        return sdp_fail_param(sdp_p);
    }
    a->attr.stream_data.num_group_id = v;
    return SDP_SUCCESS;
}
uint16_t sdp_get_group_num_id(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num) {
    // 0 means either that the attribute was not found or that the group has no identifiers.
    SDP_FIND_OR(SDP_ATTR_GROUP, "%s a=group level attribute, level %u instance %u not found.", 0)
    return a->attr.stream_data.num_group_id;
}
// Appends rather than replaces: each successful call stores v behind the existing identifiers and
// raises the count. A full group is refused and left unchanged.
sdp_result_code_e sdp_set_group_id(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num, uint16_t v) {
    SDP_FIND_OR(SDP_ATTR_GROUP, "%s Group attribute, level %u instance %u not found.", SDP_INVALID_PARAMETER)
    sdp_stream_data_t &g = a->attr.stream_data;
    if (g.num_group_id >= SDP_MAX_GROUP_IDS) {
        SDP_ERROR(sdp_p, "%s Max number of Group Ids already defined for this group line %u", sdp_p->debug_str, (unsigned)level);
        return sdp_fail_param(sdp_p);
    }
    // An identifier of 0 is accepted here but left out by sdp_build_attr_group.
    g.group_id[g.num_group_id++] = v;
    return SDP_SUCCESS;
}
int32_t sdp_get_group_id(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num, uint16_t id_num) {
    SDP_FIND_OR(SDP_ATTR_GROUP, "%s a=group level attribute, level %u instance %u not found.", SDP_INVALID_VALUE)
    const sdp_stream_data_t &g = a->attr.stream_data;
    // id_num counts from 1, so 1 returns group_id[0]. The array size is checked besides the count,
    // so a count that is too large cannot lead to a read past the array.
    if (id_num == 0 || id_num > g.num_group_id || id_num > SDP_MAX_GROUP_IDS) return SDP_INVALID_VALUE;
    return g.group_id[id_num - 1];
}

// X-sidin / X-sidout
sdp_result_code_e sdp_attr_set_x_sidin(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num, const char *v) {
    // The limit must match the size of the field, the same SDP_MAX_STRING_LEN + 1 that
    // sdp_parse_sid relies on.
    SDP_FIND_OR(SDP_ATTR_X_SIDIN, "%s X-sidin attribute, level %u instance %u not found.", SDP_INVALID_PARAMETER)
    sstrncpy(a->attr.stream_data.x_sidin, v, SDP_MAX_STRING_LEN + 1);
    return SDP_SUCCESS;
}
const char *sdp_attr_get_x_sidin(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num) {
    // The pointer leads into the attribute itself, not to a copy. A later set call changes the
    // text behind it, and it must not be used once the attribute is gone.
    SDP_FIND_OR(SDP_ATTR_X_SIDIN, "%s X-sidin attribute, level %u instance %u not found.", nullptr)
    return a->attr.stream_data.x_sidin;
}
sdp_result_code_e sdp_attr_set_x_sidout(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num, const char *v) {
    // Same size rule as for X-sidin, applied to the outgoing field.
    SDP_FIND_OR(SDP_ATTR_X_SIDOUT, "%s X-sidout attribute, level %u instance %u not found.", SDP_INVALID_PARAMETER)
    sstrncpy(a->attr.stream_data.x_sidout, v, SDP_MAX_STRING_LEN + 1);
    return SDP_SUCCESS;
}
const char *sdp_attr_get_x_sidout(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num) {
    // Returns the text inside the attribute, with the same lifetime as for X-sidin; nullptr when
    // the attribute is not found.
    SDP_FIND_OR(SDP_ATTR_X_SIDOUT, "%s X-sidout attribute, level %u instance %u not found.", nullptr)
    return a->attr.stream_data.x_sidout;
}

// source-filter
#define SF_MSG "%s Source filter attribute, level %u instance %u not found."
sdp_result_code_e sdp_set_source_filter(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num,
                                        sdp_src_filter_mode_e mode, sdp_nettype_e nettype, sdp_addrtype_e addrtype,
                                        const char *dest_addr, const char *src_addr) {
    // Mode, types and destination are overwritten on each accepted call, but the source address is
    // added to the list. A null src_addr therefore changes the filter without touching its
    // sources, and works even when the list is full.
    SDP_FIND_OR(SDP_ATTR_SOURCE_FILTER, SF_MSG, SDP_INVALID_PARAMETER)
    sdp_source_filter_t &f = a->attr.source_filter;
    // The list holds one address: a second one is refused rather than stored past it.
    if (src_addr != nullptr && f.num_src_addr >= SDP_MAX_SRC_ADDR_LIST) {
        // This check comes before the first assignment, so a refused call leaves the filter
        // exactly as it was. It returns SDP_FAILURE, which sets a full list apart from the
        // SDP_INVALID_PARAMETER given when the attribute is not found.
        sdp_count_param(sdp_p);
        return SDP_FAILURE;
    }
    f.mode = mode;
    f.nettype = nettype;
    f.addrtype = addrtype;
    sstrncpy(f.dest_addr, dest_addr, sizeof f.dest_addr);
    if (src_addr != nullptr) {
        // The count is the next free index, and the check above has already made sure that it lies
        // inside the list.
        sstrncpy(f.src_list[f.num_src_addr], src_addr, sizeof f.src_list[0]);
        f.num_src_addr++;
        buginf("%s Source address (%s) number %d added to source filter", sdp_p->debug_str, src_addr, (int)f.num_src_addr);
    }
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_include_new_filter_src_addr(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num,
                                                  const char *src_addr) {
    // Adds a source address without changing mode, types or destination. As the list holds one
    // address, this succeeds while the filter has none, for instance after sdp_set_source_filter
    // was called with a null src_addr on a new filter.
    SDP_FIND_OR(SDP_ATTR_SOURCE_FILTER, SF_MSG, SDP_INVALID_PARAMETER)
    sdp_source_filter_t &f = a->attr.source_filter;
    if (f.num_src_addr >= SDP_MAX_SRC_ADDR_LIST) {
        SDP_ERROR(sdp_p, "%s Max number of source addresses included for filter for the instance %u", sdp_p->debug_str, (unsigned)inst_num);
        sdp_count_param(sdp_p);
        return SDP_FAILURE;
    }
    // The index is used before it is raised, so the address lands in the first free entry. The
    // sizeof is not evaluated at run time and gives the size of one entry.
    sstrncpy(f.src_list[f.num_src_addr++], src_addr, sizeof f.src_list[0]);
    return SDP_SUCCESS;
}
sdp_src_filter_mode_e sdp_get_source_filter_mode(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num) {
    // SDP_FILTER_MODE_NOT_PRESENT covers a missing attribute as well as one whose mode was not
    // accepted by the parser.
    SDP_FIND_OR(SDP_ATTR_SOURCE_FILTER, "%s Source filter attribute, level %u, instance %u not found.", SDP_FILTER_MODE_NOT_PRESENT)
    return a->attr.source_filter.mode;
}
sdp_result_code_e sdp_get_filter_destination_attributes(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num,
                                                        sdp_nettype_e *nettype, sdp_addrtype_e *addrtype, char *dest_addr) {
    // Each output is optional, and a null pointer skips it. The outputs are not written when the
    // attribute is not found, so the caller has to look at the result code before using them.
    SDP_FIND_OR(SDP_ATTR_SOURCE_FILTER, SF_MSG, SDP_INVALID_PARAMETER)
    if (nettype) *nettype = a->attr.source_filter.nettype;
    if (addrtype) *addrtype = a->attr.source_filter.addrtype;
    // The size of the caller's buffer is not known here; it must have room for SDP_MAX_STRING_LEN
    // + 1 bytes.
    if (dest_addr) sstrncpy(dest_addr, a->attr.source_filter.dest_addr, SDP_MAX_STRING_LEN + 1);
    return SDP_SUCCESS;
}
// Gives SDP_INVALID_VALUE and not 0 when the attribute is not found, because 0 is a real answer: a
// filter without source addresses.
int32_t sdp_get_filter_source_address_count(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num) {
    SDP_FIND_OR(SDP_ATTR_SOURCE_FILTER, SF_MSG, SDP_INVALID_VALUE)
    return a->attr.source_filter.num_src_addr;
}
sdp_result_code_e sdp_get_filter_source_address(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num,
                                                uint16_t src_addr_id, char *src_addr) {
    // Cleared before any check, so the caller gets an empty string on each of the failures below.
    // The buffer must have room for SDP_MAX_STRING_LEN + 1 bytes.
    if (src_addr) src_addr[0] = '\0';
    // This index counts from 0, unlike the numbers for group identifiers and mptime intervals,
    // which count from 1. With one entry in the list, 0 is the one accepted value; the later
    // comparison with the count refuses it for a filter without sources.
    if (src_addr_id != 0) return SDP_INVALID_PARAMETER;
    SDP_FIND_OR(SDP_ATTR_SOURCE_FILTER, SF_MSG, SDP_INVALID_PARAMETER)
    if (src_addr_id >= a->attr.source_filter.num_src_addr) return SDP_INVALID_PARAMETER;
    if (src_addr) sstrncpy(src_addr, a->attr.source_filter.src_list[src_addr_id], SDP_MAX_STRING_LEN + 1);
    return SDP_SUCCESS;
}

// rtcp-unicast
sdp_result_code_e sdp_set_rtcp_unicast_mode(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num,
                                            sdp_rtcp_unicast_mode_e mode) {
    // Checked ahead of the lookup because SDP_FIND_OR has one answer for both failures. This way a
    // bad description gives SDP_INVALID_SDP_PTR and a missing attribute gives
    // SDP_INVALID_PARAMETER.
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;
    // The same range test as in sdp_build_attr_rtcp_unicast, so a mode stored here is one the
    // builder will write. The cast covers negative values too.
    if ((unsigned)mode >= SDP_RTCP_MAX_UNICAST_MODE) return SDP_INVALID_PARAMETER;
    SDP_FIND_OR(SDP_ATTR_RTCP_UNICAST, "%s RTCP Unicast attribute, level %u instance %u not found", SDP_INVALID_PARAMETER)
    a->attr.rtcp_unicast = mode;
    return SDP_SUCCESS;
}
sdp_rtcp_unicast_mode_e sdp_get_rtcp_unicast_mode(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num) {
    // A missing attribute and a line whose mode was refused both read as
    // SDP_RTCP_UNICAST_MODE_NOT_PRESENT.
    SDP_FIND_OR(SDP_ATTR_RTCP_UNICAST, "%s RTCP Unicast attribute, level %u, instance %u not found", SDP_RTCP_UNICAST_MODE_NOT_PRESENT)
    return a->attr.rtcp_unicast;
}

// mptime
#define MP_MSG "%s mptime attribute, level %u instance %u not found."
// Appends one packet time after those already there; positions cannot be replaced through this
// call. A v of 0 adds an entry that is built as "-". When the list is full, it is left unchanged
// and the call fails.
sdp_result_code_e sdp_attr_add_mptime_interval(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num, uint16_t v) {
    SDP_FIND_OR(SDP_ATTR_MPTIME, MP_MSG, SDP_INVALID_PARAMETER)
    sdp_mptime_t &m = a->attr.mptime;
    if (m.num_intervals >= SDP_MAX_PAYLOAD_TYPES) {
        SDP_ERROR(sdp_p, "%s mptime attribute, level %u instance %u exceeds maximum length.", sdp_p->debug_str, (unsigned)level,
                  (unsigned)inst_num);
        return sdp_fail_param(sdp_p);
    }
    m.intervals[m.num_intervals++] = v;
    return SDP_SUCCESS;
}
uint16_t sdp_attr_get_mptime_num_intervals(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num) {
    // 0 means either that the attribute was not found or that no interval has been added yet.
    SDP_FIND_OR(SDP_ATTR_MPTIME, MP_MSG, 0)
    return a->attr.mptime.num_intervals;
}
// n counts from 1, so 1 returns intervals[0]. The result 0 has several meanings: no attribute, an
// n out of range, or an entry that stands for "-". Comparing n with
// sdp_attr_get_mptime_num_intervals first separates the last case from the others.
uint16_t sdp_attr_get_mptime_interval(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num, uint16_t n) {
    SDP_FIND_OR(SDP_ATTR_MPTIME, MP_MSG, 0)
    if (n == 0 || n > a->attr.mptime.num_intervals || n > SDP_MAX_PAYLOAD_TYPES) {
        SDP_ERROR(sdp_p, "%s mptime attribute, level %u instance %u, invalid interval number %u requested.", sdp_p->debug_str,
                  (unsigned)level, (unsigned)inst_num, (unsigned)n);
        // An n out of range is logged and counted as a parameter error, while the equivalent check
        // in sdp_get_group_id returns silently.
        sdp_count_param(sdp_p);
        return 0;
    }
    return a->attr.mptime.intervals[n - 1];
}

// maxprate
sdp_result_code_e sdp_attr_set_maxprate(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num, const char *v) {
    // maxprate is looked up with capability number 0 and the callers have no say in it. The local
    // has to carry this name, because the lookup macro takes it from the surrounding function and
    // not from its arguments.
    const uint8_t cap_num = 0;
    SDP_FIND_OR(SDP_ATTR_MAXPRATE, "%s Attribute maxprate, level %u instance %u not found.", SDP_INVALID_PARAMETER)
    if (!sdp_validate_maxprate(v)) {
        // A null v also ends up here, since the validation refuses it, so it goes through sdp_nn
        // before being printed. The check precedes the copy, and a refused value leaves the stored
        // one in place.
        SDP_ERROR(sdp_p, "%s is not a valid maxprate value.", sdp_nn(v));
        return sdp_fail_param(sdp_p);
    }
    sstrncpy(a->attr.string_val, v, sizeof a->attr.string_val);
    return SDP_SUCCESS;
}
const char *sdp_attr_get_maxprate(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num) {
    // Needed by the lookup macro, as in the setter, and must hold the same number so that both
    // reach the same attribute. The text returned is the one inside the attribute, so a later set
    // call changes it.
    const uint8_t cap_num = 0;
    SDP_FIND_OR(SDP_ATTR_MAXPRATE, "%s Attribute maxprate, level %u instance %u not found.", nullptr)
    return a->attr.string_val;
}
