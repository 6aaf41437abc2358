// What the SDP library's files share: name tables, the token and attribute tables, the token
// helpers, logging and counting helpers, and the bounded writer every builder uses.
#ifndef SIPSTACK_SDP_SDP_PRIVATE_H
#define SIPSTACK_SDP_SDP_PRIVATE_H

#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "sipstack/sdp/sdp.h"
#include "sipstack/sdp/sdp_platform.h"
#include "sipstack/sdp/sdp_token.h"

// --- name tables: {name, length + 1}; matched over that length so only whole words match ---
typedef struct {
    const char *name;
    int strlen;
} sdp_namearray_t;

#define SDP_NAME(s) {s, (int)sizeof(s)}

extern const sdp_namearray_t sdp_media[SDP_MAX_MEDIA_TYPES];
extern const sdp_namearray_t sdp_nettype[SDP_MAX_NETWORK_TYPES];
extern const sdp_namearray_t sdp_addrtype[SDP_MAX_ADDR_TYPES];
extern const sdp_namearray_t sdp_transport[SDP_MAX_TRANSPORT_TYPES];
extern const sdp_namearray_t sdp_encrypt[SDP_MAX_ENCRYPT_TYPES];
extern const sdp_namearray_t sdp_payload[SDP_MAX_STRING_PAYLOAD_TYPES];
extern const sdp_namearray_t sdp_t38_rate[SDP_T38_MAX_RATES];
extern const sdp_namearray_t sdp_t38_udpec[SDP_T38_MAX_UDPEC];
extern const sdp_namearray_t sdp_qos_strength[SDP_MAX_QOS_STRENGTH];
extern const sdp_namearray_t sdp_qos_direction[SDP_MAX_QOS_DIR];
extern const sdp_namearray_t sdp_qos_status_type[SDP_MAX_QOS_STATUS_TYPES];
extern const sdp_namearray_t sdp_curr_type[SDP_MAX_CURR_TYPES];
extern const sdp_namearray_t sdp_des_type[SDP_MAX_DES_TYPES];
extern const sdp_namearray_t sdp_conf_type[SDP_MAX_CONF_TYPES];
extern const sdp_namearray_t sdp_silencesupp_pref[SDP_MAX_SILENCESUPP_PREF];
extern const sdp_namearray_t sdp_silencesupp_siduse[SDP_MAX_SILENCESUPP_SIDUSE];
extern const sdp_namearray_t sdp_mediadir_role[SDP_MAX_MEDIADIR_ROLES];
extern const sdp_namearray_t sdp_bw_modifier_val[SDP_MAX_BW_MODIFIER_VAL];
extern const sdp_namearray_t sdp_group_attr_val[SDP_MAX_GROUP_ATTR_VAL];
extern const sdp_namearray_t sdp_src_filter_mode_val[SDP_MAX_FILTER_MODE];
extern const sdp_namearray_t sdp_rtcp_unicast_mode_val[SDP_RTCP_MAX_UNICAST_MODE];

// True when the token equals the table name as a whole word, ignoring ASCII case.
inline bool sdp_name_match(const char *token, const sdp_namearray_t &entry) {
    if (token == nullptr) return false;
    const size_t n = strlen(token);
    return n + 1 == (size_t)entry.strlen && sdp_equal_nocase(token, entry.name, n);
}
// An open-addressing hash table over the rows of a name table (any row type with `name` and
// `strlen`, the name's length plus one), built at compile time: a name is found with one hash
// and, nearly always, one comparison instead of a scan of the table. Duplicate names (ignoring
// case) keep the first row, as a scan would.
template <unsigned Slots>
class sdp_name_index {
public:
    static_assert((Slots & (Slots - 1)) == 0 && Slots <= 256, "a power of two that a byte can index");
    template <typename Row, size_t N>
    constexpr explicit sdp_name_index(const Row (&rows)[N]) : row_plus_one_{}, longest_probe_(0), longest_name_(0) {
        static_assert(N < 255 && N < Slots, "room for every row");
        for (size_t row = 0; row < N; ++row) {
            const size_t n = (size_t)rows[row].strlen - 1;
            unsigned slot = hash(rows[row].name, n), probe = 0;
            bool duplicate = false;
            for (; row_plus_one_[slot] != 0; slot = (slot + 1) & (Slots - 1), ++probe) {
                const Row &other = rows[row_plus_one_[slot] - 1];
                if (other.strlen == rows[row].strlen && sdp_equal_nocase_ref(other.name, rows[row].name, n)) duplicate = true;
            }
            if (duplicate) continue;
            row_plus_one_[slot] = (uint8_t)(row + 1);
            if (probe > longest_probe_) longest_probe_ = probe;
            if (n > longest_name_) longest_name_ = n;
        }
    }
    // The row whose name equals the n characters at name, ignoring ASCII case, or -1.
    template <typename Row>
    int find(const Row *rows, const char *name, size_t n) const {
        if (n == 0 || n > longest_name_) return -1;
        for (unsigned slot = hash(name, n);; slot = (slot + 1) & (Slots - 1)) {
            const unsigned entry = row_plus_one_[slot];
            if (entry == 0) return -1;
            const Row &row = rows[entry - 1];
            if ((size_t)row.strlen == n + 1 && sdp_equal_nocase(name, row.name, n)) return (int)entry - 1;
        }
    }
    constexpr unsigned longest_probe() const { return longest_probe_; }

private:
    // Length, first, middle and last letter, folded: cheap, and spreads the names of our tables.
    static constexpr unsigned hash(const char *s, size_t n) {
        return (unsigned)(n * 22u + (unsigned char)sdp_lower(s[0]) + (unsigned char)sdp_lower(s[n - 1]) * 45u +
                          (unsigned char)sdp_lower(s[n / 2])) &
               (Slots - 1);
    }
    uint8_t row_plus_one_[Slots];
    unsigned longest_probe_;
    size_t longest_name_;
};

// Index of the first table row equal to the n characters at token (whole word, ASCII case
// ignored), or -1. Rows of another length are passed over without comparing their letters.
int sdp_name_lookup_n(const char *token, size_t n, const sdp_namearray_t *table, int count);
// The same for a terminated token.
int sdp_name_lookup(const char *token, const sdp_namearray_t *table, int count);

// --- line token table ---
typedef sdp_result_code_e (*sdp_parse_func)(sdp_description_t *sdp_p, uint16_t level, const char *ptr);
typedef sdp_result_code_e (*sdp_build_func)(sdp_description_t *sdp_p, uint16_t level, char **bufp, uint16_t len);
typedef struct {
    const char *name;
    sdp_parse_func parse_func;
    sdp_build_func build_func;
} sdp_tokenarray_t;

enum {
    SDP_TOKEN_V = 0, SDP_TOKEN_O, SDP_TOKEN_S, SDP_TOKEN_I, SDP_TOKEN_U, SDP_TOKEN_E, SDP_TOKEN_P,
    SDP_TOKEN_C, SDP_TOKEN_B, SDP_TOKEN_T, SDP_TOKEN_R, SDP_TOKEN_Z, SDP_TOKEN_K, SDP_TOKEN_A,
    SDP_TOKEN_M, SDP_MAX_TOKENS
};
extern const sdp_tokenarray_t sdp_token[SDP_MAX_TOKENS];
// The line builders of the token table (sdp_main_build.cpp).
sdp_result_code_e sdp_build_version(sdp_description_t *sdp_p, uint16_t level, char **bufp, uint16_t len);
sdp_result_code_e sdp_build_owner(sdp_description_t *sdp_p, uint16_t level, char **bufp, uint16_t len);
sdp_result_code_e sdp_build_sessname(sdp_description_t *sdp_p, uint16_t level, char **bufp, uint16_t len);
sdp_result_code_e sdp_build_nothing(sdp_description_t *sdp_p, uint16_t level, char **bufp, uint16_t len);
sdp_result_code_e sdp_build_connection(sdp_description_t *sdp_p, uint16_t level, char **bufp, uint16_t len);
sdp_result_code_e sdp_build_bandwidth(sdp_description_t *sdp_p, uint16_t level, char **bufp, uint16_t len);
sdp_result_code_e sdp_build_timespec(sdp_description_t *sdp_p, uint16_t level, char **bufp, uint16_t len);
sdp_result_code_e sdp_build_encryption(sdp_description_t *sdp_p, uint16_t level, char **bufp, uint16_t len);
sdp_result_code_e sdp_build_media(sdp_description_t *sdp_p, uint16_t level, char **bufp, uint16_t len);

// --- attribute table ---
typedef sdp_result_code_e (*sdp_attr_parse_func)(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr);
typedef sdp_result_code_e (*sdp_attr_build_func)(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len);
typedef struct {
    const char *name;
    uint16_t strlen;
    sdp_attr_parse_func parse_func;
    sdp_attr_build_func build_func;
} sdp_attrarray_t;
extern const sdp_attrarray_t sdp_attr[SDP_MAX_ATTR_TYPES];
// The attribute kind named by the n characters at name (ASCII case ignored), found through a
// hash of the name rather than a scan of the table; SDP_ATTR_INVALID when none.
sdp_attr_e sdp_attr_lookup(const char *name, size_t n);

// --- logging and counting ---
inline const char *sdp_nn(const char *s) { return s != nullptr ? s : "(null)"; }
// The stack's debug line (as buginf writes it, cut at the same 1,023 characters), formatted
// by the builders' writer: the library logs lines that go out whatever its flags say on hot
// paths, and vsnprintf would format each of them even when the logger drops it.
int sdp_buginf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
#define SDP_LOG_IF(sdp_p, flag, ...)                                          \
    do {                                                                      \
        if ((sdp_p)->debug_flag[(flag)]) sdp_buginf(__VA_ARGS__);             \
    } while (0)
#define SDP_TRACE(sdp_p, ...) SDP_LOG_IF(sdp_p, SDP_DEBUG_TRACE, __VA_ARGS__)
#define SDP_WARN(sdp_p, ...) SDP_LOG_IF(sdp_p, SDP_DEBUG_WARNINGS, __VA_ARGS__)
#define SDP_ERROR(sdp_p, ...) SDP_LOG_IF(sdp_p, SDP_DEBUG_ERRORS, __VA_ARGS__)
inline void sdp_count_param(sdp_description_t *sdp_p) { sdp_p->conf_p->num_invalid_param++; }
// Counts a parameter error and gives the result that goes with it.
inline sdp_result_code_e sdp_fail_param(sdp_description_t *sdp_p) {
    sdp_count_param(sdp_p);
    return SDP_INVALID_PARAMETER;
}
inline void sdp_count_resource(sdp_description_t *sdp_p) { sdp_p->conf_p->num_no_resource++; }
inline void sdp_count_order(sdp_description_t *sdp_p) { sdp_p->conf_p->num_invalid_token_order++; }

enum { SDP_ERR_INVALID_CONF_PTR = 0, SDP_ERR_INVALID_SDP_PTR = 1, SDP_ERR_INTERNAL = 2 };

// base64_decode one character at a time: the reference its group-at-a-time reading is tested against.
base64_result_t base64_decode_reference(const unsigned char *src, int src_bytes, unsigned char *dest, int *dest_bytes);

// Masks SDES inline keys and k= keys of a text in place; used by every trace of SDP text.
void sdp_mask_keys(char *text, size_t length);

// --- bounded writer: appends to [*bufp, end); a piece that does not fit marks the
// description's build as overflowed, is cut, and leaves the buffer terminated ---
bool sdp_append(sdp_description_t *sdp_p, char **bufp, char *end, const char *fmt, ...) __attribute__((format(printf, 4, 5)));
// What sdp_append formats with: vsnprintf's answer and bytes, written directly for the
// conversions the builders use (%s, %d, %u, %.*s, %%) and by vsnprintf for any other.
int sdp_vformat(char *out, size_t room, const char *fmt, va_list ap);
// Drops what a failing builder wrote since `start`.
inline void sdp_rewind(char **bufp, char *start) {
    *bufp = start;
    *start = '\0';
}

// --- shared internals ---
// The three AAL2 transports, whose m= lines carry a profile list instead of a payload list.
inline bool sdp_is_aal2(sdp_transport_e t) {
    return t == SDP_TRANSPORT_AAL2_ITU || t == SDP_TRANSPORT_AAL2_ATMF || t == SDP_TRANSPORT_AAL2_CUSTOM;
}
void sdp_init_mca_fields(sdp_mca_t *mca_p);
// Copies what an m= line says (media, transport, port fields, payload list) between records.
void sdp_copy_media_line_fields(sdp_mca_t *dst, const sdp_mca_t *src);
// The records of a level (the session level has its own); null for a level that does not exist.
sdp_conn_t *sdp_level_conn(sdp_description_t *sdp_p, uint16_t level);
sdp_encryptspec_t *sdp_level_encrypt(sdp_description_t *sdp_p, uint16_t level);
sdp_bw_t *sdp_level_bw(sdp_description_t *sdp_p, uint16_t level);
void sdp_free_bw_list(sdp_bw_t *bw_p);
void sdp_free_attr_list(sdp_attr_t *attr_p);
void sdp_set_fmtp_add_defaults(sdp_fmtp_params_t *fmtp);
sdp_result_code_e sdp_parse_payload_types(sdp_description_t *sdp_p, sdp_mca_t *mca_p, const char *ptr);
sdp_attr_t **sdp_attr_list_for(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, sdp_result_code_e *result);
sdp_result_code_e sdp_parse_attribute(sdp_description_t *sdp_p, uint16_t level, const char *ptr);
// Where a new record of a level's list is linked: the last record's next field, or the list
// head; none for a media level that does not exist.
sdp_attr_t **sdp_attr_list_end(sdp_description_t *sdp_p, uint16_t level);
// sdp_parse_attribute for a caller that keeps the end of the level's list: the record is
// linked at *link, which then moves past it. The text parser keeps it per level, so that a
// level of many a= lines is not walked for every line.
sdp_result_code_e sdp_parse_attribute_at(sdp_description_t *sdp_p, sdp_attr_t ***link, const char *ptr);
sdp_result_code_e sdp_build_attribute(sdp_description_t *sdp_p, uint16_t level, char **bufp, uint16_t len);
// Instance inst_num of a kind; when there is none, logs not_found (with the debug text, the
// level and the instance) as an error and counts a parameter error.
sdp_attr_t *sdp_find_attr_or_report(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, sdp_attr_e kind, uint16_t inst_num,
                                    const char *not_found);
// The arguments and the first lines every attribute accessor shares: a bad description answers
// `bad`, a missing attribute `nf`; otherwise `a` is the attribute.
#define SDP_ATTR_ARGS sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num
#define SDP_ATTR_LOOKUP(kind, not_found, bad, nf)                                                   \
    if (!sdp_verify_sdp_ptr(sdp_p)) return bad;                                                     \
    sdp_attr_t *a = sdp_find_attr_or_report(sdp_p, level, cap_num, kind, inst_num, not_found);     \
    if (a == nullptr) return nf;
// Looks a kind up, refusing the kind list of the simple accessors with the usual messages.
sdp_attr_t *sdp_find_attr_logged(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, sdp_attr_e type, uint16_t inst_num, const char *what);

// Attribute parsers and builders of every family, bound by the attribute table.
#define SDP_ATTR_PB(name)                                                                           \
    sdp_result_code_e sdp_parse_attr_##name(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr); \
    sdp_result_code_e sdp_build_attr_##name(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len);
SDP_ATTR_PB(simple_string)
SDP_ATTR_PB(simple_u32)
SDP_ATTR_PB(simple_bool)
SDP_ATTR_PB(direction)
SDP_ATTR_PB(transport_map)
SDP_ATTR_PB(group)
SDP_ATTR_PB(x_sidin)
SDP_ATTR_PB(x_sidout)
SDP_ATTR_PB(source_filter)
SDP_ATTR_PB(rtcp_unicast)
SDP_ATTR_PB(mptime)
SDP_ATTR_PB(maxprate)
SDP_ATTR_PB(subnet)
SDP_ATTR_PB(rtr)
SDP_ATTR_PB(silencesupp)
SDP_ATTR_PB(comediadir)
SDP_ATTR_PB(t38_ratemgmt)
SDP_ATTR_PB(t38_udpec)
SDP_ATTR_PB(fmtp)
SDP_ATTR_PB(image_attr)
SDP_ATTR_PB(rtcp_fb)
SDP_ATTR_PB(floorctrl)
SDP_ATTR_PB(floorid)
SDP_ATTR_PB(x_confid)
SDP_ATTR_PB(content)
SDP_ATTR_PB(setup)
SDP_ATTR_PB(connection)
SDP_ATTR_PB(sdescriptions)
SDP_ATTR_PB(srtpcontext)
SDP_ATTR_PB(qos)
SDP_ATTR_PB(curr)
SDP_ATTR_PB(des)
SDP_ATTR_PB(conf)
SDP_ATTR_PB(cap)
SDP_ATTR_PB(cpar)
SDP_ATTR_PB(pc_codec)
#undef SDP_ATTR_PB

#endif
