// The SDP configuration, the description's life cycle (create, copy, validate, free), the name
// tables of the SDP vocabulary and the library's logging with key masking.
#include <cstdio>
#include <cstring>

#include "sipstack/sdp/sdp_private.h"

// Holds the shared state and basic operations of SDP handling: one static configuration,
// descriptions that point back to it, tables turning enum values into text and text into indexes,
// and log output. A caller initialises the configuration, creates a description from it, and can
// then validate, copy and finally free that description. Configuration and descriptions both carry
// a magic number, which the functions taking such a handle check before using it. Text that may
// hold keys is masked first and then printed in pieces.
const sdp_namearray_t sdp_media[SDP_MAX_MEDIA_TYPES] = {
    SDP_NAME("audio"), SDP_NAME("video"), SDP_NAME("application"), SDP_NAME("data"),
    SDP_NAME("control"), SDP_NAME("nas/radius"), SDP_NAME("nas/tacacs"), SDP_NAME("nas/diameter"),
    SDP_NAME("nas/l2tp"), SDP_NAME("nas/login"), SDP_NAME("nas/none"), SDP_NAME("image"),
    SDP_NAME("text")};
// Position is meaning in these tables: the name getters index them by enum value and the lookups
// return the index found, so entries must stay in enum order. Inserting a name in the middle
// shifts the meaning of every later one.
const sdp_namearray_t sdp_nettype[SDP_MAX_NETWORK_TYPES] = {SDP_NAME("IN"), SDP_NAME("ATM"), SDP_NAME("FR"), SDP_NAME("LOCAL")};
const sdp_namearray_t sdp_addrtype[SDP_MAX_ADDR_TYPES] = {SDP_NAME("IP4"), SDP_NAME("IP6"), SDP_NAME("NSAP"),
                                                          SDP_NAME("EPN"), SDP_NAME("E164"), SDP_NAME("GWID")};
const sdp_namearray_t sdp_transport[SDP_MAX_TRANSPORT_TYPES] = {
    SDP_NAME("RTP/AVP"), SDP_NAME("udp"), SDP_NAME("udptl"), SDP_NAME("ces10"), SDP_NAME("LOCAL"),
    SDP_NAME("AAL2/ITU"), SDP_NAME("AAL2/ATMF"), SDP_NAME("AAL2/custom"), SDP_NAME("AAL1/AVP"),
    SDP_NAME("udpsprt"), SDP_NAME("RTP/SAVP"), SDP_NAME("tcp"), SDP_NAME("UDP/BFCP")};
const sdp_namearray_t sdp_encrypt[SDP_MAX_ENCRYPT_TYPES] = {SDP_NAME("clear"), SDP_NAME("base64"), SDP_NAME("uri"), SDP_NAME("prompt")};
const sdp_namearray_t sdp_payload[SDP_MAX_STRING_PAYLOAD_TYPES] = {SDP_NAME("t38"), SDP_NAME("X-tmr"), SDP_NAME("T120"), SDP_NAME("*")};
const sdp_namearray_t sdp_t38_rate[SDP_T38_MAX_RATES] = {SDP_NAME("localTCF"), SDP_NAME("transferredTCF"), SDP_NAME("unknown")};
const sdp_namearray_t sdp_t38_udpec[SDP_T38_MAX_UDPEC] = {SDP_NAME("t38UDPRedundancy"), SDP_NAME("t38UDPFEC"), SDP_NAME("unknown")};
const sdp_namearray_t sdp_qos_strength[SDP_MAX_QOS_STRENGTH] = {SDP_NAME("optional"), SDP_NAME("mandatory"), SDP_NAME("success"),
                                                                SDP_NAME("failure"), SDP_NAME("none")};
const sdp_namearray_t sdp_qos_direction[SDP_MAX_QOS_DIR] = {SDP_NAME("send"), SDP_NAME("recv"), SDP_NAME("sendrecv"), SDP_NAME("none")};
const sdp_namearray_t sdp_qos_status_type[SDP_MAX_QOS_STATUS_TYPES] = {SDP_NAME("local"), SDP_NAME("remote"), SDP_NAME("e2e")};
const sdp_namearray_t sdp_curr_type[SDP_MAX_CURR_TYPES] = {SDP_NAME("qos"), SDP_NAME("unknown")};
const sdp_namearray_t sdp_des_type[SDP_MAX_DES_TYPES] = {SDP_NAME("qos"), SDP_NAME("unknown")};
const sdp_namearray_t sdp_conf_type[SDP_MAX_CONF_TYPES] = {SDP_NAME("qos"), SDP_NAME("unknown")};
const sdp_namearray_t sdp_silencesupp_pref[SDP_MAX_SILENCESUPP_PREF] = {SDP_NAME("standard"), SDP_NAME("custom"), SDP_NAME("-")};
// Some of these names contain a blank, so a lookup matches only if the token passed in spans the
// whole text, such as "Fixed Noise", not just its first word.
const sdp_namearray_t sdp_silencesupp_siduse[SDP_MAX_SILENCESUPP_SIDUSE] = {SDP_NAME("No SID"), SDP_NAME("Fixed Noise"),
                                                                            SDP_NAME("Sampled Noise"), SDP_NAME("-")};
const sdp_namearray_t sdp_mediadir_role[SDP_MAX_MEDIADIR_ROLES] = {SDP_NAME("passive"), SDP_NAME("active"), SDP_NAME("both"),
                                                                   SDP_NAME("reuse"), SDP_NAME("unknown")};
const sdp_namearray_t sdp_bw_modifier_val[SDP_MAX_BW_MODIFIER_VAL] = {SDP_NAME("AS"), SDP_NAME("CT"), SDP_NAME("TIAS")};
const sdp_namearray_t sdp_group_attr_val[SDP_MAX_GROUP_ATTR_VAL] = {SDP_NAME("FID"), SDP_NAME("LS"), SDP_NAME("ANAT")};
const sdp_namearray_t sdp_src_filter_mode_val[SDP_MAX_FILTER_MODE] = {SDP_NAME("incl"), SDP_NAME("excl")};
const sdp_namearray_t sdp_rtcp_unicast_mode_val[SDP_RTCP_MAX_UNICAST_MODE] = {SDP_NAME("reflection"), SDP_NAME("rsi")};

// Indexed directly by result code in sdp_get_result_name, so the order must follow
// sdp_result_code_e.
static const char *const sdp_result_name[SDP_MAX_RC] = {
    "SDP_SUCCESS", "SDP_FAILURE", "SDP_INVALID_SDP_PTR", "SDP_NOT_SDP_DESCRIPTION",
    "SDP_INVALID_TOKEN_ORDERING", "SDP_INVALID_PARAMETER", "SDP_INVALID_MEDIA_LEVEL",
    "SDP_INVALID_CAPABILITY", "SDP_NO_RESOURCE", "SDP_UNRECOGNIZED_TOKEN", "SDP_NULL_BUF_PTR",
    "SDP_POTENTIAL_SDP_OVERFLOW"};

// Finds a token that need not be NUL-terminated and returns its table index, or -1 if there is
// none. The first match wins, and case is ignored.
int sdp_name_lookup_n(const char *token, size_t n, const sdp_namearray_t *table, int count) {
    for (int i = 0; i < count; ++i) {
        // The stored strlen counts one more than the visible characters, hence n + 1. Comparing
        // lengths first forces a full match: the token "udp" has n = 3 and needs a stored 4, so it
        // cannot match "udptl", which is stored as 6.
        if ((size_t)table[i].strlen == n + 1 && sdp_equal_nocase(token, table[i].name, n)) return i;
    }
    return -1;
}

// For NUL-terminated tokens; a null token gives -1, the same answer as an unknown name.
int sdp_name_lookup(const char *token, const sdp_namearray_t *table, int count) {
    return token != nullptr ? sdp_name_lookup_n(token, strlen(token), table, count) : -1;
}

// --- configuration ---------------------------------------------------------------------------

static sdp_config_t sdp_conf;

// Returns the same static object on each call. A second call therefore resets the settings and
// counters for every holder of the pointer, including descriptions already created from it. The
// caller must not free the result.
sdp_config_t *sdp_init_config(void) {
    sdp_config_t *c = &sdp_conf;
    c->magic = SDP_MAGIC_NUM;
    for (bool &f : c->debug_flag) f = false;
    // By default the version, owner, session name and time lines are required, while no media,
    // network, address or transport type counts as supported until the application enables it.
    c->version_reqd = true;
    c->owner_reqd = true;
    c->session_name_reqd = true;
    c->timespec_reqd = true;
    for (bool &f : c->media_supported) f = false;
    for (bool &f : c->nettype_supported) f = false;
    for (bool &f : c->addrtype_supported) f = false;
    for (bool &f : c->transport_supported) f = false;
    c->allow_choose[0] = c->allow_choose[1] = false;
    c->num_builds = 0;
    c->num_parses = 0;
    c->num_not_sdp_desc = 0;
    c->num_invalid_token_order = 0;
    c->num_invalid_param = 0;
    c->num_no_resource = 0;
    return c;
}

// Logs and returns false for a null pointer or a wrong magic number. The magic is read through the
// pointer, so a non-null argument must still refer to readable memory.
bool sdp_verify_conf_ptr(sdp_config_t *conf_p) {
    if (conf_p != nullptr && conf_p->magic == SDP_MAGIC_NUM) return true;
    sdp_log_errmsg(SDP_ERR_INVALID_CONF_PTR, nullptr);
    return false;
}

// Sets the default that sdp_init_description copies into each new description. Descriptions that
// already exist keep their own flags; sdp_debug changes those.
void sdp_appl_debug(sdp_config_t *conf_p, sdp_debug_e debug_type, bool debug_flag) {
    if (sdp_verify_conf_ptr(conf_p) && debug_type < SDP_MAX_DEBUG_TYPES) conf_p->debug_flag[debug_type] = debug_flag;
}
void sdp_require_version(sdp_config_t *conf_p, bool v) {
    if (sdp_verify_conf_ptr(conf_p)) conf_p->version_reqd = v;
}
// sdp_validate_sdp reads this flag through the description's conf_p when it runs, so a change also
// affects descriptions created earlier. The session name and timespec flags work the same way.
void sdp_require_owner(sdp_config_t *conf_p, bool v) {
    if (sdp_verify_conf_ptr(conf_p)) conf_p->owner_reqd = v;
}
void sdp_require_session_name(sdp_config_t *conf_p, bool v) {
    if (sdp_verify_conf_ptr(conf_p)) conf_p->session_name_reqd = v;
}
void sdp_require_timespec(sdp_config_t *conf_p, bool v) {
    if (sdp_verify_conf_ptr(conf_p)) conf_p->timespec_reqd = v;
}
// The unsigned cast turns a negative value into a large one, so one comparison rejects both ends
// of the range. An out-of-range type is ignored without a log message; the three setters that
// follow do the same.
void sdp_media_supported(sdp_config_t *conf_p, sdp_media_e t, bool v) {
    if (sdp_verify_conf_ptr(conf_p) && (unsigned)t < SDP_MAX_MEDIA_TYPES) conf_p->media_supported[t] = v;
}
void sdp_nettype_supported(sdp_config_t *conf_p, sdp_nettype_e t, bool v) {
    if (sdp_verify_conf_ptr(conf_p) && (unsigned)t < SDP_MAX_NETWORK_TYPES) conf_p->nettype_supported[t] = v;
}
void sdp_addrtype_supported(sdp_config_t *conf_p, sdp_addrtype_e t, bool v) {
    if (sdp_verify_conf_ptr(conf_p) && (unsigned)t < SDP_MAX_ADDR_TYPES) conf_p->addrtype_supported[t] = v;
}
void sdp_transport_supported(sdp_config_t *conf_p, sdp_transport_e t, bool v) {
    if (sdp_verify_conf_ptr(conf_p) && (unsigned)t < SDP_MAX_TRANSPORT_TYPES) conf_p->transport_supported[t] = v;
}
// param is a plain int used as an array index, so both bounds are tested explicitly.
void sdp_allow_choose(sdp_config_t *conf_p, int param, bool v) {
    if (sdp_verify_conf_ptr(conf_p) && param >= 0 && param < SDP_MAX_CHOOSE_PARAMS) conf_p->allow_choose[param] = v;
}

// --- description -----------------------------------------------------------------------------

static void sdp_init_conn(sdp_conn_t *c) {
    // Zero is the index of a real name in the type tables ("IN" and "IP4"), so clearing alone
    // would look like a chosen type. The two INVALID values mark the connection as not set.
    memset(c, 0, sizeof *c);
    c->nettype = SDP_NT_INVALID;
    c->addrtype = SDP_AT_INVALID;
}

// Creates an empty description, or returns null if the configuration is refused or memory runs
// out. The caller owns the result and releases it with sdp_free_description.
sdp_description_t *sdp_init_description(sdp_config_t *conf_p) {
    if (!sdp_verify_conf_ptr(conf_p)) return nullptr;
    auto *sdp_p = static_cast<sdp_description_t *>(zpr_calloc(1, sizeof(sdp_description_t)));
    if (sdp_p == nullptr) return nullptr;
    sdp_p->magic = SDP_MAGIC_NUM;
    // The configuration is referenced, not copied, so it must stay valid for as long as the
    // description is used.
    sdp_p->conf_p = conf_p;
    sdp_p->version = 0;
    sdp_p->owner_network_type = SDP_NT_INVALID;
    sdp_p->owner_addr_type = SDP_AT_INVALID;
    sdp_init_conn(&sdp_p->default_conn);
    sdp_p->encrypt.encrypt_type = SDP_ENCRYPT_CLEAR;
    // A snapshot of the configuration's flags; from here on the description's debug settings are
    // independent.
    for (int i = 0; i < SDP_MAX_DEBUG_TYPES; ++i) sdp_p->debug_flag[i] = conf_p->debug_flag[i];
    return sdp_p;
}

// The counterpart of sdp_verify_conf_ptr for descriptions. sdp_free_description clears the magic
// tested here.
bool sdp_verify_sdp_ptr(const sdp_description_t *sdp_p) {
    if (sdp_p != nullptr && sdp_p->magic == SDP_MAGIC_NUM) return true;
    sdp_log_errmsg(SDP_ERR_INVALID_SDP_PTR, nullptr);
    return false;
}

void sdp_debug(sdp_description_t *sdp_p, sdp_debug_e debug_type, bool debug_flag) {
    if (sdp_verify_sdp_ptr(sdp_p) && debug_type < SDP_MAX_DEBUG_TYPES) sdp_p->debug_flag[debug_type] = debug_flag;
}

// The string is the prefix of this description's validation errors and copy trace. The field size
// is passed as the limit for the copy.
void sdp_set_string_debug(sdp_description_t *sdp_p, const char *debug_str) {
    if (sdp_verify_sdp_ptr(sdp_p)) sstrncpy(sdp_p->debug_str, debug_str, sizeof sdp_p->debug_str);
}

// Meant for a fresh media entry: the memset drops the list, attribute and profile pointers without
// freeing them, so running it on a filled entry would leak what they own.
void sdp_init_mca_fields(sdp_mca_t *mca_p) {
    memset(mca_p, 0, sizeof *mca_p);
    // Zero would read as "audio" here, so fields with no value yet get an explicit INVALID marker.
    // vci is the exception and starts at 0.
    mca_p->media = SDP_MEDIA_INVALID;
    sdp_init_conn(&mca_p->conn);
    mca_p->transport = SDP_TRANSPORT_INVALID;
    mca_p->port = SDP_INVALID_VALUE;
    mca_p->num_ports = SDP_INVALID_VALUE;
    mca_p->vpi = SDP_INVALID_VALUE;
    mca_p->vci = 0;
    mca_p->vcci = SDP_INVALID_VALUE;
    mca_p->cid = SDP_INVALID_VALUE;
    // A media entry starts with no encryption type, unlike the session level, which starts as
    // clear.
    mca_p->encrypt.encrypt_type = SDP_ENCRYPT_INVALID;
}

sdp_mca_t *sdp_alloc_mca(void) {
    auto *mca_p = static_cast<sdp_mca_t *>(zpr_calloc(1, sizeof(sdp_mca_t)));
    if (mca_p != nullptr) sdp_init_mca_fields(mca_p);
    return mca_p;
}

// Empties the list but leaves bw_p itself alone, because it is embedded in a description or media
// entry. The head and count are reset together, so the structure can be filled again.
void sdp_free_bw_list(sdp_bw_t *bw_p) {
    sdp_bw_data_t *p = bw_p->bw_data_list;
    while (p != nullptr) {
        // The link must be read before the node is freed.
        sdp_bw_data_t *next = p->next;
        zpr_free(p);
        p = next;
    }
    bw_p->bw_data_list = nullptr;
    bw_p->bw_data_count = 0;
}

// Releases the description with all its time, bandwidth, attribute and media data. Nested data
// goes before the structure that points to it. The shared configuration is left untouched.
sdp_result_code_e sdp_free_description(sdp_description_t *sdp_p) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;
    for (sdp_timespec_t *t = sdp_p->timespec_p; t != nullptr;) {
        sdp_timespec_t *next = t->next;
        zpr_free(t);
        t = next;
    }
    sdp_free_bw_list(&sdp_p->bw);
    sdp_free_attr_list(sdp_p->sess_attrs_p);
    for (sdp_mca_t *m = sdp_p->mca_p; m != nullptr;) {
        sdp_mca_t *next = m->next_p;
        sdp_free_attr_list(m->media_attrs_p);
        zpr_free(m->media_profiles_p);
        sdp_free_bw_list(&m->bw);
        zpr_free(m);
        m = next;
    }
    // Clear the mark so that a stale handle is refused rather than used.
    sdp_p->magic = 0;
    zpr_free(sdp_p);
    return SDP_SUCCESS;
}

// Copies only the fields of the media line itself. Names, connection, bandwidth, profiles and
// attributes are not included; sdp_copy transfers those separately. Both payload arrays are copied
// whole, whatever num_payloads says.
void sdp_copy_media_line_fields(sdp_mca_t *dst, const sdp_mca_t *src) {
    dst->media = src->media;
    dst->transport = src->transport;
    dst->port_format = src->port_format;
    dst->port = src->port;
    dst->num_ports = src->num_ports;
    dst->vpi = src->vpi;
    dst->vci = src->vci;
    dst->vcci = src->vcci;
    dst->cid = src->cid;
    dst->num_payloads = src->num_payloads;
    memcpy(dst->payload_indicator, src->payload_indicator, sizeof dst->payload_indicator);
    memcpy(dst->payload_type, src->payload_type, sizeof dst->payload_type);
}

// Builds an independent description that shares only the configuration with src. Lists are rebuilt
// node by node, and ok stops the later steps once one has failed. The caller owns the result; null
// means src was refused or the copy could not be completed.
sdp_description_t *sdp_copy(sdp_description_t *src) {
    if (!sdp_verify_sdp_ptr(src)) return nullptr;
    SDP_TRACE(src, "%s Copy SDP:", src->debug_str);
    sdp_description_t *dst = sdp_init_description(src->conf_p);
    if (dst == nullptr) return nullptr;
    dst->version = src->version;
    memcpy(dst->owner_name, src->owner_name, sizeof dst->owner_name);
    memcpy(dst->owner_sessid, src->owner_sessid, sizeof dst->owner_sessid);
    memcpy(dst->owner_version, src->owner_version, sizeof dst->owner_version);
    dst->owner_network_type = src->owner_network_type;
    dst->owner_addr_type = src->owner_addr_type;
    memcpy(dst->owner_addr, src->owner_addr, sizeof dst->owner_addr);
    memcpy(dst->sessname, src->sessname, sizeof dst->sessname);
    dst->sessinfo_found = src->sessinfo_found;
    dst->uri_found = src->uri_found;
    dst->default_conn = src->default_conn;
    dst->encrypt = src->encrypt;
    bool ok = sdp_copy_all_bw_lines(src, dst, SDP_SESSION_LEVEL, SDP_SESSION_LEVEL) == SDP_SUCCESS;
    // tail points to the link that receives the next node, first the list head and then the last
    // node's next. Nodes are thus appended in source order with no special case for an empty list.
    sdp_timespec_t **tail = &dst->timespec_p;
    for (sdp_timespec_t *t = src->timespec_p; ok && t != nullptr; t = t->next) {
        auto *n = static_cast<sdp_timespec_t *>(zpr_calloc(1, sizeof(sdp_timespec_t)));
        if (n == nullptr) {
            ok = false;
            break;
        }
        memcpy(n->start_time, t->start_time, sizeof n->start_time);
        memcpy(n->stop_time, t->stop_time, sizeof n->stop_time);
        *tail = n;
        tail = &n->next;
    }
    if (ok) ok = sdp_copy_all_attrs(src, dst, SDP_SESSION_LEVEL, SDP_SESSION_LEVEL) == SDP_SUCCESS;
    sdp_mca_t **mtail = &dst->mca_p;
    uint16_t level = 0;
    for (sdp_mca_t *m = src->mca_p; ok && m != nullptr; m = m->next_p) {
        sdp_mca_t *n = sdp_alloc_mca();
        if (n == nullptr) {
            ok = false;
            break;
        }
        *mtail = n;
        // The entry is linked and counted before its contents are copied. The bandwidth and
        // attribute helpers receive only dst and a level number, and a failure further down can
        // then be cleaned up through dst.
        mtail = &n->next_p;
        dst->mca_count++;
        // Raised before use, so the first media entry is level 1, the second level 2, and so on.
        // The same number serves both sides because entries are copied in order.
        ++level;
        sdp_copy_media_line_fields(n, m);
        memcpy(n->media_name, m->media_name, sizeof n->media_name);
        n->conn = m->conn;
        memcpy(n->transport_name, m->transport_name, sizeof n->transport_name);
        n->sessinfo_found = m->sessinfo_found;
        n->encrypt = m->encrypt;
        if (sdp_copy_all_bw_lines(src, dst, level, level) != SDP_SUCCESS) {
            ok = false;
            break;
        }
        n->mid = m->mid;
        if (m->media_profiles_p != nullptr) {
            // The profiles are separately allocated and each media entry frees its own, so the
            // copy needs its own block; sharing the pointer would free it twice.
            n->media_profiles_p = static_cast<sdp_media_profiles_t *>(zpr_calloc(1, sizeof(sdp_media_profiles_t)));
            if (n->media_profiles_p == nullptr) {
                ok = false;
                break;
            }
            *n->media_profiles_p = *m->media_profiles_p;
        }
        (void)sdp_copy_all_attrs(src, dst, level, level);
    }
    // Nodes are linked into dst as they are made, so freeing dst also releases a partly built
    // copy.
    if (!ok) {
        sdp_free_description(dst);
        return nullptr;
    }
    // Replaces the flags sdp_init_description took from the configuration, so the copy keeps
    // settings made on src with sdp_debug.
    for (int i = 0; i < SDP_MAX_DEBUG_TYPES; ++i) dst->debug_flag[i] = src->debug_flag[i];
    return dst;
}

// A connection normally needs a network type, an address type and a non-empty address. ATM is also
// accepted with no address type at all, and then the address is not examined.
static bool sdp_conn_complete(const sdp_conn_t &c) {
    if (c.nettype == SDP_NT_ATM && c.addrtype == SDP_AT_INVALID) return true;
    return c.nettype < SDP_NT_INVALID && c.addrtype < SDP_AT_INVALID && c.conn_addr[0] != '\0';
}

// Checks the connection first, then owner, session name and time, and stops at the first failure,
// so only one problem is logged per call. The last three depend on configuration flags; the
// connection check does not.
sdp_result_code_e sdp_validate_sdp(sdp_description_t *sdp_p) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;
    // A complete session-level connection covers all media. Without one, each media entry needs
    // its own, and a description with no media entries passes this step.
    if (!sdp_conn_complete(sdp_p->default_conn)) {
        for (sdp_mca_t *m = sdp_p->mca_p; m != nullptr; m = m->next_p) {
            if (!sdp_conn_complete(m->conn)) {
                SDP_ERROR(sdp_p, "%s c= connection line not specified for every media level, validation failed.", sdp_p->debug_str);
                return SDP_FAILURE;
            }
        }
    }
    if (sdp_p->conf_p->owner_reqd && !sdp_owner_valid(sdp_p)) {
        SDP_ERROR(sdp_p, "%s o= owner line not specified, validation failed.", sdp_p->debug_str);
        return SDP_FAILURE;
    }
    if (sdp_p->conf_p->session_name_reqd && sdp_p->sessname[0] == '\0') {
        SDP_ERROR(sdp_p, "%s s= session name line not specified, validation failed.", sdp_p->debug_str);
        return SDP_FAILURE;
    }
    if (sdp_p->conf_p->timespec_reqd && sdp_p->timespec_p == nullptr) {
        SDP_ERROR(sdp_p, "%s t= timespec line not specified, validation failed.", sdp_p->debug_str);
        return SDP_FAILURE;
    }
    return SDP_SUCCESS;
}

// --- names -----------------------------------------------------------------------------------

const char *sdp_get_result_name(sdp_result_code_e rc) {
    // The cast also sends negative codes to the fallback text instead of indexing before the
    // table.
    if ((unsigned)rc >= SDP_MAX_RC) return "Invalid SDP result code";
    return sdp_result_name[rc];
}

const char *sdp_get_attr_name(sdp_attr_e t) {
    if ((unsigned)t >= SDP_MAX_ATTR_TYPES) return "Invalid attribute type";
    return sdp_attr[t].name;
}

// Shared by the typed getters. A value below count selects a table name, the unsupported value
// gives "Unsupported", and the rest gives the caller's text. Getters without an unsupported enum
// value pass ~0u instead.
static const char *sdp_table_name(const sdp_namearray_t *table, unsigned count, unsigned v, unsigned unsupported,
                                  const char *invalid) {
    if (v < count) return table[v].name;
    if (v == unsupported) return "Unsupported";
    return invalid;
}

const char *sdp_get_media_name(sdp_media_e t) {
    return sdp_table_name(sdp_media, SDP_MAX_MEDIA_TYPES, t, SDP_MEDIA_UNSUPPORTED, "Invalid media type");
}
const char *sdp_get_network_name(sdp_nettype_e t) {
    return sdp_table_name(sdp_nettype, SDP_MAX_NETWORK_TYPES, t, SDP_NT_UNSUPPORTED, "Invalid network type");
}
const char *sdp_get_address_name(sdp_addrtype_e t) {
    // This value has no entry in sdp_addrtype, so it is answered before the table lookup.
    if (t == SDP_AT_FQDN_ANY) return "*";
    return sdp_table_name(sdp_addrtype, SDP_MAX_ADDR_TYPES, t, SDP_AT_UNSUPPORTED, "Invalid address type");
}
const char *sdp_get_transport_name(sdp_transport_e t) {
    return sdp_table_name(sdp_transport, SDP_MAX_TRANSPORT_TYPES, t, SDP_TRANSPORT_UNSUPPORTED, "Invalid transport type");
}
const char *sdp_get_encrypt_name(sdp_encrypt_type_e t) {
    return sdp_table_name(sdp_encrypt, SDP_MAX_ENCRYPT_TYPES, t, SDP_ENCRYPT_UNSUPPORTED, "Invalid encryption type");
}
const char *sdp_get_payload_name(sdp_payload_e t) {
    return sdp_table_name(sdp_payload, SDP_MAX_STRING_PAYLOAD_TYPES, t, SDP_PAYLOAD_UNSUPPORTED, "Invalid payload type");
}
const char *sdp_get_t38_ratemgmt_name(sdp_t38_ratemgmt_e t) {
    return sdp_table_name(sdp_t38_rate, SDP_T38_MAX_RATES, t, ~0u, "Invalid rate");
}
const char *sdp_get_t38_udpec_name(sdp_t38_udpec_e t) {
    return sdp_table_name(sdp_t38_udpec, SDP_T38_MAX_UDPEC, t, ~0u, "Invalid udpec");
}
const char *sdp_get_qos_strength_name(sdp_qos_strength_e t) {
    return sdp_table_name(sdp_qos_strength, SDP_MAX_QOS_STRENGTH, t, ~0u, "Invalid qos strength");
}
const char *sdp_get_qos_direction_name(sdp_qos_dir_e t) {
    return sdp_table_name(sdp_qos_direction, SDP_MAX_QOS_DIR, t, ~0u, "Invalid qos direction");
}
const char *sdp_get_qos_status_type_name(sdp_qos_status_types_e t) {
    return sdp_table_name(sdp_qos_status_type, SDP_MAX_QOS_STATUS_TYPES, t, ~0u, "Invalid qos status type");
}
const char *sdp_get_curr_type_name(sdp_curr_type_e t) {
    return sdp_table_name(sdp_curr_type, SDP_MAX_CURR_TYPES, t, ~0u, "Invalid curr type");
}
const char *sdp_get_des_type_name(sdp_des_type_e t) {
    return sdp_table_name(sdp_des_type, SDP_MAX_DES_TYPES, t, ~0u, "Invalid des type");
}
const char *sdp_get_conf_type_name(sdp_conf_type_e t) {
    return sdp_table_name(sdp_conf_type, SDP_MAX_CONF_TYPES, t, ~0u, "Invalid conf type");
}
const char *sdp_get_silencesupp_pref_name(sdp_silencesupp_pref_e t) {
    return sdp_table_name(sdp_silencesupp_pref, SDP_MAX_SILENCESUPP_PREF, t, ~0u, "Invalid silencesupp pref");
}
const char *sdp_get_silencesupp_siduse_name(sdp_silencesupp_siduse_e t) {
    return sdp_table_name(sdp_silencesupp_siduse, SDP_MAX_SILENCESUPP_SIDUSE, t, ~0u, "Invalid silencesupp siduse");
}
const char *sdp_get_mediadir_role_name(sdp_mediadir_role_e t) {
    return sdp_table_name(sdp_mediadir_role, SDP_MAX_MEDIADIR_ROLES, t, ~0u, "Invalid media direction role");
}
const char *sdp_get_bw_modifier_name(sdp_bw_modifier_e t) {
    return sdp_table_name(sdp_bw_modifier_val, SDP_MAX_BW_MODIFIER_VAL, t, SDP_BW_MODIFIER_UNSUPPORTED, "Invalid bw modifier type");
}
const char *sdp_get_group_attr_name(sdp_group_attr_e t) {
    return sdp_table_name(sdp_group_attr_val, SDP_MAX_GROUP_ATTR_VAL, t, SDP_GROUP_ATTR_UNSUPPORTED, "Invalid a=group: attribute type");
}
const char *sdp_get_src_filter_mode_name(sdp_src_filter_mode_e t) {
    return sdp_table_name(sdp_src_filter_mode_val, SDP_MAX_FILTER_MODE, t, ~0u, "Invalid source filter mode");
}
const char *sdp_get_rtcp_unicast_mode_name(sdp_rtcp_unicast_mode_e t) {
    return sdp_table_name(sdp_rtcp_unicast_mode_val, SDP_RTCP_MAX_UNICAST_MODE, t, ~0u, "Invalid rtcp unicast mode");
}

// --- logging ---------------------------------------------------------------------------------

void sdp_log_errmsg(int errmsg, const char *str) {
    // The pointer checks pass a null str, so it goes through sdp_nn before being used with %s.
    // Codes without a case print nothing.
    const char *s = sdp_nn(str);
    switch (errmsg) {
    case SDP_ERR_INVALID_CONF_PTR: buginf("\nSDP: Invalid Config pointer (%s).", s); break;
    case SDP_ERR_INVALID_SDP_PTR: buginf("\nSDP: Invalid SDP pointer (%s).", s); break;
    case SDP_ERR_INTERNAL: buginf("\nSDP: Internal error (%s).", s); break;
    default: break;
    }
}

// Prints length bytes that need not end in NUL, by copying each piece to a local buffer and
// terminating it there.
void sdp_dump_buffer(const char *text, size_t length) {
    if (text == nullptr || length == 0) return;
    char piece[1025];
    for (size_t off = 0; off < length; off += 1024) {
        // The extra byte in piece is for the terminator. A text of 2500 bytes goes out as 1024,
        // 1024 and 452.
        size_t n = length - off < 1024 ? length - off : 1024;
        memcpy(piece, text + off, n);
        piece[n] = '\0';
        buginf_msg(piece);
    }
}

// Checks the remaining room before comparing, so text that ends partway through the word is a
// mismatch and nothing past end is read.
static bool sdp_prefix_ci(const char *p, const char *end, const char *word) {
    size_t n = strlen(word);
    if ((size_t)(end - p) < n) return false;
    return sdp_equal_nocase(p, word, n);
}

// Overwrites in place up to, but not including, the first stop character, so the text keeps its
// length and whatever follows the key stays readable.
static void sdp_mask_run(char *p, char *end, const sdp_delims &stops) {
    for (; p < end && !stops.ends_token(*p); ++p) *p = '*';
}

// What ends an SDES inline key: its lifetime or MKI, the next key parameter, a blank, the line.
static constexpr sdp_delims kInlineKeyEnds{"|; \t"};

// Key material lives in two places: SDES key parameters ("inline:" of a=crypto and
// a=X-crypto, RFC 4568) and k= lines (RFC 4566). Both are masked wherever they appear.
void sdp_mask_keys(char *text, size_t length) {
    if (text == nullptr) return;
    char *end = text + length;
    bool line_start = true;
    for (char *p = text; p < end && *p != '\0'; ++p) {
        // Tested only at the start of a line, so "k=" inside another line's value is not taken for
        // a key line.
        if (line_start && sdp_prefix_ci(p, end, "k=")) {
            char *colon = p + 2;
            while (colon < end && *colon != ':' && *colon != '\n' && *colon != '\r' && *colon != '\0') ++colon;
            // The method name stays visible and the rest of the line is masked: "k=base64:abcd"
            // becomes "k=base64:****". A line without a colon, such as "k=prompt", carries no key
            // and is left as it is.
            if (colon < end && *colon == ':') sdp_mask_run(colon + 1, end, SDP_DELIM_NEWLINE);
        }
        // Set after the k= test, because it describes the next character: that one starts a line
        // if this one is a line feed.
        line_start = (*p == '\n');
        // The 7 skips "inline:" itself, so "inline:abcd|2^20" becomes "inline:****|2^20". The scan
        // then goes on, so further keys on the same line are masked too.
        if (sdp_prefix_ci(p, end, "inline:")) sdp_mask_run(p + 7, end, kInlineKeyEnds);
    }
}

// Masks the caller's own buffer and returns that same pointer, so the keys are gone from it
// afterwards. Use sdp_crypto_debug when the text is still needed.
char *sdp_debug_msg_filter(char *buffer, size_t length) {
    buginf("\n%s:%d: Eliding sensitive data from debug output", __FILE__, __LINE__);
    sdp_mask_keys(buffer, length);
    return buffer;
}

void sdp_crypto_debug(const char *buffer, size_t length) {
    if (buffer == nullptr || length == 0) return;
    // Mask a private copy: the caller's text is never written.
    char *copy = static_cast<char *>(zpr_malloc(length));
    // Without memory for the copy nothing is printed, rather than the unmasked text.
    if (copy == nullptr) return;
    memcpy(copy, buffer, length);
    // Masking covers the whole text before sdp_dump_buffer splits it, so a key that crosses a
    // 1024-byte boundary is still recognised. Both calls take the length, so the copy needs no
    // terminator.
    sdp_mask_keys(copy, length);
    sdp_dump_buffer(copy, length);
    zpr_free(copy);
}
