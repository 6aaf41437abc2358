// The four simple attribute classes shared by many kinds: flag (no value), number, boolean and
// text, with their parse, build and accessor operations.
#include <cstring>

#include "sipstack/sdp/sdp_private.h"

// Reads, writes and gives access to attributes whose value is absent or is one number, one truth
// value or one text. The parsers fill a record whose type the caller has already set, since that
// type supplies the name they print, and the builders turn the record back into a line ending in
// CRLF. The setters and getters work on records already in a list: they verify the description,
// check the kind, find the record by level, capability number and 1-based instance, then touch the
// field that kind uses. Failed lookups are logged and counted as parameter errors.
sdp_attr_t *sdp_find_attr_logged(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, sdp_attr_e type, uint16_t inst_num,
                                 const char *what) {
    sdp_attr_t *a = sdp_find_attr(sdp_p, level, cap_num, type, inst_num);
    if (a == nullptr) {
        SDP_ERROR(sdp_p, "%s %s attribute, level %u instance %u not found.", sdp_p->debug_str, sdp_nn(what), (unsigned)level,
                  (unsigned)inst_num);
        sdp_count_param(sdp_p);
    }
    return a;
}

// --- flag kinds: inactive, recvonly, sendonly, sendrecv, rtcp-mux, rtcp-rsize ---

sdp_result_code_e sdp_parse_attr_direction(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *) {
    // The record's type is the whole value, so nothing is stored and the text after the name is
    // ignored: "sendrecv:x" parses just like "sendrecv".
    SDP_TRACE(sdp_p, "%s Parsed a=%s", sdp_p->debug_str, sdp_get_attr_name(attr_p->type));
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_build_attr_direction(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    // len is the room left, so *bufp + len is the end of the output buffer, which sdp_append takes
    // as a pointer rather than a size.
    sdp_append(sdp_p, bufp, *bufp + len, "a=%s\r\n", sdp_get_attr_name(attr_p->type));
    return SDP_SUCCESS;
}

// --- number kinds ---

sdp_result_code_e sdp_parse_attr_simple_u32(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    sdp_result_code_e result;
    // The number is stored before result is known, so u32_val means nothing after a failure;
    // sdp_parse_attribute_at frees the record in that case. Text after this first token is not
    // read.
    attr_p->attr.u32_val = sdp_getnextfieldnum(sdp_p, sdp_get_attr_name(attr_p->type), ptr, &ptr, SDP_DELIM_BLANK, UINT32_MAX, &result);
    if (result == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS) {
        SDP_WARN(sdp_p, "%s Warning: Numeric token for %s attribute not found", sdp_p->debug_str, sdp_get_attr_name(attr_p->type));
        return sdp_fail_param(sdp_p);
    }
    SDP_TRACE(sdp_p, "%s Parsed a=%s, %lu", sdp_p->debug_str, sdp_get_attr_name(attr_p->type), (unsigned long)attr_p->attr.u32_val);
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_build_attr_simple_u32(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    sdp_append(sdp_p, bufp, *bufp + len, "a=%s:%u\r\n", sdp_get_attr_name(attr_p->type), attr_p->attr.u32_val);
    return SDP_SUCCESS;
}

// --- boolean kinds ---

sdp_result_code_e sdp_parse_attr_simple_bool(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    sdp_result_code_e result;
    uint32_t v = sdp_getnextfieldnum(sdp_p, sdp_get_attr_name(attr_p->type), ptr, &ptr, SDP_DELIM_BLANK, UINT32_MAX, &result);
    if (result == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS) {
        SDP_WARN(sdp_p, "%s Warning: Boolean token for %s attribute not found", sdp_p->debug_str, sdp_get_attr_name(attr_p->type));
        return sdp_fail_param(sdp_p);
    }
    // Every non-zero number counts as true and is normalised: "T38FaxTranscodingMMR:2" gives v =
    // 2, stores true and is later built as "1".
    attr_p->attr.boolean_val = v != 0;
    SDP_TRACE(sdp_p, attr_p->attr.boolean_val ? "%s Parsed a=%s, boolean is TRUE" : "%s Parsed a=%s, boolean is FALSE",
              sdp_p->debug_str, sdp_get_attr_name(attr_p->type));
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_build_attr_simple_bool(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    sdp_append(sdp_p, bufp, *bufp + len, "a=%s:%s\r\n", sdp_get_attr_name(attr_p->type), attr_p->attr.boolean_val ? "1" : "0");
    return SDP_SUCCESS;
}

// --- text kinds ---

sdp_result_code_e sdp_parse_attr_simple_string(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    sdp_result_code_e result;
    // The token goes straight into the record, bounded by the size of the record's own buffer.
    ptr = sdp_getnextfieldtok(sdp_p, sdp_get_attr_name(attr_p->type), ptr, attr_p->attr.string_val, sizeof attr_p->attr.string_val,
                              SDP_DELIM_BLANK, &result);
    if (result == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
    if (result != SDP_SUCCESS) {
        SDP_WARN(sdp_p, "%s Warning: No string token found for %s attribute", sdp_p->debug_str, sdp_get_attr_name(attr_p->type));
        return sdp_fail_param(sdp_p);
    }
    SDP_TRACE(sdp_p, "%s Parsed a=%s, %s", sdp_p->debug_str, sdp_get_attr_name(attr_p->type), attr_p->attr.string_val);
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_build_attr_simple_string(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    sdp_append(sdp_p, bufp, *bufp + len, "a=%s:%s\r\n", sdp_get_attr_name(attr_p->type), attr_p->attr.string_val);
    return SDP_SUCCESS;
}

// --- accessors ---

static bool sdp_is_simple_string_kind(sdp_attr_e t) {
    switch (t) {
    case SDP_ATTR_BEARER: case SDP_ATTR_CALLED: case SDP_ATTR_CONN_TYPE: case SDP_ATTR_DIALED: case SDP_ATTR_DIALING:
    case SDP_ATTR_FRAMING: case SDP_ATTR_X_SIDIN: case SDP_ATTR_X_SIDOUT: case SDP_ATTR_X_CONFID: case SDP_ATTR_LABEL:
        return true;
    default: return false;
    }
}
// A kind listed here must keep its number in u32_val, apart from SDP_ATTR_FLOORID, which the u32
// setter and getter handle separately.
static bool sdp_is_simple_u32_kind(sdp_attr_e t) {
    switch (t) {
    case SDP_ATTR_EECID: case SDP_ATTR_PTIME: case SDP_ATTR_T38_VERSION: case SDP_ATTR_T38_MAXBITRATE:
    case SDP_ATTR_T38_MAXBUFFER: case SDP_ATTR_T38_MAXDGRAM: case SDP_ATTR_X_SQN: case SDP_ATTR_TC1_PAYLOAD_BYTES:
    case SDP_ATTR_TC1_WINDOW_SIZE: case SDP_ATTR_TC2_PAYLOAD_BYTES: case SDP_ATTR_TC2_WINDOW_SIZE: case SDP_ATTR_RTCP:
    case SDP_ATTR_MID: case SDP_ATTR_FRAMERATE: case SDP_ATTR_CONFID: case SDP_ATTR_FLOORID: case SDP_ATTR_USERID:
        return true;
    default: return false;
    }
}
static bool sdp_is_simple_bool_kind(sdp_attr_e t) {
    return t == SDP_ATTR_T38_FILLBITREMOVAL || t == SDP_ATTR_T38_TRANSCODINGMMR || t == SDP_ATTR_T38_TRANSCODINGJBIG ||
           t == SDP_ATTR_TMRGWXID;
}

// Shared front end of the six accessors. The kind test comes first, so a record whose value lives
// in some other field does not reach the caller. Both failures are logged and counted here, which
// leaves callers to turn nullptr into their own error value. not_kind_msg is a format string that
// must take two strings: debug_str, then the attribute name.
static sdp_attr_t *sdp_simple_lookup(sdp_description_t *sdp_p, sdp_attr_e t, uint16_t level, uint8_t cap_num, uint16_t inst_num,
                                     bool (*kind_ok)(sdp_attr_e), const char *not_kind_msg) {
    if (!kind_ok(t)) {
        SDP_ERROR(sdp_p, not_kind_msg, sdp_p->debug_str, sdp_get_attr_name(t));
        sdp_count_param(sdp_p);
        return nullptr;
    }
    sdp_attr_t *a = sdp_find_attr(sdp_p, level, cap_num, t, inst_num);
    if (a == nullptr) {
        SDP_ERROR(sdp_p, "%s Attribute %s, level %u instance %u not found.", sdp_p->debug_str, sdp_get_attr_name(t), (unsigned)level,
                  (unsigned)inst_num);
        sdp_count_param(sdp_p);
    }
    return a;
}

// The setter and the getter both pick the buffer here, so they agree on where a kind's text lives.
// The kind must already have passed sdp_is_simple_string_kind, because the default branch assumes
// string_val.
static char *sdp_simple_text_field(sdp_attr_t *a) {
    switch (a->type) {
    case SDP_ATTR_X_SIDIN: return a->attr.stream_data.x_sidin;
    case SDP_ATTR_X_SIDOUT: return a->attr.stream_data.x_sidout;
    case SDP_ATTR_X_CONFID: return a->attr.stream_data.x_confid;
    default: return a->attr.string_val;
    }
}

sdp_result_code_e sdp_attr_set_simple_string(sdp_description_t *sdp_p, sdp_attr_e attr_type, uint16_t level, uint8_t cap_num,
                                             uint16_t inst_num, const char *string_parm) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;
    sdp_attr_t *a = sdp_simple_lookup(sdp_p, attr_type, level, cap_num, inst_num, sdp_is_simple_string_kind,
                                      "%s Attribute type is not a simple string (%s)");
    if (a == nullptr) return SDP_INVALID_PARAMETER;
    // One bound serves every buffer, so each field sdp_simple_text_field can return must hold
    // SDP_MAX_STRING_LEN characters plus the terminator.
    sstrncpy(sdp_simple_text_field(a), string_parm, SDP_MAX_STRING_LEN + 1);
    return SDP_SUCCESS;
}
const char *sdp_attr_get_simple_string(sdp_description_t *sdp_p, sdp_attr_e attr_type, uint16_t level, uint8_t cap_num, uint16_t inst_num) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return nullptr;
    sdp_attr_t *a = sdp_simple_lookup(sdp_p, attr_type, level, cap_num, inst_num, sdp_is_simple_string_kind,
                                      "%s Attribute type is not a simple string (%s)");
    // The result points into the record, not at a copy: a later set changes the text, and deleting
    // the attribute ends its lifetime.
    return a ? sdp_simple_text_field(a) : nullptr;
}
sdp_result_code_e sdp_attr_set_simple_u32(sdp_description_t *sdp_p, sdp_attr_e attr_type, uint16_t level, uint8_t cap_num,
                                          uint16_t inst_num, uint32_t num_parm) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;
    sdp_attr_t *a = sdp_simple_lookup(sdp_p, attr_type, level, cap_num, inst_num, sdp_is_simple_u32_kind,
                                      "%s Attribute type is not a simple u32 (%s)");
    if (a == nullptr) return SDP_INVALID_PARAMETER;
    // This kind keeps its number in the floorid structure, and the cast keeps the low 16 bits:
    // 65537 is stored as 1.
    if (attr_type == SDP_ATTR_FLOORID) {
        a->attr.floorid.floor_id = (uint16_t)num_parm;
    } else {
        a->attr.u32_val = num_parm;
    }
    return SDP_SUCCESS;
}
uint32_t sdp_attr_get_simple_u32(sdp_description_t *sdp_p, sdp_attr_e attr_type, uint16_t level, uint8_t cap_num, uint16_t inst_num) {
    // Zero is also the error result, so a caller cannot tell a missing attribute from a stored 0
    // by the value alone; sdp_attr_valid can.
    if (!sdp_verify_sdp_ptr(sdp_p)) return 0;
    sdp_attr_t *a = sdp_simple_lookup(sdp_p, attr_type, level, cap_num, inst_num, sdp_is_simple_u32_kind,
                                      "%s Attribute type is not a simple u32 (%s)");
    if (a == nullptr) return 0;
    return attr_type == SDP_ATTR_FLOORID ? a->attr.floorid.floor_id : a->attr.u32_val;
}
sdp_result_code_e sdp_attr_set_simple_boolean(sdp_description_t *sdp_p, sdp_attr_e attr_type, uint16_t level, uint8_t cap_num,
                                              uint16_t inst_num, bool bool_parm) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;
    sdp_attr_t *a = sdp_simple_lookup(sdp_p, attr_type, level, cap_num, inst_num, sdp_is_simple_bool_kind,
                                      "%s Attribute type is not a simple boolean (%s)");
    if (a == nullptr) return SDP_INVALID_PARAMETER;
    a->attr.boolean_val = bool_parm;
    return SDP_SUCCESS;
}
bool sdp_attr_get_simple_boolean(sdp_description_t *sdp_p, sdp_attr_e attr_type, uint16_t level, uint8_t cap_num, uint16_t inst_num) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return false;
    sdp_attr_t *a = sdp_simple_lookup(sdp_p, attr_type, level, cap_num, inst_num, sdp_is_simple_bool_kind,
                                      "%s Attribute type is not a simple boolean (%s)");
    // A missing attribute reads the same as one stored as false.
    return a ? a->attr.boolean_val : false;
}
