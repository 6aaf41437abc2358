// Accessors of the description's line fields: v=, o=, s=, t=, c=, k=, m= and b=, and insertion
// of media levels.
#include <cstring>

#include "sipstack/sdp/sdp_private.h"

#define SDP_CHECK_RC(sdp_p)                                  \
    do {                                                     \
        if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR; \
    } while (0)

// --- session fields --------------------------------------------------------------------------

sdp_result_code_e sdp_set_version(sdp_description_t *sdp_p, uint16_t version) {
    SDP_CHECK_RC(sdp_p);
    sdp_p->version = version;
    return SDP_SUCCESS;
}
uint16_t sdp_get_version(sdp_description_t *sdp_p) { return sdp_verify_sdp_ptr(sdp_p) ? (uint16_t)sdp_p->version : 0; }
bool sdp_version_valid(sdp_description_t *sdp_p) {
    return sdp_verify_sdp_ptr(sdp_p) && sdp_p->version != (uint32_t)SDP_INVALID_VALUE;
}

#define SDP_SESSION_TEXT(field, setter, getter)                           \
    sdp_result_code_e setter(sdp_description_t *sdp_p, const char *v) {   \
        SDP_CHECK_RC(sdp_p);                                              \
        sstrncpy(sdp_p->field, v, sizeof sdp_p->field);                   \
        return SDP_SUCCESS;                                               \
    }                                                                     \
    const char *getter(sdp_description_t *sdp_p) { return sdp_verify_sdp_ptr(sdp_p) ? sdp_p->field : nullptr; }

SDP_SESSION_TEXT(owner_name, sdp_set_owner_username, sdp_get_owner_username)
SDP_SESSION_TEXT(owner_sessid, sdp_set_owner_sessionid, sdp_get_owner_sessionid)
SDP_SESSION_TEXT(owner_version, sdp_set_owner_version, sdp_get_owner_version)
SDP_SESSION_TEXT(owner_addr, sdp_set_owner_address, sdp_get_owner_address)
SDP_SESSION_TEXT(sessname, sdp_set_session_name, sdp_get_session_name)

sdp_result_code_e sdp_set_owner_network_type(sdp_description_t *sdp_p, sdp_nettype_e t) {
    SDP_CHECK_RC(sdp_p);
    sdp_p->owner_network_type = t;
    return SDP_SUCCESS;
}
sdp_nettype_e sdp_get_owner_network_type(sdp_description_t *sdp_p) {
    return sdp_verify_sdp_ptr(sdp_p) ? sdp_p->owner_network_type : SDP_NT_INVALID;
}
sdp_result_code_e sdp_set_owner_address_type(sdp_description_t *sdp_p, sdp_addrtype_e t) {
    SDP_CHECK_RC(sdp_p);
    sdp_p->owner_addr_type = t;
    return SDP_SUCCESS;
}
sdp_addrtype_e sdp_get_owner_address_type(sdp_description_t *sdp_p) {
    return sdp_verify_sdp_ptr(sdp_p) ? sdp_p->owner_addr_type : SDP_AT_INVALID;
}
bool sdp_owner_valid(sdp_description_t *sdp_p) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return false;
    return sdp_p->owner_name[0] != '\0' && sdp_p->owner_addr[0] != '\0' &&
           sdp_p->owner_network_type != SDP_NT_INVALID && sdp_p->owner_addr_type != SDP_AT_INVALID;
}
bool sdp_session_name_valid(sdp_description_t *sdp_p) { return sdp_verify_sdp_ptr(sdp_p) && sdp_p->sessname[0] != '\0'; }

static sdp_timespec_t *sdp_first_timespec(sdp_description_t *sdp_p, bool create) {
    if (sdp_p->timespec_p == nullptr && create) {
        sdp_p->timespec_p = static_cast<sdp_timespec_t *>(zpr_calloc(1, sizeof(sdp_timespec_t)));
        if (sdp_p->timespec_p == nullptr) sdp_count_resource(sdp_p);
    }
    return sdp_p->timespec_p;
}
sdp_result_code_e sdp_set_time_start(sdp_description_t *sdp_p, const char *v) {
    SDP_CHECK_RC(sdp_p);
    sdp_timespec_t *t = sdp_first_timespec(sdp_p, true);
    if (t == nullptr) return SDP_NO_RESOURCE;
    sstrncpy(t->start_time, v, sizeof t->start_time);
    return SDP_SUCCESS;
}
const char *sdp_get_time_start(sdp_description_t *sdp_p) {
    if (!sdp_verify_sdp_ptr(sdp_p) || sdp_p->timespec_p == nullptr) return nullptr;
    return sdp_p->timespec_p->start_time;
}
sdp_result_code_e sdp_set_time_stop(sdp_description_t *sdp_p, const char *v) {
    SDP_CHECK_RC(sdp_p);
    sdp_timespec_t *t = sdp_first_timespec(sdp_p, true);
    if (t == nullptr) return SDP_NO_RESOURCE;
    sstrncpy(t->stop_time, v, sizeof t->stop_time);
    return SDP_SUCCESS;
}
const char *sdp_get_time_stop(sdp_description_t *sdp_p) {
    if (!sdp_verify_sdp_ptr(sdp_p) || sdp_p->timespec_p == nullptr) return nullptr;
    return sdp_p->timespec_p->stop_time;
}
bool sdp_timespec_valid(sdp_description_t *sdp_p) { return sdp_verify_sdp_ptr(sdp_p) && sdp_p->timespec_p != nullptr; }

// --- levels ----------------------------------------------------------------------------------

uint16_t sdp_get_num_media_lines(sdp_description_t *sdp_p) { return sdp_verify_sdp_ptr(sdp_p) ? sdp_p->mca_count : 0; }

sdp_mca_t *sdp_find_media_level(sdp_description_t *sdp_p, uint16_t level) {
    if (level == 0 || level > sdp_p->mca_count) return nullptr;
    sdp_mca_t *m = sdp_p->mca_p;
    for (uint16_t i = 1; m != nullptr && i < level; ++i) m = m->next_p;
    return m;
}

// Connection, encryption and bandwidth records of a level; the session level has its own.
sdp_conn_t *sdp_level_conn(sdp_description_t *sdp_p, uint16_t level) {
    if (level == SDP_SESSION_LEVEL) return &sdp_p->default_conn;
    sdp_mca_t *m = sdp_find_media_level(sdp_p, level);
    return m ? &m->conn : nullptr;
}
sdp_encryptspec_t *sdp_level_encrypt(sdp_description_t *sdp_p, uint16_t level) {
    if (level == SDP_SESSION_LEVEL) return &sdp_p->encrypt;
    sdp_mca_t *m = sdp_find_media_level(sdp_p, level);
    return m ? &m->encrypt : nullptr;
}
sdp_bw_t *sdp_level_bw(sdp_description_t *sdp_p, uint16_t level) {
    if (level == SDP_SESSION_LEVEL) return &sdp_p->bw;
    sdp_mca_t *m = sdp_find_media_level(sdp_p, level);
    return m ? &m->bw : nullptr;
}

#define SDP_LEVEL_SETTER(name, type, finder, rec, field)                       \
    sdp_result_code_e name(sdp_description_t *sdp_p, uint16_t level, type v) { \
        SDP_CHECK_RC(sdp_p);                                                   \
        auto *rec = finder(sdp_p, level);                                      \
        if (rec == nullptr) {                                                  \
            sdp_count_param(sdp_p);                                            \
            return SDP_INVALID_PARAMETER;                                      \
        }                                                                      \
        rec->field = v;                                                        \
        return SDP_SUCCESS;                                                    \
    }
#define SDP_LEVEL_GETTER(name, type, finder, rec, field, absent)  \
    type name(sdp_description_t *sdp_p, uint16_t level) {         \
        if (!sdp_verify_sdp_ptr(sdp_p)) return absent;            \
        auto *rec = finder(sdp_p, level);                         \
        return rec ? (type)rec->field : absent;                   \
    }

SDP_LEVEL_SETTER(sdp_set_conn_nettype, sdp_nettype_e, sdp_level_conn, c, nettype)
SDP_LEVEL_GETTER(sdp_get_conn_nettype, sdp_nettype_e, sdp_level_conn, c, nettype, SDP_NT_INVALID)
SDP_LEVEL_SETTER(sdp_set_conn_addrtype, sdp_addrtype_e, sdp_level_conn, c, addrtype)
SDP_LEVEL_GETTER(sdp_get_conn_addrtype, sdp_addrtype_e, sdp_level_conn, c, addrtype, SDP_AT_INVALID)
SDP_LEVEL_GETTER(sdp_is_mcast_addr, bool, sdp_level_conn, c, is_multicast, false)
SDP_LEVEL_GETTER(sdp_get_mcast_ttl, int32_t, sdp_level_conn, c, ttl, SDP_INVALID_VALUE)
SDP_LEVEL_GETTER(sdp_get_mcast_num_of_addresses, int32_t, sdp_level_conn, c, num_of_addresses, SDP_INVALID_VALUE)
SDP_LEVEL_SETTER(sdp_set_encryption_method, sdp_encrypt_type_e, sdp_level_encrypt, e, encrypt_type)
SDP_LEVEL_GETTER(sdp_get_encryption_method, sdp_encrypt_type_e, sdp_level_encrypt, e, encrypt_type, SDP_ENCRYPT_INVALID)

sdp_result_code_e sdp_set_conn_address(sdp_description_t *sdp_p, uint16_t level, const char *address) {
    SDP_CHECK_RC(sdp_p);
    sdp_conn_t *c = sdp_level_conn(sdp_p, level);
    if (c == nullptr) {
        return sdp_fail_param(sdp_p);
    }
    sstrncpy(c->conn_addr, address, sizeof c->conn_addr);
    return SDP_SUCCESS;
}
const char *sdp_get_conn_address(sdp_description_t *sdp_p, uint16_t level) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return nullptr;
    sdp_conn_t *c = sdp_level_conn(sdp_p, level);
    return c ? c->conn_addr : nullptr;
}
sdp_result_code_e sdp_set_mcast_addr_fields(sdp_description_t *sdp_p, uint16_t level, uint16_t ttl, uint16_t num_addr) {
    SDP_CHECK_RC(sdp_p);
    sdp_conn_t *c = sdp_level_conn(sdp_p, level);
    if (c == nullptr) {
        return sdp_fail_param(sdp_p);
    }
    c->is_multicast = true;
    if (ttl >= 1 && ttl <= 255) c->ttl = ttl;
    c->num_of_addresses = num_addr;
    return SDP_SUCCESS;
}
bool sdp_connection_valid(sdp_description_t *sdp_p, uint16_t level) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return false;
    sdp_conn_t *c = sdp_level_conn(sdp_p, level);
    if (c == nullptr) return false;
    if (c->nettype == SDP_NT_ATM && c->addrtype == SDP_AT_INVALID) return true;
    return c->nettype < SDP_NT_INVALID && c->addrtype < SDP_AT_INVALID && c->conn_addr[0] != '\0';
}
sdp_result_code_e sdp_set_encryption_key(sdp_description_t *sdp_p, uint16_t level, const char *key) {
    SDP_CHECK_RC(sdp_p);
    sdp_encryptspec_t *e = sdp_level_encrypt(sdp_p, level);
    if (e == nullptr) {
        return sdp_fail_param(sdp_p);
    }
    sstrncpy(e->encrypt_key, key, sizeof e->encrypt_key);
    return SDP_SUCCESS;
}
const char *sdp_get_encryption_key(sdp_description_t *sdp_p, uint16_t level) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return nullptr;
    sdp_encryptspec_t *e = sdp_level_encrypt(sdp_p, level);
    return e ? e->encrypt_key : nullptr;
}
bool sdp_encryption_valid(sdp_description_t *sdp_p, uint16_t level) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return false;
    sdp_encryptspec_t *e = sdp_level_encrypt(sdp_p, level);
    if (e == nullptr) return false;
    if (e->encrypt_type == SDP_ENCRYPT_PROMPT) return true;
    return e->encrypt_type != SDP_ENCRYPT_INVALID && e->encrypt_key[0] != '\0';
}

// --- m= fields -------------------------------------------------------------------------------

SDP_LEVEL_SETTER(sdp_set_media_type, sdp_media_e, sdp_find_media_level, m, media)
SDP_LEVEL_GETTER(sdp_get_media_type, sdp_media_e, sdp_find_media_level, m, media, SDP_MEDIA_INVALID)
SDP_LEVEL_SETTER(sdp_set_media_transport, sdp_transport_e, sdp_find_media_level, m, transport)
SDP_LEVEL_GETTER(sdp_get_media_transport, sdp_transport_e, sdp_find_media_level, m, transport, SDP_TRANSPORT_INVALID)
SDP_LEVEL_SETTER(sdp_set_media_port_format, sdp_port_format_e, sdp_find_media_level, m, port_format)
SDP_LEVEL_GETTER(sdp_get_media_port_format, sdp_port_format_e, sdp_find_media_level, m, port_format, SDP_PORT_FORMAT_INVALID)
SDP_LEVEL_SETTER(sdp_set_media_portnum, int32_t, sdp_find_media_level, m, port)
SDP_LEVEL_SETTER(sdp_set_media_portcount, int32_t, sdp_find_media_level, m, num_ports)
SDP_LEVEL_SETTER(sdp_set_media_vpi, int32_t, sdp_find_media_level, m, vpi)
SDP_LEVEL_SETTER(sdp_set_media_vci, uint32_t, sdp_find_media_level, m, vci)
SDP_LEVEL_SETTER(sdp_set_media_vcci, int32_t, sdp_find_media_level, m, vcci)
SDP_LEVEL_SETTER(sdp_set_media_cid, int32_t, sdp_find_media_level, m, cid)
SDP_LEVEL_GETTER(sdp_get_media_num_payload_types, uint16_t, sdp_find_media_level, m, num_payloads, 0)
SDP_LEVEL_SETTER(sdp_set_mid_value, uint32_t, sdp_find_media_level, m, mid)

const char *sdp_get_media_transport_name(sdp_description_t *sdp_p, uint16_t level) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return nullptr;
    sdp_mca_t *m = sdp_find_media_level(sdp_p, level);
    return m ? m->transport_name : nullptr;
}

const char *sdp_get_media_type_name(sdp_description_t *sdp_p, uint16_t level) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return nullptr;
    sdp_mca_t *m = sdp_find_media_level(sdp_p, level);
    return m ? m->media_name : nullptr;
}

uint32_t sdp_get_mid_value(sdp_description_t *sdp_p, uint16_t level) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return (uint32_t)SDP_INVALID_VALUE;
    sdp_mca_t *m = sdp_find_media_level(sdp_p, level);
    if (m == nullptr) {
        sdp_count_param(sdp_p);
        return (uint32_t)SDP_INVALID_VALUE;
    }
    return m->mid;
}

// Port-field getters answer only for the port formats that use the field.
static int64_t sdp_port_field(sdp_description_t *sdp_p, uint16_t level, unsigned formats_mask, int which,
                              const char *msg, int64_t absent) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return absent;
    sdp_mca_t *m = sdp_find_media_level(sdp_p, level);
    if (m == nullptr) return absent;
    if ((unsigned)m->port_format >= 32 || (formats_mask & (1u << m->port_format)) == 0) {
        SDP_ERROR(sdp_p, msg, sdp_p->debug_str, (unsigned)level);
        sdp_count_param(sdp_p);
        return absent;
    }
    switch (which) {
    case 0: return m->port;
    case 1: return m->num_ports;
    case 2: return m->vpi;
    case 3: return m->vci;
    case 4: return m->vcci;
    default: return m->cid;
    }
}
int32_t sdp_get_media_portnum(sdp_description_t *sdp_p, uint16_t level) {
    return (int32_t)sdp_port_field(sdp_p, level, (1u << 0) | (1u << 1) | (1u << 4) | (1u << 6), 0,
                                   "%s Port num not valid for media line %u", SDP_INVALID_VALUE);
}
int32_t sdp_get_media_portcount(sdp_description_t *sdp_p, uint16_t level) {
    return (int32_t)sdp_port_field(sdp_p, level, 1u << 1, 1, "%s Port count not valid for media line %u", SDP_INVALID_VALUE);
}
int32_t sdp_get_media_vpi(sdp_description_t *sdp_p, uint16_t level) {
    return (int32_t)sdp_port_field(sdp_p, level, (1u << 2) | (1u << 4) | (1u << 6), 2, "%s VPI not valid for media line %u",
                                   SDP_INVALID_VALUE);
}
uint32_t sdp_get_media_vci(sdp_description_t *sdp_p, uint16_t level) {
    return (uint32_t)sdp_port_field(sdp_p, level, (1u << 2) | (1u << 4) | (1u << 6), 3, "%s VCI not valid for media line %u", 0);
}
int32_t sdp_get_media_vcci(sdp_description_t *sdp_p, uint16_t level) {
    return (int32_t)sdp_port_field(sdp_p, level, (1u << 3) | (1u << 5), 4, "%s VCCI not valid for media line %u", SDP_INVALID_VALUE);
}
int32_t sdp_get_media_cid(sdp_description_t *sdp_p, uint16_t level) {
    return (int32_t)sdp_port_field(sdp_p, level, (1u << 5) | (1u << 6), 5, "%s CID not valid for media line %u", SDP_INVALID_VALUE);
}

int32_t sdp_get_media_payload_type(sdp_description_t *sdp_p, uint16_t level, uint16_t payload_num, sdp_payload_ind_e *indicator) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return -1;
    sdp_mca_t *m = sdp_find_media_level(sdp_p, level);
    if (m == nullptr || payload_num == 0 || payload_num > m->num_payloads) return -1;
    if (indicator) *indicator = (sdp_payload_ind_e)m->payload_indicator[payload_num - 1];
    return m->payload_type[payload_num - 1];
}

sdp_result_code_e sdp_add_media_payload_type(sdp_description_t *sdp_p, uint16_t level, uint16_t payload_type,
                                             sdp_payload_ind_e indicator) {
    SDP_CHECK_RC(sdp_p);
    sdp_mca_t *m = sdp_find_media_level(sdp_p, level);
    if (m == nullptr) {
        return sdp_fail_param(sdp_p);
    }
    if (m->num_payloads >= SDP_MAX_PAYLOAD_TYPES) {
        SDP_ERROR(sdp_p, "%s Max number of payload types already defined for media line %u", sdp_p->debug_str, (unsigned)level);
        return sdp_fail_param(sdp_p);
    }
    m->payload_indicator[m->num_payloads] = indicator;
    m->payload_type[m->num_payloads] = payload_type;
    m->num_payloads++;
    return SDP_SUCCESS;
}

uint16_t sdp_get_media_num_profiles(sdp_description_t *sdp_p, uint16_t level) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return 0;
    sdp_mca_t *m = sdp_find_media_level(sdp_p, level);
    return (m && m->media_profiles_p) ? m->media_profiles_p->num_profiles : 0;
}
static sdp_media_profiles_t *sdp_profile_of(sdp_description_t *sdp_p, uint16_t level, uint16_t profile_num) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return nullptr;
    sdp_mca_t *m = sdp_find_media_level(sdp_p, level);
    if (m == nullptr || m->media_profiles_p == nullptr) return nullptr;
    if (profile_num == 0 || profile_num > m->media_profiles_p->num_profiles) return nullptr;
    return m->media_profiles_p;
}
sdp_transport_e sdp_get_media_profile(sdp_description_t *sdp_p, uint16_t level, uint16_t profile_num) {
    sdp_media_profiles_t *p = sdp_profile_of(sdp_p, level, profile_num);
    return p ? p->profile[profile_num - 1] : SDP_TRANSPORT_INVALID;
}
uint16_t sdp_get_media_profile_num_payload_types(sdp_description_t *sdp_p, uint16_t level, uint16_t profile_num) {
    sdp_media_profiles_t *p = sdp_profile_of(sdp_p, level, profile_num);
    return p ? p->num_payloads[profile_num - 1] : 0;
}
uint32_t sdp_get_media_profile_payload_type(sdp_description_t *sdp_p, uint16_t level, uint16_t profile_num, uint16_t payload_num,
                                            sdp_payload_ind_e *indicator) {
    sdp_media_profiles_t *p = sdp_profile_of(sdp_p, level, profile_num);
    if (p == nullptr || payload_num == 0 || payload_num > p->num_payloads[profile_num - 1]) return 0;
    if (indicator) *indicator = (sdp_payload_ind_e)p->payload_indicator[profile_num - 1][payload_num - 1];
    return p->payload_type[profile_num - 1][payload_num - 1];
}
sdp_result_code_e sdp_add_media_profile(sdp_description_t *sdp_p, uint16_t level, sdp_transport_e profile) {
    SDP_CHECK_RC(sdp_p);
    sdp_mca_t *m = sdp_find_media_level(sdp_p, level);
    if (m == nullptr) {
        return sdp_fail_param(sdp_p);
    }
    if (m->media_profiles_p == nullptr) {
        m->media_profiles_p = static_cast<sdp_media_profiles_t *>(zpr_calloc(1, sizeof(sdp_media_profiles_t)));
        if (m->media_profiles_p == nullptr) {
            sdp_count_resource(sdp_p);
            return SDP_NO_RESOURCE;
        }
        m->transport = profile;
    }
    sdp_media_profiles_t *p = m->media_profiles_p;
    if (p->num_profiles >= SDP_MAX_PROFILES) {
        SDP_ERROR(sdp_p, "%s Max number of media profiles already specified for media level %u", sdp_p->debug_str, (unsigned)level);
        return sdp_fail_param(sdp_p);
    }
    p->profile[p->num_profiles] = profile;
    p->num_payloads[p->num_profiles] = 0;
    p->num_profiles++;
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_add_media_profile_payload_type(sdp_description_t *sdp_p, uint16_t level, uint16_t prof_num,
                                                     uint16_t payload_type, sdp_payload_ind_e indicator) {
    SDP_CHECK_RC(sdp_p);
    sdp_mca_t *m = sdp_find_media_level(sdp_p, level);
    if (m == nullptr || m->media_profiles_p == nullptr || prof_num == 0 || prof_num > m->media_profiles_p->num_profiles) {
        SDP_ERROR(sdp_p, "%s Invalid profile number (%u) for set profile  payload type", sdp_p->debug_str, (unsigned)prof_num);
        return sdp_fail_param(sdp_p);
    }
    sdp_media_profiles_t *p = m->media_profiles_p;
    uint16_t &n = p->num_payloads[prof_num - 1];
    if (n >= SDP_MAX_PAYLOAD_TYPES) {
        SDP_ERROR(sdp_p, "%s Max number of profile payload types already defined profile %u on media line %u", sdp_p->debug_str,
                  (unsigned)prof_num, (unsigned)level);
        return sdp_fail_param(sdp_p);
    }
    p->payload_indicator[prof_num - 1][n] = indicator;
    p->payload_type[prof_num - 1][n] = payload_type;
    n++;
    return SDP_SUCCESS;
}

bool sdp_media_line_valid(sdp_description_t *sdp_p, uint16_t level) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return false;
    sdp_mca_t *m = sdp_find_media_level(sdp_p, level);
    if (m == nullptr) return false;
    return (unsigned)m->media < SDP_MAX_MEDIA_TYPES && (unsigned)m->port_format < SDP_MAX_PORT_FORMAT_TYPES &&
           (unsigned)m->transport < SDP_MAX_TRANSPORT_TYPES && m->num_payloads > 0;
}

sdp_result_code_e sdp_insert_media_line(sdp_description_t *sdp_p, uint16_t level) {
    SDP_CHECK_RC(sdp_p);
    if (level == 0 || level > sdp_p->mca_count + 1) {
        SDP_ERROR(sdp_p, "%s Invalid media line (%u) to insert, max is (%u).", sdp_p->debug_str, (unsigned)level,
                  (unsigned)sdp_p->mca_count);
        return sdp_fail_param(sdp_p);
    }
    if (sdp_p->mca_count == 0xFFFE) {
        return sdp_fail_param(sdp_p);
    }
    sdp_mca_t *n = sdp_alloc_mca();
    if (n == nullptr) {
        sdp_count_resource(sdp_p);
        return SDP_NO_RESOURCE;
    }
    if (level == 1) {
        n->next_p = sdp_p->mca_p;
        sdp_p->mca_p = n;
    } else {
        sdp_mca_t *prev = sdp_find_media_level(sdp_p, (uint16_t)(level - 1));
        n->next_p = prev->next_p;
        prev->next_p = n;
    }
    sdp_p->mca_count++;
    return SDP_SUCCESS;
}

// --- b= --------------------------------------------------------------------------------------

static bool sdp_bw_level_ok(sdp_description_t *sdp_p, uint16_t level) {
    if (level == SDP_SESSION_LEVEL || sdp_find_media_level(sdp_p, level) != nullptr) return true;
    sdp_count_param(sdp_p);
    return false;
}

int32_t sdp_get_num_bw_lines(sdp_description_t *sdp_p, uint16_t level) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_VALUE;
    if (!sdp_bw_level_ok(sdp_p, level)) return SDP_INVALID_VALUE;
    return sdp_level_bw(sdp_p, level)->bw_data_count;
}

sdp_bw_data_t *sdp_find_bw_line(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return nullptr;
    if (!sdp_bw_level_ok(sdp_p, level)) return nullptr;
    uint16_t i = 0;
    for (sdp_bw_data_t *p = sdp_level_bw(sdp_p, level)->bw_data_list; p != nullptr; p = p->next) {
        if (++i == inst_num) return p;
    }
    return nullptr;
}
int32_t sdp_get_bw_value(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num) {
    sdp_bw_data_t *p = sdp_find_bw_line(sdp_p, level, inst_num);
    return p ? p->bw_val : SDP_INVALID_VALUE;
}
sdp_bw_modifier_e sdp_get_bw_modifier(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num) {
    sdp_bw_data_t *p = sdp_find_bw_line(sdp_p, level, inst_num);
    return p ? p->bw_modifier : SDP_BW_MODIFIER_UNSUPPORTED;
}
bool sdp_bw_line_exists(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num) {
    return sdp_find_bw_line(sdp_p, level, inst_num) != nullptr;
}
bool sdp_bandwidth_valid(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num) {
    sdp_bw_data_t *p = sdp_find_bw_line(sdp_p, level, inst_num);
    return p != nullptr && (unsigned)p->bw_modifier < SDP_MAX_BW_MODIFIER_VAL;
}

static sdp_bw_data_t *sdp_append_bw(sdp_bw_t *bw, sdp_bw_modifier_e mod, int32_t val) {
    auto *n = static_cast<sdp_bw_data_t *>(zpr_calloc(1, sizeof(sdp_bw_data_t)));
    if (n == nullptr) return nullptr;
    n->bw_modifier = mod;
    n->bw_val = val;
    sdp_bw_data_t **tail = &bw->bw_data_list;
    while (*tail) tail = &(*tail)->next;
    *tail = n;
    bw->bw_data_count++;
    return n;
}

sdp_result_code_e sdp_add_new_bw_line(sdp_description_t *sdp_p, uint16_t level, sdp_bw_modifier_e bw_modifier, uint16_t *inst_num) {
    if (inst_num) *inst_num = 0;
    SDP_CHECK_RC(sdp_p);
    if (!sdp_bw_level_ok(sdp_p, level)) return SDP_INVALID_PARAMETER;
    sdp_bw_t *bw = sdp_level_bw(sdp_p, level);
    uint16_t pos = 0;
    for (sdp_bw_data_t *p = bw->bw_data_list; p != nullptr; p = p->next) {
        ++pos;
        if (p->bw_modifier == bw_modifier) {
            if (inst_num) *inst_num = pos;
            return SDP_SUCCESS;
        }
    }
    if (sdp_append_bw(bw, SDP_BW_MODIFIER_UNSUPPORTED, 0) == nullptr) {
        sdp_count_resource(sdp_p);
        return SDP_NO_RESOURCE;
    }
    if (inst_num) *inst_num = bw->bw_data_count;
    return SDP_SUCCESS;
}

sdp_result_code_e sdp_set_bw(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num, sdp_bw_modifier_e bw_modifier, int32_t bw_val) {
    SDP_CHECK_RC(sdp_p);
    if ((unsigned)bw_modifier >= SDP_MAX_BW_MODIFIER_VAL) {
        SDP_ERROR(sdp_p, "%s Invalid bw modifier type: %d.", sdp_p->debug_str, (int)bw_modifier);
        return sdp_fail_param(sdp_p);
    }
    sdp_bw_data_t *p = sdp_find_bw_line(sdp_p, level, inst_num);
    if (p == nullptr) {
        SDP_ERROR(sdp_p, "%s The %u instance of a b= line was not found at level %u.", sdp_p->debug_str, (unsigned)inst_num,
                  (unsigned)level);
        return sdp_fail_param(sdp_p);
    }
    p->bw_modifier = bw_modifier;
    p->bw_val = bw_val;
    return SDP_SUCCESS;
}

sdp_result_code_e sdp_delete_bw_line(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num) {
    SDP_CHECK_RC(sdp_p);
    if (!sdp_bw_level_ok(sdp_p, level)) return SDP_INVALID_PARAMETER;
    sdp_bw_t *bw = sdp_level_bw(sdp_p, level);
    uint16_t i = 0;
    for (sdp_bw_data_t **pp = &bw->bw_data_list; *pp != nullptr; pp = &(*pp)->next) {
        if (++i == inst_num) {
            sdp_bw_data_t *victim = *pp;
            *pp = victim->next;
            zpr_free(victim);
            bw->bw_data_count--;
            return SDP_SUCCESS;
        }
    }
    SDP_ERROR(sdp_p, "%s bw line instance %d not found.", sdp_p->debug_str, (int)inst_num);
    return sdp_fail_param(sdp_p);
}

sdp_result_code_e sdp_copy_all_bw_lines(sdp_description_t *src_sdp_p, sdp_description_t *dst_sdp_p, uint16_t src_level,
                                        uint16_t dst_level) {
    if (!sdp_verify_sdp_ptr(src_sdp_p) || !sdp_verify_sdp_ptr(dst_sdp_p)) return SDP_INVALID_SDP_PTR;
    sdp_bw_t *src = sdp_level_bw(src_sdp_p, src_level);
    if (src == nullptr) {
        SDP_ERROR(src_sdp_p, "%s Invalid src media level (%u) for copy all attrs ", src_sdp_p->debug_str, (unsigned)src_level);
        return SDP_INVALID_PARAMETER;
    }
    sdp_bw_t *dst = sdp_level_bw(dst_sdp_p, dst_level);
    if (dst == nullptr) {
        SDP_ERROR(src_sdp_p, "%s Invalid dst media level (%u) for copy all attrs ", src_sdp_p->debug_str, (unsigned)dst_level);
        return SDP_INVALID_PARAMETER;
    }
    for (sdp_bw_data_t *p = src->bw_data_list; p != nullptr; p = p->next) {
        if (sdp_append_bw(dst, p->bw_modifier, p->bw_val) == nullptr) return SDP_NO_RESOURCE;
    }
    return SDP_SUCCESS;
}
