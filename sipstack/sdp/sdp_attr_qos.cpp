// QoS precondition attributes: curr, des and conf (RFC 3312) and the one-line qos form shared by
// qos, secure, X-pc-qos and X-qos.
#include <cstring>

#include "sipstack/sdp/sdp_private.h"

bool sdp_validate_qos_attr(sdp_attr_e t) {
    return t == SDP_ATTR_QOS || t == SDP_ATTR_SECURE || t == SDP_ATTR_X_PC_QOS || t == SDP_ATTR_X_QOS || t == SDP_ATTR_CURR ||
           t == SDP_ATTR_DES || t == SDP_ATTR_CONF;
}
static bool sdp_is_qos_form(sdp_attr_e t) {
    return t == SDP_ATTR_QOS || t == SDP_ATTR_SECURE || t == SDP_ATTR_X_PC_QOS || t == SDP_ATTR_X_QOS;
}

namespace {
sdp_result_code_e qfail(sdp_description_t *sdp_p, const char *msg, const char *arg = "") {
    SDP_WARN(sdp_p, msg, sdp_p->debug_str, arg);
    return sdp_fail_param(sdp_p);
}
struct Reader {
    const char *ptr;
    char tok[SDP_MAX_STRING_LEN + 1];
    bool next() {
        sdp_result_code_e r;
        ptr = sdp_getnextstrtok(ptr, tok, sizeof tok, SDP_DELIM_BLANK, &r);
        return r == SDP_SUCCESS;
    }
};
}  // namespace

sdp_result_code_e sdp_parse_attr_qos(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    sdp_qos_t &q = attr_p->attr.qos;
    Reader rd{ptr, {}};
    if (!rd.next()) return qfail(sdp_p, "%s Warning: No qos strength tag specified.%s");
    int s = sdp_name_lookup(rd.tok, sdp_qos_strength, SDP_MAX_QOS_STRENGTH);
    if (s < 0) return qfail(sdp_p, "%s Warning: QOS strength tag unrecognized (%s)", rd.tok);
    q.strength = (sdp_qos_strength_e)s;
    if (!rd.next()) return qfail(sdp_p, "%s Warning: No qos direction specified.%s");
    int d = sdp_name_lookup(rd.tok, sdp_qos_direction, SDP_MAX_QOS_DIR);
    if (d < 0) return qfail(sdp_p, "%s Warning: QOS direction unrecognized (%s)", rd.tok);
    q.direction = (sdp_qos_dir_e)d;
    q.confirm = false;
    if (rd.next()) {
        if (!sdp_streq_nocase(rd.tok, "confirm")) return qfail(sdp_p, "%s Warning: QOS confirm parameter invalid (%s)", rd.tok);
        q.confirm = true;
    }
    return SDP_SUCCESS;
}

// curr and conf share a layout: type, status type, direction.
static sdp_result_code_e sdp_parse_curr_like(sdp_description_t *sdp_p, const char *ptr, uint32_t *type, sdp_qos_status_types_e *status,
                                             sdp_qos_dir_e *dir, bool conf) {
    Reader rd{ptr, {}};
    const char *missing = conf ? "%s Warning: No conf attr type specified.%s" : "%s Warning: No curr attr type specified.%s";
    if (!rd.next()) return qfail(sdp_p, missing);
    if (!sdp_streq_nocase(rd.tok, "qos")) return qfail(sdp_p, conf ? "%s Warning: Unknown conf type.%s" : "%s Warning: Unknown curr type.%s");
    *type = 0;
    if (!rd.next()) return qfail(sdp_p, missing);
    int st = sdp_name_lookup(rd.tok, sdp_qos_status_type, SDP_MAX_QOS_STATUS_TYPES);
    // An unknown status word could not be written back: refuse it like an unknown direction.
    if (st < 0) return qfail(sdp_p, "%s Warning: QOS status type unrecognized (%s)", rd.tok);
    *status = (sdp_qos_status_types_e)st;
    if (!rd.next()) return qfail(sdp_p, "%s Warning: No qos direction specified.%s");
    int d = sdp_name_lookup(rd.tok, sdp_qos_direction, SDP_MAX_QOS_DIR);
    if (d < 0) return qfail(sdp_p, "%s Warning: QOS direction unrecognized (%s)", rd.tok);
    *dir = (sdp_qos_dir_e)d;
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_parse_attr_curr(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    uint32_t t = 0;
    sdp_curr_t &c = attr_p->attr.curr;
    sdp_result_code_e rc = sdp_parse_curr_like(sdp_p, ptr, &t, &c.status_type, &c.direction, false);
    c.type = (sdp_curr_type_e)t;
    return rc;
}
sdp_result_code_e sdp_parse_attr_conf(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    uint32_t t = 0;
    sdp_conf_t &c = attr_p->attr.conf;
    sdp_result_code_e rc = sdp_parse_curr_like(sdp_p, ptr, &t, &c.status_type, &c.direction, true);
    c.type = (sdp_conf_type_e)t;
    return rc;
}
sdp_result_code_e sdp_parse_attr_des(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    sdp_des_t &d = attr_p->attr.des;
    Reader rd{ptr, {}};
    if (!rd.next()) return qfail(sdp_p, "%s Warning: No des attr type specified.%s");
    if (!sdp_streq_nocase(rd.tok, "qos")) return qfail(sdp_p, "%s Warning: Unknown des type (%s).", rd.tok);
    d.type = SDP_DES_QOS_TYPE;
    if (!rd.next()) return qfail(sdp_p, "%s Warning: No qos strength tag specified.%s");
    int s = sdp_name_lookup(rd.tok, sdp_qos_strength, SDP_MAX_QOS_STRENGTH);
    if (s < 0) return qfail(sdp_p, "%s Warning: QOS strength tag unrecognized (%s)", rd.tok);
    d.strength = (sdp_qos_strength_e)s;
    if (!rd.next()) return qfail(sdp_p, "%s Warning: No des attr type specified.%s");
    int st = sdp_name_lookup(rd.tok, sdp_qos_status_type, SDP_MAX_QOS_STATUS_TYPES);
    if (st < 0) return qfail(sdp_p, "%s Warning: QOS status type unrecognized (%s)", rd.tok);
    d.status_type = (sdp_qos_status_types_e)st;
    if (!rd.next()) return qfail(sdp_p, "%s Warning: No qos direction specified.%s");
    int dir = sdp_name_lookup(rd.tok, sdp_qos_direction, SDP_MAX_QOS_DIR);
    if (dir < 0) return qfail(sdp_p, "%s Warning: QOS direction unrecognized (%s)", rd.tok);
    d.direction = (sdp_qos_dir_e)dir;
    return SDP_SUCCESS;
}

sdp_result_code_e sdp_build_attr_qos(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    const sdp_qos_t &q = attr_p->attr.qos;
    char *end = *bufp + len;
    sdp_append(sdp_p, bufp, end, "a=%s:%s %s", sdp_get_attr_name(attr_p->type), sdp_get_qos_strength_name(q.strength),
               sdp_get_qos_direction_name(q.direction));
    sdp_append(sdp_p, bufp, end, q.confirm ? " confirm\r\n" : "\r\n");
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_build_attr_curr(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    const sdp_curr_t &c = attr_p->attr.curr;
    sdp_append(sdp_p, bufp, *bufp + len, "a=%s:%s %s %s\r\n", sdp_get_attr_name(attr_p->type), sdp_get_curr_type_name(c.type),
               sdp_get_qos_status_type_name(c.status_type), sdp_get_qos_direction_name(c.direction));
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_build_attr_conf(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    const sdp_conf_t &c = attr_p->attr.conf;
    sdp_append(sdp_p, bufp, *bufp + len, "a=%s:%s %s %s\r\n", sdp_get_attr_name(attr_p->type), sdp_get_conf_type_name(c.type),
               sdp_get_qos_status_type_name(c.status_type), sdp_get_qos_direction_name(c.direction));
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_build_attr_des(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    const sdp_des_t &d = attr_p->attr.des;
    sdp_append(sdp_p, bufp, *bufp + len, "a=%s:%s %s %s %s\r\n", sdp_get_attr_name(attr_p->type), sdp_get_des_type_name(d.type),
               sdp_get_qos_strength_name(d.strength), sdp_get_qos_status_type_name(d.status_type),
               sdp_get_qos_direction_name(d.direction));
    return SDP_SUCCESS;
}

// --- accessors ---

#define Q_ARGS sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, sdp_attr_e qos_attr, uint16_t inst_num
static sdp_attr_t *sdp_qos_find(Q_ARGS) {
    sdp_attr_t *a = sdp_find_attr(sdp_p, level, cap_num, qos_attr, inst_num);
    if (a == nullptr) {
        SDP_ERROR(sdp_p, "%s %s attribute, level %u instance %u not found.", sdp_p->debug_str, sdp_get_attr_name(qos_attr),
                  (unsigned)level, (unsigned)inst_num);
        sdp_count_param(sdp_p);
    }
    return a;
}
#define Q_LOOKUP(warn_msg, bad, notkind, nf)                                   \
    if (!sdp_verify_sdp_ptr(sdp_p)) return bad;                                \
    if (!sdp_validate_qos_attr(qos_attr)) {                                    \
        SDP_WARN(sdp_p, warn_msg, sdp_p->debug_str);                           \
        return notkind;                                                        \
    }                                                                          \
    sdp_attr_t *a = sdp_qos_find(sdp_p, level, cap_num, qos_attr, inst_num);   \
    if (a == nullptr) return nf;

sdp_result_code_e sdp_attr_set_qos_strength(Q_ARGS, sdp_qos_strength_e strength) {
    Q_LOOKUP("%s Warning: Invalid QOS attribute specified for set qos strength.", SDP_INVALID_SDP_PTR, SDP_FAILURE, SDP_INVALID_PARAMETER)
    if (qos_attr == SDP_ATTR_QOS) a->attr.qos.strength = strength;
    else if (qos_attr == SDP_ATTR_DES) a->attr.des.strength = strength;
    else return SDP_FAILURE;
    return SDP_SUCCESS;
}
sdp_qos_strength_e sdp_attr_get_qos_strength(Q_ARGS) {
    Q_LOOKUP("%s Warning: Invalid QOS attribute specified forget qos strength.", SDP_QOS_STRENGTH_UNKNOWN, SDP_QOS_STRENGTH_UNKNOWN,
             SDP_QOS_STRENGTH_UNKNOWN)
    if (qos_attr == SDP_ATTR_QOS) return a->attr.qos.strength;
    if (qos_attr == SDP_ATTR_DES) return a->attr.des.strength;
    return SDP_QOS_STRENGTH_UNKNOWN;
}
sdp_result_code_e sdp_attr_set_qos_direction(Q_ARGS, sdp_qos_dir_e direction) {
    Q_LOOKUP("%s Warning: Invalid QOS attribute specified for set qos direction.", SDP_INVALID_SDP_PTR, SDP_FAILURE, SDP_INVALID_PARAMETER)
    switch (qos_attr) {
    case SDP_ATTR_QOS: a->attr.qos.direction = direction; break;
    case SDP_ATTR_CURR: a->attr.curr.direction = direction; break;
    case SDP_ATTR_CONF: a->attr.conf.direction = direction; break;
    case SDP_ATTR_DES: a->attr.des.direction = direction; break;
    default: return SDP_FAILURE;
    }
    return SDP_SUCCESS;
}
sdp_qos_dir_e sdp_attr_get_qos_direction(Q_ARGS) {
    Q_LOOKUP("%s Warning: Invalid QOS attribute specified for get qos direction.", SDP_QOS_DIR_UNKNOWN, SDP_QOS_DIR_UNKNOWN, SDP_QOS_DIR_UNKNOWN)
    switch (qos_attr) {
    case SDP_ATTR_QOS: return a->attr.qos.direction;
    case SDP_ATTR_CURR: return a->attr.curr.direction;
    case SDP_ATTR_CONF: return a->attr.conf.direction;
    case SDP_ATTR_DES: return a->attr.des.direction;
    default: return SDP_QOS_DIR_UNKNOWN;
    }
}
sdp_result_code_e sdp_attr_set_qos_status_type(Q_ARGS, sdp_qos_status_types_e status) {
    Q_LOOKUP("%s Warning: Invalid QOS attribute specified for set qos status_type.", SDP_INVALID_SDP_PTR, SDP_FAILURE, SDP_INVALID_PARAMETER)
    switch (qos_attr) {
    case SDP_ATTR_CURR: a->attr.curr.status_type = status; break;
    case SDP_ATTR_CONF: a->attr.conf.status_type = status; break;
    case SDP_ATTR_DES: a->attr.des.status_type = status; break;
    default: return SDP_FAILURE;
    }
    return SDP_SUCCESS;
}
sdp_qos_status_types_e sdp_attr_get_qos_status_type(Q_ARGS) {
    Q_LOOKUP("%s Warning: Invalid QOS attribute specified for get qos status_type.", SDP_QOS_STATUS_TYPE_UNKNOWN,
             SDP_QOS_STATUS_TYPE_UNKNOWN, SDP_QOS_STATUS_TYPE_UNKNOWN)
    switch (qos_attr) {
    case SDP_ATTR_CURR: return a->attr.curr.status_type;
    case SDP_ATTR_CONF: return a->attr.conf.status_type;
    case SDP_ATTR_DES: return a->attr.des.status_type;
    default: return SDP_QOS_STATUS_TYPE_UNKNOWN;
    }
}
// confirm belongs to the one-line form only; other kinds are refused rather than re-read.
sdp_result_code_e sdp_attr_set_qos_confirm(Q_ARGS, bool confirm) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;
    if (!sdp_is_qos_form(qos_attr)) {
        SDP_WARN(sdp_p, "%s Warning: Invalid QOS attribute specified for set qos confirm.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    sdp_attr_t *a = sdp_qos_find(sdp_p, level, cap_num, qos_attr, inst_num);
    if (a == nullptr) return SDP_INVALID_PARAMETER;
    a->attr.qos.confirm = confirm;
    return SDP_SUCCESS;
}
bool sdp_attr_get_qos_confirm(Q_ARGS) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return false;
    if (!sdp_is_qos_form(qos_attr)) {
        SDP_WARN(sdp_p, "%s Warning: Invalid QOS attribute specified for get qos confirm.", sdp_p->debug_str);
        return false;
    }
    sdp_attr_t *a = sdp_qos_find(sdp_p, level, cap_num, qos_attr, inst_num);
    return a ? a->attr.qos.confirm : false;
}

// The type field exists in curr, des and conf only.
static sdp_result_code_e sdp_set_type_field(Q_ARGS, uint32_t type, sdp_attr_e want, const char *warn) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;
    if (qos_attr != SDP_ATTR_CURR && qos_attr != SDP_ATTR_DES && qos_attr != SDP_ATTR_CONF) {
        SDP_WARN(sdp_p, warn, sdp_p->debug_str);
        return SDP_FAILURE;
    }
    (void)want;
    sdp_attr_t *a = sdp_qos_find(sdp_p, level, cap_num, qos_attr, inst_num);
    if (a == nullptr) return SDP_INVALID_PARAMETER;
    if (qos_attr == SDP_ATTR_CURR) a->attr.curr.type = (sdp_curr_type_e)type;
    else if (qos_attr == SDP_ATTR_DES) a->attr.des.type = (sdp_des_type_e)type;
    else a->attr.conf.type = (sdp_conf_type_e)type;
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_attr_set_curr_type(Q_ARGS, sdp_curr_type_e t) {
    return sdp_set_type_field(sdp_p, level, cap_num, qos_attr, inst_num, t, SDP_ATTR_CURR, "%s Warning: Invalid curr attribute specified for set curr type.");
}
sdp_result_code_e sdp_attr_set_des_type(Q_ARGS, sdp_des_type_e t) {
    return sdp_set_type_field(sdp_p, level, cap_num, qos_attr, inst_num, t, SDP_ATTR_DES, "%s Warning: Invalid des attribute specified for set des type.");
}
sdp_result_code_e sdp_attr_set_conf_type(Q_ARGS, sdp_conf_type_e t) {
    return sdp_set_type_field(sdp_p, level, cap_num, qos_attr, inst_num, t, SDP_ATTR_CONF, "%s Warning: Invalid conf attribute specified for set conf type.");
}
static uint32_t sdp_get_type_field(Q_ARGS) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return 1;
    sdp_attr_t *a = sdp_qos_find(sdp_p, level, cap_num, qos_attr, inst_num);
    if (a == nullptr) return 1;
    if (qos_attr == SDP_ATTR_CURR) return a->attr.curr.type;
    if (qos_attr == SDP_ATTR_DES) return a->attr.des.type;
    if (qos_attr == SDP_ATTR_CONF) return a->attr.conf.type;
    return 1;
}
sdp_curr_type_e sdp_attr_get_curr_type(Q_ARGS) { return (sdp_curr_type_e)sdp_get_type_field(sdp_p, level, cap_num, qos_attr, inst_num); }
sdp_des_type_e sdp_attr_get_des_type(Q_ARGS) { return (sdp_des_type_e)sdp_get_type_field(sdp_p, level, cap_num, qos_attr, inst_num); }
sdp_conf_type_e sdp_attr_get_conf_type(Q_ARGS) { return (sdp_conf_type_e)sdp_get_type_field(sdp_p, level, cap_num, qos_attr, inst_num); }
