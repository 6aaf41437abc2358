// SDP library of the SIP stack: parses SDP text (RFC 4566) into an sdp_description_t, writes a
// description back as text, and offers an accessor for every field and attribute.
//
// Threading: no locks and no threads. A description is used by one task at a time and handed
// between tasks inside messages; only the configuration's counters are shared (they are atomic).
// Levels: SDP_SESSION_LEVEL (0xFFFF) is the session level, media levels count from 1 in m= order.
// Attribute instances count from 1 among the records of one kind in one list.
#ifndef SIPSTACK_SDP_SDP_H
#define SIPSTACK_SDP_SDP_H

#include <atomic>
#include <cstddef>
#include <cstdint>

// Defines the data model and call interface of an SDP library. A configuration holds what is
// required and supported plus shared counters, and each description points to one. A description
// keeps its session fields, a linked list of m= records and linked lists of attribute records,
// whose union member is chosen by the record's kind. Parsing fills this tree from text and
// building writes it back, while the accessors address a value by level, capability number,
// attribute kind and instance. Create the configuration first, then descriptions from it. Results
// come back as sdp_result_code_e, or as marker values outside the normal range.
#define SDP_MAGIC_NUM 0xABCDABCDu
// Levels are passed as uint16_t, so this takes the top value of that type. An m= line numbered
// 65535 would be taken for the session.
#define SDP_SESSION_LEVEL 0xFFFF
// The marker works for int32_t and uint32_t alike, because -2 converts to 0xFFFFFFFE in an
// unsigned comparison. It does not survive a uint16_t: stored there it becomes 0xFFFE and no
// longer compares equal.
#define SDP_INVALID_VALUE ((int32_t)0xFFFFFFFE)  // -2: "not set" / "not found"
#define SDP_CHOOSE_PARAM ((int32_t)0xFFFFFFFF)   // -1: "$" in a numeric m= position
// Counts characters without the terminator, which is why most text fields are declared with + 1.
// The app_val arrays of the feedback record lack the + 1, so they hold 79 characters and a
// terminator.
#define SDP_MAX_STRING_LEN 80
#define SDP_MAX_PAYLOAD_TYPES 23
#define SDP_MAX_PROFILES 3
#define SDP_MAX_GROUP_IDS 10
#define SDP_MAX_SRC_ADDR_LIST 1
#define SDP_MAX_MEDIA_STREAMS 10
#define SDP_MAX_FLOORCTRL_ROLES 3
#define SDP_MAX_CONTENT_TYPES 5
#define SDP_MAX_IMAGE_ATTR_SETS 5
#define SDP_MAX_IMAGE_ATTR_LIST 3
#define SDP_MAX_H271_PAYLOADS 23
// 16 bytes are a 128-bit key and 14 bytes a 112-bit salt. Joined they make 30 bytes, which Base64
// turns into 40 characters without padding.
#define SDP_SRTP_MAX_KEY_SIZE_BYTES 16
#define SDP_SRTP_MAX_SALT_SIZE_BYTES 14
#define SDP_SRTP_MAX_LIFETIME_BYTES 16
#define SDP_SRTP_MAX_MKI_SIZE_BYTES 4
// 8 words of 32 bits give 256 positions, exactly enough for events 0 to SDP_NE_MAX_EVENT (255).
// The three numbers have to change together, or a high event would index past event_bits.
#define SDP_NE_NUM_BMAP_WORDS 8
#define SDP_NE_BITS_PER_WORD 32
#define SDP_NE_MAX_EVENT 255

// Success is 0, so a result used directly as a condition reads as true on error; compare with
// SDP_SUCCESS. SDP_MAX_RC is the number of codes and not a result, and new codes belong just
// before it so that the existing numbers stay put.
typedef enum : int {
    SDP_SUCCESS = 0,             // done
    SDP_FAILURE,                 // validation failed, or a lookup found nothing
    SDP_INVALID_SDP_PTR,         // null description, or one without the magic word
    SDP_NOT_SDP_DESCRIPTION,     // the text holds no SDP line at all
    SDP_INVALID_TOKEN_ORDERING,  // a second c= line at one level
    SDP_INVALID_PARAMETER,       // bad value, or a level/instance that does not exist
    SDP_INVALID_MEDIA_LEVEL,     // attribute kind not allowed at that level
    SDP_INVALID_CAPABILITY,      // no capability of that number
    SDP_NO_RESOURCE,             // the allocator is exhausted
    SDP_UNRECOGNIZED_TOKEN,      // parsing stopped at an "x=" line with an unknown letter
    SDP_NULL_BUF_PTR,            // no text or buffer given
    SDP_POTENTIAL_SDP_OVERFLOW,  // the built text did not fit the buffer: nothing usable was built
    SDP_MAX_RC
} sdp_result_code_e;

typedef enum : int { SDP_DEBUG_TRACE = 0, SDP_DEBUG_WARNINGS, SDP_DEBUG_ERRORS, SDP_MAX_DEBUG_TYPES } sdp_debug_e;

// Values 0 to 12 are real media types and SDP_MAX_MEDIA_TYPES (13) sizes media_supported.
// UNSUPPORTED (14) and INVALID (15) lie beyond that array, so check the range before using a value
// as an index. Their numbers are fixed by hand: one more media type would move the maximum to 14,
// onto UNSUPPORTED.
typedef enum : int {
    SDP_MEDIA_AUDIO = 0, SDP_MEDIA_VIDEO, SDP_MEDIA_APPLICATION, SDP_MEDIA_DATA, SDP_MEDIA_CONTROL,
    SDP_MEDIA_NAS_RADIUS, SDP_MEDIA_NAS_TACACS, SDP_MEDIA_NAS_DIAMETER, SDP_MEDIA_NAS_L2TP,
    SDP_MEDIA_NAS_LOGIN, SDP_MEDIA_NAS_NONE, SDP_MEDIA_IMAGE, SDP_MEDIA_TEXT,
    SDP_MAX_MEDIA_TYPES, SDP_MEDIA_UNSUPPORTED = 14, SDP_MEDIA_INVALID = 15
} sdp_media_e;
typedef sdp_media_e sdp_media_type_e;

typedef enum : int {
    SDP_NT_INTERNET = 0, SDP_NT_ATM, SDP_NT_FR, SDP_NT_LOCAL, SDP_MAX_NETWORK_TYPES,
    SDP_NT_UNSUPPORTED = 5, SDP_NT_INVALID = 6
} sdp_nettype_e;
typedef sdp_nettype_e sdp_network_type_e;

// FQDN_ANY (8) is a usable address type but lies above SDP_MAX_ADDR_TYPES (6), so it has no slot
// in addrtype_supported and must be handled before that array is indexed.
typedef enum : int {
    SDP_AT_IP4 = 0, SDP_AT_IP6, SDP_AT_NSAP, SDP_AT_EPN, SDP_AT_E164, SDP_AT_GWID,
    SDP_MAX_ADDR_TYPES, SDP_AT_UNSUPPORTED = 7, SDP_AT_FQDN_ANY = 8, SDP_AT_INVALID = 9
} sdp_addrtype_e;
typedef sdp_addrtype_e sdp_address_type_e;

// Indexes transport_supported for values 0 to 12 only. A transport word outside this list is
// represented by UNSUPPORTED (14) together with the text in the m= record's transport_name.
typedef enum : int {
    SDP_TRANSPORT_RTPAVP = 0, SDP_TRANSPORT_UDP, SDP_TRANSPORT_UDPTL, SDP_TRANSPORT_CES10,
    SDP_TRANSPORT_LOCAL, SDP_TRANSPORT_AAL2_ITU, SDP_TRANSPORT_AAL2_ATMF, SDP_TRANSPORT_AAL2_CUSTOM,
    SDP_TRANSPORT_AAL1AVP, SDP_TRANSPORT_UDPSPRT, SDP_TRANSPORT_RTPSAVP, SDP_TRANSPORT_TCP,
    SDP_TRANSPORT_UDPBFCP, SDP_MAX_TRANSPORT_TYPES,
    SDP_TRANSPORT_UNSUPPORTED = 14, SDP_TRANSPORT_INVALID = 15
} sdp_transport_e;
typedef sdp_transport_e sdp_transport_type_e;

typedef enum : int {
    SDP_ENCRYPT_CLEAR = 0, SDP_ENCRYPT_BASE64, SDP_ENCRYPT_URI, SDP_ENCRYPT_PROMPT,
    SDP_MAX_ENCRYPT_TYPES, SDP_ENCRYPT_UNSUPPORTED = 5, SDP_ENCRYPT_INVALID = 6
} sdp_encrypt_type_e;

typedef enum : int {
    SDP_PAYLOAD_T38 = 0, SDP_PAYLOAD_XTMR, SDP_PAYLOAD_T120, SDP_PAYLOAD_ALL,
    SDP_MAX_STRING_PAYLOAD_TYPES, SDP_PAYLOAD_UNSUPPORTED = 5
} sdp_payload_e;

// Tells how the number stored beside it is to be read. A payload_type of 0 is RTP payload 0 with
// NUMERIC, but SDP_PAYLOAD_T38 with ENUM, so the number means nothing without its indicator.
typedef enum : int { SDP_PAYLOAD_NUMERIC = 0, SDP_PAYLOAD_ENUM = 1 } sdp_payload_ind_e;

// Names which of the m= record's port, num_ports, vpi, vci, vcci and cid fields belong to the
// line. For example, NUM_COUNT stands for a port with a count, as in 49170/2.
typedef enum : int {
    SDP_PORT_NUM_ONLY = 0, SDP_PORT_NUM_COUNT, SDP_PORT_VPI_VCI, SDP_PORT_VCCI,
    SDP_PORT_NUM_VPI_VCI, SDP_PORT_VCCI_CID, SDP_PORT_NUM_VPI_VCI_CID,
    SDP_MAX_PORT_FORMAT_TYPES, SDP_PORT_FORMAT_INVALID = 8
} sdp_port_format_e;

// UNKNOWN_RATE is 2 and so lies below SDP_T38_MAX_RATES (3): a range check alone lets it through.
// The same holds for UDPEC_UNKNOWN in the next enum.
typedef enum : int { SDP_T38_LOCAL_TCF = 0, SDP_T38_TRANSFERRED_TCF, SDP_T38_UNKNOWN_RATE, SDP_T38_MAX_RATES } sdp_t38_ratemgmt_e;
typedef enum : int { SDP_T38_UDP_REDUNDANCY = 0, SDP_T38_UDP_FEC, SDP_T38_UDPEC_UNKNOWN, SDP_T38_MAX_UDPEC } sdp_t38_udpec_e;

// NONE (4) is a strength that can be written in the text, unlike UNKNOWN (6), which lies above the
// maximum of 5 and marks a word that was not recognised.
typedef enum : int {
    SDP_QOS_STRENGTH_OPTIONAL = 0, SDP_QOS_STRENGTH_MANDATORY, SDP_QOS_STRENGTH_SUCCESS,
    SDP_QOS_STRENGTH_FAILURE, SDP_QOS_STRENGTH_NONE, SDP_MAX_QOS_STRENGTH, SDP_QOS_STRENGTH_UNKNOWN = 6
} sdp_qos_strength_e;
typedef enum : int {
    SDP_QOS_DIR_SEND = 0, SDP_QOS_DIR_RECV, SDP_QOS_DIR_SENDRECV, SDP_QOS_DIR_NONE,
    SDP_MAX_QOS_DIR, SDP_QOS_DIR_UNKNOWN = 5
} sdp_qos_dir_e;
typedef enum : int {
    SDP_QOS_LOCAL = 0, SDP_QOS_REMOTE, SDP_QOS_E2E, SDP_MAX_QOS_STATUS_TYPES, SDP_QOS_STATUS_TYPE_UNKNOWN = 4
} sdp_qos_status_types_e;
// The unknown value lies inside the range here and in the next two enums, with 1 below a maximum
// of 2. Test for it by name instead of relying on the maximum.
typedef enum : int { SDP_CURR_QOS_TYPE = 0, SDP_CURR_UNKNOWN_TYPE, SDP_MAX_CURR_TYPES } sdp_curr_type_e;
typedef enum : int { SDP_DES_QOS_TYPE = 0, SDP_DES_UNKNOWN_TYPE, SDP_MAX_DES_TYPES } sdp_des_type_e;
typedef enum : int { SDP_CONF_QOS_TYPE = 0, SDP_CONF_UNKNOWN_TYPE, SDP_MAX_CONF_TYPES } sdp_conf_type_e;

typedef enum : int {
    SDP_SILENCESUPP_PREF_STANDARD = 0, SDP_SILENCESUPP_PREF_CUSTOM, SDP_SILENCESUPP_PREF_NULL,
    SDP_MAX_SILENCESUPP_PREF, SDP_SILENCESUPP_PREF_UNKNOWN = 4
} sdp_silencesupp_pref_e;
typedef enum : int {
    SDP_SILENCESUPP_SIDUSE_NOSID = 0, SDP_SILENCESUPP_SIDUSE_FIXED, SDP_SILENCESUPP_SIDUSE_SAMPLED,
    SDP_SILENCESUPP_SIDUSE_NULL, SDP_MAX_SILENCESUPP_SIDUSE, SDP_SILENCESUPP_SIDUSE_UNKNOWN = 5
} sdp_silencesupp_siduse_e;

// UNKNOWN (4) counts as one of the 5 roles below the maximum, while UNSUPPORTED (6) lies outside
// them, so the two need separate tests.
typedef enum : int {
    SDP_MEDIADIR_ROLE_PASSIVE = 0, SDP_MEDIADIR_ROLE_ACTIVE, SDP_MEDIADIR_ROLE_BOTH,
    SDP_MEDIADIR_ROLE_REUSE, SDP_MEDIADIR_ROLE_UNKNOWN, SDP_MAX_MEDIADIR_ROLES,
    SDP_MEDIADIR_ROLE_UNSUPPORTED = 6
} sdp_mediadir_role_e;

typedef enum : int {
    SDP_BW_MODIFIER_AS = 0, SDP_BW_MODIFIER_CT, SDP_BW_MODIFIER_TIAS, SDP_MAX_BW_MODIFIER_VAL,
    SDP_BW_MODIFIER_UNSUPPORTED = 4
} sdp_bw_modifier_e;

typedef enum : int {
    SDP_GROUP_ATTR_FID = 0, SDP_GROUP_ATTR_LS, SDP_GROUP_ATTR_ANAT, SDP_MAX_GROUP_ATTR_VAL,
    SDP_GROUP_ATTR_UNSUPPORTED = 4
} sdp_group_attr_e;
typedef sdp_group_attr_e sdp_group_semantics_e;

// NOT_PRESENT is 3 and INCL is 0, so a record that was merely zeroed reads as an include filter.
// Absence has to be stored explicitly. The unicast mode below has the same trap, with REFLECTION
// at 0.
typedef enum : int { SDP_FILTER_MODE_INCL = 0, SDP_FILTER_MODE_EXCL, SDP_MAX_FILTER_MODE, SDP_FILTER_MODE_NOT_PRESENT = 3 } sdp_src_filter_mode_e;
typedef enum : int { SDP_RTCP_UNICAST_MODE_REFLECTION = 0, SDP_RTCP_UNICAST_MODE_RSI, SDP_RTCP_MAX_UNICAST_MODE, SDP_RTCP_UNICAST_MODE_NOT_PRESENT = 3 } sdp_rtcp_unicast_mode_e;

// The numbers work as two bits, 1 for sending and 2 for receiving, with SENDRECV = 1 | 2 = 3. Zero
// is INACTIVE, whereas SDP itself takes a stream without a direction attribute as sendrecv, so a
// zeroed variable is not the protocol default.
typedef enum : int { SDP_DIRECTION_INACTIVE = 0, SDP_DIRECTION_SENDONLY, SDP_DIRECTION_RECVONLY, SDP_DIRECTION_SENDRECV } sdp_direction_e;
typedef sdp_direction_e sdp_media_direction_e;

// The kind is stored in each attribute record and decides which member of its union is in use.
// SDP_MAX_ATTR_TYPES comes out as 72, the number of kinds 0 to 71, and INVALID (73) stands for no
// kind. A new kind goes just before the maximum, and the assertion below then has to follow.
typedef enum : int {
    SDP_ATTR_BEARER = 0, SDP_ATTR_CALLED, SDP_ATTR_CONN_TYPE, SDP_ATTR_DIALED, SDP_ATTR_DIALING,
    SDP_ATTR_DIRECTION, SDP_ATTR_EECID, SDP_ATTR_FMTP, SDP_ATTR_FRAMING, SDP_ATTR_INACTIVE,
    SDP_ATTR_PTIME, SDP_ATTR_QOS, SDP_ATTR_CURR, SDP_ATTR_DES, SDP_ATTR_CONF, SDP_ATTR_RECVONLY,
    SDP_ATTR_RTPMAP, SDP_ATTR_SECURE, SDP_ATTR_SENDONLY, SDP_ATTR_SENDRECV, SDP_ATTR_SUBNET,
    SDP_ATTR_T38_VERSION, SDP_ATTR_T38_MAXBITRATE, SDP_ATTR_T38_FILLBITREMOVAL,
    SDP_ATTR_T38_TRANSCODINGMMR, SDP_ATTR_T38_TRANSCODINGJBIG, SDP_ATTR_T38_RATEMGMT,
    SDP_ATTR_T38_MAXBUFFER, SDP_ATTR_T38_MAXDGRAM, SDP_ATTR_T38_UDPEC, SDP_ATTR_X_CAP,
    SDP_ATTR_X_CPAR, SDP_ATTR_X_PC_CODEC, SDP_ATTR_X_PC_QOS, SDP_ATTR_X_QOS, SDP_ATTR_X_SQN,
    SDP_ATTR_TMRGWXID, SDP_ATTR_TC1_PAYLOAD_BYTES, SDP_ATTR_TC1_WINDOW_SIZE,
    SDP_ATTR_TC2_PAYLOAD_BYTES, SDP_ATTR_TC2_WINDOW_SIZE, SDP_ATTR_RTCP, SDP_ATTR_RTR,
    SDP_ATTR_SILENCESUPP, SDP_ATTR_SRTP_CONTEXT, SDP_ATTR_MPTIME, SDP_ATTR_X_SIDIN,
    SDP_ATTR_X_SIDOUT, SDP_ATTR_X_CONFID, SDP_ATTR_GROUP, SDP_ATTR_MID, SDP_ATTR_SOURCE_FILTER,
    SDP_ATTR_RTCP_UNICAST, SDP_ATTR_MAXPRATE, SDP_ATTR_SQN, SDP_ATTR_CDSC, SDP_ATTR_CPAR,
    SDP_ATTR_SPRTMAP, SDP_ATTR_SDESCRIPTIONS, SDP_ATTR_LABEL, SDP_ATTR_FRAMERATE,
    SDP_ATTR_IMAGEATTR, SDP_ATTR_CONTENT, SDP_ATTR_FLOORCTRL, SDP_ATTR_CONFID, SDP_ATTR_FLOORID,
    SDP_ATTR_USERID, SDP_ATTR_SETUP, SDP_ATTR_CONNECTION, SDP_ATTR_RTCP_MUX, SDP_ATTR_RTCP_RSIZE,
    SDP_ATTR_RTCP_FB, SDP_MAX_ATTR_TYPES, SDP_ATTR_INVALID
} sdp_attr_e;
typedef sdp_attr_e sdp_attr_type_e;
// Stops the build when a kind is inserted or removed ahead of the checked ones. It does not notice
// two earlier kinds changing places, since the checked totals stay the same, so the order needs
// care by hand.
static_assert(SDP_ATTR_RTCP_FB == 71 && SDP_ATTR_INVALID == 73, "attribute kinds are wire-visible numbers");

typedef enum : int { SDP_FMTP_FORMAT_EVENTS = 0, SDP_FMTP_FORMAT_CODEC, SDP_FMTP_FORMAT_MODE, SDP_FMTP_FORMAT_NONE } sdp_fmtp_format_e;
typedef enum : int { SDP_RANGE_MATCH_NONE = 0, SDP_RANGE_MATCH_PARTIAL, SDP_RANGE_MATCH_FULL } sdp_range_match_e;
// Bits for present_flags in the fmtp record. They separate a parameter given as 0 from one that
// was not given, which the number alone cannot show. That field is a uint8_t and bits 0x01 to 0x20
// are taken, so just 0x40 and 0x80 are free before it has to grow.
#define SDP_FMTP_HAS_DEINT_BUF_REQ 0x01
#define SDP_FMTP_HAS_INIT_BUF_TIME 0x02
#define SDP_FMTP_HAS_MAX_RCMD_NALU_SIZE 0x04
#define SDP_FMTP_HAS_DEINT_BUF_CAP 0x08
// packetization-mode / level-asymmetry-allowed were given (parsed or set), so they are written.
#define SDP_FMTP_HAS_PACK_MODE 0x10
#define SDP_FMTP_HAS_LEVEL_ASYMMETRY 0x20

// UNKNOWN is 0, so a zeroed crypto record names no suite. The maximum of 4 counts UNKNOWN as well,
// which leaves three real suites.
typedef enum : int {
    SDP_SRTP_UNKNOWN_CRYPTO_SUITE = 0, SDP_SRTP_AES_CM_128_HMAC_SHA1_32,
    SDP_SRTP_AES_CM_128_HMAC_SHA1_80, SDP_SRTP_F8_128_HMAC_SHA1_80, SDP_SRTP_MAX_NUM_CRYPTO_SUITES
} sdp_srtp_crypto_suite_t;
typedef sdp_srtp_crypto_suite_t sdp_crypto_suite_e;

// Selects the param member of the feedback record: ACK, NACK, TRR_INT and CCM have one there.
// COMBINED has none of its own, and its content is carried by combined_flags outside the union.
typedef enum : int {
    SDP_RTCP_FB_NOT_SET = 0, SDP_RTCP_FB_ACK, SDP_RTCP_FB_NACK, SDP_RTCP_FB_TRR_INT, SDP_RTCP_FB_CCM,
    SDP_RTCP_FB_COMBINED
} sdp_rtcp_fb_msg_type_e;
// Subtypes start at 1 in this enum and the next two, so a type field of 0 means that no subtype
// was stored. NONE (1) is different: the message was given without a parameter.
typedef enum : int { SDP_RTCP_FB_ACK_NONE = 1, SDP_RTCP_FB_ACK_RPSI, SDP_RTCP_FB_ACK_APP, SDP_RTCP_FB_ACK_X_KESTRAVA_VYR } sdp_rtcp_fb_ack_type_e;
typedef enum : int { SDP_RTCP_FB_NACK_NONE = 1, SDP_RTCP_FB_NACK_PLI, SDP_RTCP_FB_NACK_SLI, SDP_RTCP_FB_NACK_RPSI, SDP_RTCP_FB_NACK_APP } sdp_rtcp_fb_nack_type_e;
typedef enum : int { SDP_RTCP_FB_CCM_FIR = 1, SDP_RTCP_FB_CCM_TMMBR, SDP_RTCP_FB_CCM_TSTR, SDP_RTCP_FB_CCM_VBCM } sdp_rtcp_fb_ccm_type_e;
// Combined-line flags, one bit per feedback type and parameter seen.
enum {
    // The bits are joined in the combined_flags field: PLI (0x20) together with FIR (0x400) gives
    // 0x420. Bits 0 to 13 are taken, which leaves 18 of that field's 32 bits. These are masks, not
    // the numbers of the type enums above: CCM_FIR is 1 there but bit 10 here.
    SDP_RTCP_FB_FLAG_ACK = 1u << 0, SDP_RTCP_FB_FLAG_ACK_RPSI = 1u << 1, SDP_RTCP_FB_FLAG_ACK_APP = 1u << 2,
    SDP_RTCP_FB_FLAG_ACK_X_KESTRAVA_VYR = 1u << 3, SDP_RTCP_FB_FLAG_NACK = 1u << 4,
    SDP_RTCP_FB_FLAG_NACK_PLI = 1u << 5, SDP_RTCP_FB_FLAG_NACK_SLI = 1u << 6,
    SDP_RTCP_FB_FLAG_NACK_RPSI = 1u << 7, SDP_RTCP_FB_FLAG_NACK_APP = 1u << 8,
    SDP_RTCP_FB_FLAG_TRR_INT = 1u << 9, SDP_RTCP_FB_FLAG_CCM_FIR = 1u << 10,
    SDP_RTCP_FB_FLAG_CCM_TMMBR = 1u << 11, SDP_RTCP_FB_FLAG_CCM_TSTR = 1u << 12,
    SDP_RTCP_FB_FLAG_CCM_VBCM = 1u << 13
};

// Zero means unknown in this enum and the three that follow, so a zeroed record holds no valid
// choice. The records keep these values as uint32_t, and turning one back into the enum needs a
// cast.
typedef enum : int { SDP_FLOORCTRL_ROLE_UNKNOWN = 0, SDP_FLOORCTRL_ROLE_C_ONLY, SDP_FLOORCTRL_ROLE_S_ONLY, SDP_FLOORCTRL_ROLE_C_S } sdp_floorctrl_role_e;
typedef enum : int { SDP_CONTENT_TYPE_UNKNOWN = 0, SDP_CONTENT_TYPE_MAIN, SDP_CONTENT_TYPE_SLIDES, SDP_CONTENT_TYPE_SPEAKER, SDP_CONTENT_TYPE_SL, SDP_CONTENT_TYPE_ALT } sdp_content_type_e;
typedef enum : int { SDP_SETUP_ROLE_UNKNOWN = 0, SDP_SETUP_ROLE_ACTIVE, SDP_SETUP_ROLE_PASSIVE, SDP_SETUP_ROLE_ACTPASS, SDP_SETUP_ROLE_HOLDCONN } sdp_setup_role_e;
typedef enum : int { SDP_CONNECTION_TYPE_UNKNOWN = 0, SDP_CONNECTION_TYPE_NEW, SDP_CONNECTION_TYPE_EXISTING } sdp_connection_type_e;

// Decides which fields of sdp_image_attribute_value_t carry the value. NONE is 0, so a zeroed
// value reads as not given.
typedef enum : int { SDP_IMAGE_ATTR_NONE = 0, SDP_IMAGE_ATTR_NUMBER, SDP_IMAGE_ATTR_LIST, SDP_IMAGE_ATTR_RANGE, SDP_IMAGE_ATTR_STEP_RANGE } sdp_image_attr_value_kind_e;

typedef enum : int {
    BASE64_SUCCESS = 0, BASE64_BUFFER_OVERRUN, BASE64_BAD_DATA, BASE64_BAD_PADDING, BASE64_BAD_BLOCK_SIZE,
    BASE64_RESULT_MAX
} base64_result_t;

// ---------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------

struct sdp_config_t {
    // Set to the magic word so that sdp_verify_conf_ptr has something to test beyond null. The
    // word has to come first through initialisation, because the other calls take a bare pointer.
    uint32_t magic;
    bool debug_flag[SDP_MAX_DEBUG_TYPES];
    // The four _reqd flags decide whether a missing v=, o=, s= or t= line is tolerated. They
    // belong to the configuration, so a change affects all descriptions that share it.
    bool version_reqd;
    bool owner_reqd;
    bool session_name_reqd;
    bool timespec_reqd;
    // This table and the next three are indexed directly by the matching enum value. Values at or
    // above the enum's maximum, such as SDP_MEDIA_UNSUPPORTED, must be filtered out first.
    bool media_supported[SDP_MAX_MEDIA_TYPES];
    bool nettype_supported[SDP_MAX_NETWORK_TYPES];
    bool addrtype_supported[SDP_MAX_ADDR_TYPES];
    bool transport_supported[SDP_MAX_TRANSPORT_TYPES];
    // Indexed by SDP_CHOOSE_CONN_ADDR (0) and SDP_CHOOSE_PORTNUM (1), which are declared further
    // down. The literal 2 has to stay equal to SDP_MAX_CHOOSE_PARAMS, or a new choose parameter
    // would index past the end.
    bool allow_choose[2];
    // Shared by every task that parses or builds: updated atomically.
    std::atomic<uint32_t> num_builds;
    // The atomic counters make this struct impossible to copy by assignment, so pass it by
    // pointer. Each counter is exact by itself, but reading several in a row while other tasks
    // work does not give one consistent moment.
    std::atomic<uint32_t> num_parses;
    std::atomic<uint32_t> num_not_sdp_desc;
    std::atomic<uint32_t> num_invalid_token_order;
    std::atomic<uint32_t> num_invalid_param;
    std::atomic<uint32_t> num_no_resource;
};

enum { SDP_CHOOSE_CONN_ADDR = 0, SDP_CHOOSE_PORTNUM = 1, SDP_MAX_CHOOSE_PARAMS = 2 };

// One shape for c= data at every place it occurs: the session's default_conn, the conn of an m=
// record and the conninfo of a direction attribute.
typedef struct {
    sdp_network_type_e nettype;
    sdp_address_type_e addrtype;
    char conn_addr[SDP_MAX_STRING_LEN + 1];
    bool is_multicast;
    // In RFC 4566 an IPv4 multicast address ending in /127/3 has a TTL of 127 and covers three
    // addresses in a row. IPv6 has no TTL, so a suffix of /3 there is the address count alone.
    uint16_t ttl;
    uint16_t num_of_addresses;
} sdp_conn_t;

// Holds a k= line. The key is kept as plain text, so print a description's text through
// sdp_crypto_debug or sdp_debug_msg_filter, which mask it. CLEAR is 0, so a zeroed type does not
// mean that there is no k= line.
typedef struct {
    sdp_encrypt_type_e encrypt_type;
    char encrypt_key[SDP_MAX_STRING_LEN + 1];
} sdp_encryptspec_t;

// The largest b= value kept, and what a larger number in a peer's text is read as: it stands for
// "more than any budget holds", so a peer's figure never wraps into a smaller or negative one.
#define SDP_MAX_BW_VALUE INT32_MAX

// One b= line in a singly linked list. The value cannot be compared between lines without the
// modifier: 64 with AS and 64000 with TIAS are both 64 kbit/s.
typedef struct sdp_bw_data_t {
    struct sdp_bw_data_t *next;
    sdp_bw_modifier_e bw_modifier;
    int32_t bw_val;  // as the modifier counts (AS, CT kbit/s; TIAS bit/s), at most SDP_MAX_BW_VALUE
} sdp_bw_data_t;

typedef struct {
    // Has to match the number of nodes in the list, so whoever links or unlinks a node updates it
    // in the same step.
    uint16_t bw_data_count;
    sdp_bw_data_t *bw_data_list;
} sdp_bw_t;

// Start and stop stay as text, so a long number cannot overflow. Do not order them with a string
// comparison, as "9" sorts after "10". Further t= lines follow through next.
typedef struct sdp_timespec_t {
    char start_time[SDP_MAX_STRING_LEN + 1];
    char stop_time[SDP_MAX_STRING_LEN + 1];
    struct sdp_timespec_t *next;
} sdp_timespec_t;

// The arrays run in parallel: profile[i] owns num_payloads[i] entries in row i of both tables, and
// an entry is a payload_type together with its payload_indicator. With 3 rows of 23 entries, check
// both counts before adding.
typedef struct {
    uint16_t num_profiles;
    sdp_transport_type_e profile[SDP_MAX_PROFILES];
    uint16_t num_payloads[SDP_MAX_PROFILES];
    uint32_t payload_indicator[SDP_MAX_PROFILES][SDP_MAX_PAYLOAD_TYPES];
    uint16_t payload_type[SDP_MAX_PROFILES][SDP_MAX_PAYLOAD_TYPES];
} sdp_media_profiles_t;

struct sdp_attr_t;

// One m= line with everything below it. The same record also describes a capability, reached
// through cap_p in an attribute, so code that fills or releases it must not assume that it hangs
// in a description's media list.
typedef struct sdp_mca_t {
    sdp_media_type_e media;
    // Media word of an m= line whose media type the library does not know ("message"...), kept
    // for the same reason as transport_name.
    char media_name[SDP_MAX_STRING_LEN + 1];
    sdp_conn_t conn;
    sdp_transport_type_e transport;
    // Transport word of an m= line whose transport the library does not know (RTP/SAVPF,
    // TCP/BFCP...): kept so that an answer can refuse that stream with port 0.
    char transport_name[SDP_MAX_STRING_LEN + 1];
    // Read this before the six numbers that follow, because it says which of them are part of the
    // line. Changing a number without a fitting format leaves the two contradicting each other.
    sdp_port_format_e port_format;
    // Signed so that SDP_CHOOSE_PARAM (-1, a "$" in the text) and SDP_INVALID_VALUE (-2) fit
    // beside real ports. Check for negative values before narrowing this to a uint16_t. Port 0 is
    // a real value and refuses the stream in an answer.
    int32_t port;
    int32_t num_ports;
    int32_t vpi;
    uint32_t vci;
    int32_t vcci;
    int32_t cid;
    // Number of used entries, up to 23, in the two arrays below. Entry i of one belongs to entry i
    // of the other, so adding or removing has to touch both.
    uint16_t num_payloads;
    uint32_t payload_indicator[SDP_MAX_PAYLOAD_TYPES];
    uint16_t payload_type[SDP_MAX_PAYLOAD_TYPES];
    sdp_media_profiles_t *media_profiles_p;
    // Just the fact that the line was there is kept; no field of the record holds its text.
    bool sessinfo_found;
    sdp_encryptspec_t encrypt;
    sdp_bw_t bw;
    uint32_t mid;
    // Head of a single list for this line's attributes of every kind, mixed together.
    sdp_attr_t *media_attrs_p;
    // The position in this chain is the media level: the first record is level 1. Inserting or
    // removing a record therefore renumbers the ones after it, and level numbers kept by a caller
    // go stale.
    struct sdp_mca_t *next_p;
} sdp_mca_t;

struct sdp_description_t {
    // Checked through sdp_verify_sdp_ptr; a null pointer or a wrong word gives
    // SDP_INVALID_SDP_PTR.
    uint32_t magic;
    // A pointer and not a copy, so the configuration has to outlive its descriptions, and a
    // changed setting is visible to each of them.
    sdp_config_t *conf_p;
    // The description has its own switches beside those of the configuration, so one call can be
    // traced without flooding the log with the others.
    bool debug_flag[SDP_MAX_DEBUG_TYPES];
    char debug_str[SDP_MAX_STRING_LEN + 1];
    uint32_t version;
    char owner_name[SDP_MAX_STRING_LEN + 1];
    // Session id and version are kept as text because the o= numbers may be larger than a fixed
    // integer type holds. Raising the version for a new offer therefore means converting the
    // digits and writing them back.
    char owner_sessid[SDP_MAX_STRING_LEN + 1];
    char owner_version[SDP_MAX_STRING_LEN + 1];
    sdp_network_type_e owner_network_type;
    sdp_address_type_e owner_addr_type;
    char owner_addr[SDP_MAX_STRING_LEN + 1];
    char sessname[SDP_MAX_STRING_LEN + 1];
    bool sessinfo_found;
    bool uri_found;
    // The session's c= line. By the rules of SDP it applies to an m= line that has no c= of its
    // own, so the effective address of a stream may have to be taken from here.
    sdp_conn_t default_conn;
    sdp_timespec_t *timespec_p;
    sdp_encryptspec_t encrypt;
    sdp_bw_t bw;
    sdp_attr_t *sess_attrs_p;
    // This field and the next three keep track of capabilities inside the description instead of
    // in globals, so tasks working on different descriptions do not disturb one another.
    uint16_t cur_cap_num;
    uint16_t cap_valid;
    uint16_t last_cap_inst;
    uint32_t last_cap_type;
    sdp_mca_t *mca_p;
    // Must equal the length of the mca_p chain. Valid media levels run from 1 to this count, and 0
    // means that there is no m= line.
    uint16_t mca_count;
    // Set by any piece of text that did not fit while building; the build then fails.
    bool build_overflow;
};

// --- attribute values -------------------------------------------------------------------------

typedef struct {
    // An rtpmap such as "97 opus/48000/2" splits into payload 97, name opus, clock rate 48000 and
    // 2 channels. SDP lets the channel count be left out, in which case it means 1.
    uint16_t payload_num;
    char encname[SDP_MAX_STRING_LEN + 1];
    uint32_t clockrate;
    uint16_t num_chan;
} sdp_transport_map_t;

// Shared by several stream attributes, and the record's kind tells which field counts. For a group
// line "LS 1 2", group_attr is LS, num_group_id is 2 and group_id starts with 1, 2. There is room
// for 10 ids.
typedef struct {
    char x_sidin[SDP_MAX_STRING_LEN + 1];
    char x_sidout[SDP_MAX_STRING_LEN + 1];
    char x_confid[SDP_MAX_STRING_LEN + 1];
    sdp_group_attr_e group_attr;
    uint16_t num_group_id;
    uint16_t group_id[SDP_MAX_GROUP_IDS];
} sdp_stream_data_t;

typedef struct {
    sdp_src_filter_mode_e mode;
    sdp_nettype_e nettype;
    sdp_addrtype_e addrtype;
    char dest_addr[SDP_MAX_STRING_LEN + 1];
    // Number of used entries in src_list, which has room for SDP_MAX_SRC_ADDR_LIST, currently 1.
    // Raising that constant enlarges this record and possibly the whole attribute union.
    uint16_t num_src_addr;
    char src_list[SDP_MAX_SRC_ADDR_LIST][SDP_MAX_STRING_LEN + 1];
} sdp_source_filter_t;

// Has as many interval slots as an m= line has payload slots (23), with the first num_intervals of
// them in use.
typedef struct {
    uint16_t num_intervals;
    uint16_t intervals[SDP_MAX_PAYLOAD_TYPES];
} sdp_mptime_t;

typedef struct {
    sdp_nettype_e nettype;
    sdp_addrtype_e addrtype;
    char addr[SDP_MAX_STRING_LEN + 1];
    // Signed, so a negative marker can stand for a subnet written without a prefix; 0 is a prefix
    // length in its own right.
    int32_t prefix;
} sdp_subnet_t;

typedef struct { bool confirm; } sdp_rtr_t;

// In the text a "-" may replace the timer and the last field. The _null flags record that, since a
// stored 0 would look the same as a real 0. Look at the flag before the number, and update both
// together.
typedef struct {
    bool enabled;
    bool timer_null;
    uint16_t timer;
    sdp_silencesupp_pref_e pref;
    sdp_silencesupp_siduse_e siduse;
    bool fxnslevel_null;
    uint8_t fxnslevel;
} sdp_silencesupp_t;

typedef struct {
    sdp_mediadir_role_e role;
    sdp_conn_t conninfo;
    uint32_t src_port;
} sdp_comediadir_t;

// One record serves the fmtp parameters of many codecs and of telephone events, with format
// telling the event list, codec parameters and mode apart. Most fields have no meaning for a given
// payload, so take the codec from the matching rtpmap before reading them.
typedef struct {
    uint16_t payload_type;
    uint32_t event_max;  // highest event given; 0 with an empty set
    // One bit per event number, 0 to 255. By division, event 66 belongs in word 66 / 32 = 2 at bit
    // 66 % 32 = 2. event_max is 0 both for an empty set and for a set holding just event 0, so
    // test the bits to tell these apart.
    uint32_t event_bits[SDP_NE_NUM_BMAP_WORDS];
    sdp_fmtp_format_e format;
    // Presence is kept apart from the yes/no value below because silence is not "no": for G.729 a
    // missing annexb parameter means yes.
    bool annexb_present;
    bool annexa_present;
    bool annexa;
    bool annexb;
    uint32_t bitrate;
    uint32_t mode;
    uint16_t qcif, cif, maxbr, sqcif, cif4, cif16;
    uint16_t custom_x, custom_y, custom_mpi;
    uint16_t par_width, par_height;
    uint16_t cpcf;
    uint16_t bpp;
    uint16_t hrd;
    // Signed because 0 is a real H.263 profile, the baseline, so "not given" needs a negative
    // marker.
    int16_t profile;
    int16_t level;
    bool interlace;
    // Six hexadecimal digits kept as text. In H.264, 42e01f means profile 0x42, constraint bits
    // 0xe0 and level 0x1f = 31, which is level 3.1. Comparing the strings as a whole is too
    // strict, since hexadecimal case may differ.
    char profile_level_id[SDP_MAX_STRING_LEN + 1];
    char parameter_sets[SDP_MAX_STRING_LEN + 1];
    // Mode 0 is both the H.264 default and a value a peer may write. SDP_FMTP_HAS_PACK_MODE in
    // present_flags tells the two apart and makes the builder write the parameter.
    uint16_t packetization_mode;
    uint16_t level_asymmetry_allowed;
    uint16_t interleaving_depth;
    uint32_t deint_buf_req;
    uint32_t max_don_diff;
    uint32_t init_buf_time;
    uint32_t max_mbps, max_fs, max_cpb, max_dpb, max_br;
    bool redundant_pic_cap;
    uint32_t deint_buf_cap;
    uint32_t max_rcmd_nalu_size;
    uint32_t max_fps;
    bool parameter_add;
    bool annex_d, annex_f, annex_i, annex_j, annex_t;
    uint16_t annex_k, annex_n;
    uint16_t annex_p_picture_resize, annex_p_warp;
    // Combination of the SDP_FMTP_HAS_ bits. Storing one of the flagged parameters directly,
    // without its bit, leaves it looking absent.
    uint8_t present_flags;
} sdp_fmtp_params_t;

// A width, height or ratio in one of several notations. A step range [480:16:800] has min 480,
// step 16 and max 800, which allows (800 - 480) / 16 + 1 = 21 sizes. Fields that do not belong to
// the current kind are not to be read.
typedef struct {
    int32_t kind;  // sdp_image_attr_value_kind_e
    uint16_t min;
    uint16_t max;
    uint16_t step;
    // Used entries of list_values, at most SDP_MAX_IMAGE_ATTR_LIST (3).
    int32_t list_count;
    int32_t list_values[SDP_MAX_IMAGE_ATTR_LIST];
} sdp_image_attribute_value_t;

typedef struct {
    sdp_image_attribute_value_t x;
    sdp_image_attribute_value_t y;
    sdp_image_attribute_value_t par;
    sdp_image_attribute_value_t sar;
    uint16_t q;
} sdp_image_attribute_set_t;

// A loop running up to count does nothing for -1 and for 0 alike, although "*" accepts any image
// and 0 means that the direction is missing. Test for -1 before looping.
typedef struct {
    int32_t count;  // -1: "*"; 0: absent; 1..5 sets
    sdp_image_attribute_set_t sets[SDP_MAX_IMAGE_ATTR_SETS];
} sdp_image_attribute_list_t;

// The wildcard 255 cannot be mistaken for a payload, as RTP payload types end at 127. Send and
// recv are separate lists and either can be absent.
typedef struct {
    uint16_t payload_type;  // 255 = "*"
    sdp_image_attribute_list_t send;
    sdp_image_attribute_list_t recv;
} sdp_image_attribute_t;

typedef struct {
    uint16_t payload_num;  // 255 = "*"
    // Names the valid param member. Set it together with that member, because the members overlap
    // in memory and a leftover from another type would be read as data.
    uint32_t fb_msg_type;
    union {
        struct { uint32_t type; struct { char app_val[SDP_MAX_STRING_LEN]; } app; } ack;
        struct { uint32_t type; struct { char app_val[SDP_MAX_STRING_LEN]; } app; } nack;
        struct { uint32_t interval_val; } trr_int;
        struct {
            uint32_t type;
            struct { uint32_t session_max_packet_rate_val; } tmmbr;
            // Payload numbers for video back channel messages. The count covers the used entries
            // and must not exceed 23.
            struct { uint16_t num_h271_payload_type; uint16_t h271_payload_type_val[SDP_MAX_H271_PAYLOADS]; } vbcm;
        } ccm;
    } param;
    // Lies outside the union, so setting it does not overwrite param.
    uint32_t combined_flags;
} sdp_rtcp_fb_t;

// The count limits how many entries of the array are valid, here and in the content record below.
// Neither array has an end marker.
typedef struct { uint16_t num_floorctrl_role; uint32_t role[SDP_MAX_FLOORCTRL_ROLES]; } sdp_floorctrl_t;
// associate_mstream tells whether the line named media streams at all, and num_associate_mstream
// how many entries of mstream are used, at most 10.
typedef struct { uint16_t floor_id; bool associate_mstream; uint16_t num_associate_mstream; uint16_t mstream[SDP_MAX_MEDIA_STREAMS]; } sdp_floorid_t;
typedef struct { uint16_t num_content_type; uint32_t type[SDP_MAX_CONTENT_TYPES]; } sdp_content_t;
typedef struct { uint32_t role; } sdp_setup_t;
typedef struct { uint32_t type; } sdp_connection_t;

// One SDES crypto line. Because session_parameters is owned memory, a plain struct assignment
// would leave two records holding the same block; a copy needs its own block before either record
// is freed.
typedef struct {
    uint32_t tag;
    uint32_t selection_flags;
    sdp_crypto_suite_e crypto_suite;
    // Raw bytes without a terminator, which may contain zeros. Use key_size and salt_size with
    // memory functions, never string functions. Both arrays are secret and do not belong in a log.
    uint8_t key[SDP_SRTP_MAX_KEY_SIZE_BYTES];
    uint8_t salt[SDP_SRTP_MAX_SALT_SIZE_BYTES];
    uint8_t key_size;
    uint8_t salt_size;
    char lifetime[SDP_SRTP_MAX_LIFETIME_BYTES];
    char mki[SDP_SRTP_MAX_MKI_SIZE_BYTES];
    uint16_t mki_size;
    char *session_parameters;  // owned; none when absent
    bool unencrypted_srtcp;
} sdp_srtp_crypto_context_t;
// The low three bits and the two top bits of selection_flags do not overlap, so the two masks can
// be combined and tested separately.
#define SDP_SRTP_CRYPTO_SELECTION_FLAGS_PARSED 0x7u
#define SDP_SRTP_CRYPTO_SELECTION_FLAGS_KEY_SALT 0xC0000000u

typedef struct { sdp_qos_strength_e strength; sdp_qos_dir_e direction; bool confirm; } sdp_qos_t;
typedef struct { sdp_curr_type_e type; sdp_qos_status_types_e status_type; sdp_qos_dir_e direction; } sdp_curr_t;
// The fields follow the words of the line: "qos mandatory local sendrecv" gives type, strength,
// status_type and direction in that order. The curr and conf records have the same layout without
// a strength.
typedef struct { sdp_des_type_e type; sdp_qos_strength_e strength; sdp_qos_status_types_e status_type; sdp_qos_dir_e direction; } sdp_des_t;
typedef struct { sdp_conf_type_e type; sdp_qos_status_types_e status_type; sdp_qos_dir_e direction; } sdp_conf_t;

typedef struct { uint16_t num_payloads; uint16_t payload_type[SDP_MAX_PAYLOAD_TYPES]; } sdp_pccodec_t;

// A tagged union: read just the member that belongs to type, because in C++ reading another one is
// undefined. Its members are plain data; one with a constructor or destructor would stop the
// record from being created simply. The largest member sets the size of every record, even for a
// single boolean.
struct sdp_attr_t {
    sdp_attr_type_e type;
    union {
        bool boolean_val;
        uint32_t u32_val;
        char string_val[SDP_MAX_STRING_LEN + 1];
        sdp_transport_map_t transport_map;
        sdp_comediadir_t comediadir;
        sdp_subnet_t subnet;
        sdp_t38_ratemgmt_e t38ratemgmt;
        sdp_t38_udpec_e t38udpec;
        sdp_rtr_t rtr;
        sdp_silencesupp_t silencesupp;
        sdp_mptime_t mptime;
        sdp_stream_data_t stream_data;
        sdp_source_filter_t source_filter;
        sdp_rtcp_unicast_mode_e rtcp_unicast;
        sdp_fmtp_params_t fmtp;
        sdp_image_attribute_t image_attr;
        sdp_rtcp_fb_t rtcp_fb;
        sdp_floorctrl_t floorctrl;
        sdp_content_t content;
        sdp_floorid_t floorid;
        sdp_setup_t setup;
        sdp_connection_t connection;
        sdp_srtp_crypto_context_t srtp_context;
        sdp_qos_t qos;
        sdp_curr_t curr;
        sdp_des_t des;
        sdp_conf_t conf;
        // Points to a separate record that has an attribute list of its own, so releasing or
        // copying a capability has to go one level deeper than for the other kinds.
        sdp_mca_t *cap_p;
        sdp_pccodec_t pccodec;
    } attr;
    // Links attributes of all kinds in one list, while instances count within a kind. In the list
    // rtpmap, fmtp, rtpmap the third node is rtpmap instance 2. Removing the first node turns it
    // into instance 1.
    sdp_attr_t *next_p;
};

// ---------------------------------------------------------------------------------------------
// Configuration, description life cycle, names, logging (sdp_main.cpp)
// ---------------------------------------------------------------------------------------------
sdp_config_t *sdp_init_config(void);
bool sdp_verify_conf_ptr(sdp_config_t *conf_p);
void sdp_appl_debug(sdp_config_t *conf_p, sdp_debug_e debug_type, bool debug_flag);
void sdp_require_version(sdp_config_t *conf_p, bool version_required);
void sdp_require_owner(sdp_config_t *conf_p, bool owner_required);
void sdp_require_session_name(sdp_config_t *conf_p, bool sess_name_required);
void sdp_require_timespec(sdp_config_t *conf_p, bool timespec_required);
void sdp_media_supported(sdp_config_t *conf_p, sdp_media_e media_type, bool media_supported);
void sdp_nettype_supported(sdp_config_t *conf_p, sdp_nettype_e nettype, bool nettype_supported);
void sdp_addrtype_supported(sdp_config_t *conf_p, sdp_addrtype_e addrtype, bool addrtype_supported);
void sdp_transport_supported(sdp_config_t *conf_p, sdp_transport_e transport, bool transport_supported);
// The param argument is a plain int that stands for an index into allow_choose, so pass
// SDP_CHOOSE_CONN_ADDR or SDP_CHOOSE_PORTNUM.
void sdp_allow_choose(sdp_config_t *conf_p, int param, bool choose_allowed);

sdp_description_t *sdp_init_description(sdp_config_t *conf_p);
bool sdp_verify_sdp_ptr(const sdp_description_t *sdp_p);
void sdp_debug(sdp_description_t *sdp_p, sdp_debug_e debug_type, bool debug_flag);
void sdp_set_string_debug(sdp_description_t *sdp_p, const char *debug_str);
sdp_description_t *sdp_copy(sdp_description_t *sdp_p);
// Afterwards every pointer into the description is dead, including m= and attribute records
// obtained from the find functions.
sdp_result_code_e sdp_free_description(sdp_description_t *sdp_p);
sdp_result_code_e sdp_validate_sdp(sdp_description_t *sdp_p);
// Takes no description, so the new record belongs to no list yet. The caller links it and keeps
// mca_count in step, or attaches it to a capability attribute. A null result has to be handled
// when memory runs out.
sdp_mca_t *sdp_alloc_mca(void);

const char *sdp_get_result_name(sdp_result_code_e rc);
const char *sdp_get_attr_name(sdp_attr_e attr_type);
const char *sdp_get_media_name(sdp_media_e media_type);
const char *sdp_get_network_name(sdp_nettype_e network_type);
const char *sdp_get_address_name(sdp_addrtype_e addr_type);
const char *sdp_get_transport_name(sdp_transport_e transport_type);
const char *sdp_get_encrypt_name(sdp_encrypt_type_e encrypt_type);
const char *sdp_get_payload_name(sdp_payload_e payload);
const char *sdp_get_t38_ratemgmt_name(sdp_t38_ratemgmt_e rate);
const char *sdp_get_t38_udpec_name(sdp_t38_udpec_e udpec);
const char *sdp_get_qos_strength_name(sdp_qos_strength_e strength);
const char *sdp_get_qos_direction_name(sdp_qos_dir_e direction);
const char *sdp_get_qos_status_type_name(sdp_qos_status_types_e status_type);
const char *sdp_get_curr_type_name(sdp_curr_type_e curr_type);
const char *sdp_get_des_type_name(sdp_des_type_e des_type);
const char *sdp_get_conf_type_name(sdp_conf_type_e conf_type);
const char *sdp_get_silencesupp_pref_name(sdp_silencesupp_pref_e pref);
const char *sdp_get_silencesupp_siduse_name(sdp_silencesupp_siduse_e siduse);
const char *sdp_get_mediadir_role_name(sdp_mediadir_role_e role);
const char *sdp_get_bw_modifier_name(sdp_bw_modifier_e bw_modifier);
const char *sdp_get_group_attr_name(sdp_group_attr_e group_attr);
const char *sdp_get_src_filter_mode_name(sdp_src_filter_mode_e type);
const char *sdp_get_rtcp_unicast_mode_name(sdp_rtcp_unicast_mode_e type);

void sdp_log_errmsg(int errmsg, const char *str);
// Takes a length because message text may lack a terminator. It promises no masking of keys,
// unlike the two functions below.
void sdp_dump_buffer(const char *text, size_t length);
// Masks every SDES key (a=crypto / a=X-crypto "inline:" keys) and every k= key in place.
char *sdp_debug_msg_filter(char *buffer, size_t length);
// Writes the text to the debug log with every SDES and k= key replaced by "*"; the text itself
// is not changed.
void sdp_crypto_debug(const char *buffer, size_t length);

// ---------------------------------------------------------------------------------------------
// Base64, RFC 4648 alphabet with "=" padding and a line feed after every 76 characters
// (sdp_base64.cpp)
// ---------------------------------------------------------------------------------------------
int base64_est_encode_size_bytes(int raw_size);
// An estimate for sizing the buffer, not the decoded length; padding and line feeds make the real
// result smaller. Take the exact length from what base64_decode reports.
int base64_est_decode_size_bytes(int base64_size);
// The line feeds count towards the output: 60 raw bytes become 80 characters plus one line feed
// after the 76th, 81 in total. An SDES key and salt of 30 bytes give 40 characters and stay on one
// line. The output is a counted byte buffer, so do not rely on a terminator.
base64_result_t base64_encode(const unsigned char *src, int src_bytes, unsigned char *dest, int *dest_bytes);
// For an SDES key, 40 characters decode to 30 bytes, 16 of key followed by 14 of salt. Check the
// resulting length before splitting it, since valid Base64 can still be too short.
base64_result_t base64_decode(const unsigned char *src, int src_bytes, unsigned char *dest, int *dest_bytes);
// An ordinary function despite its upper-case name.
const char *BASE64_RESULT_TO_STRING(base64_result_t result);

// ---------------------------------------------------------------------------------------------
// Text parser and builder (sdp_main_parse.cpp). The text need not be terminated: every line
// must end with a line feed inside `len`.
// ---------------------------------------------------------------------------------------------
sdp_result_code_e sdp_parse(sdp_description_t *sdp_p, const char **bufp, uint16_t len);
// Writes the description into the buffer (terminated). SDP_POTENTIAL_SDP_OVERFLOW means the
// text did not fit: the buffer then holds an incomplete text that must not be sent.
sdp_result_code_e sdp_build(sdp_description_t *sdp_p, char **bufp, uint16_t len);

// ---------------------------------------------------------------------------------------------
// Session and media-line access (sdp_access.cpp)
// ---------------------------------------------------------------------------------------------
sdp_result_code_e sdp_set_version(sdp_description_t *sdp_p, uint16_t version);
uint16_t sdp_get_version(sdp_description_t *sdp_p);
bool sdp_version_valid(sdp_description_t *sdp_p);
sdp_result_code_e sdp_set_owner_username(sdp_description_t *sdp_p, const char *username);
const char *sdp_get_owner_username(sdp_description_t *sdp_p);
sdp_result_code_e sdp_set_owner_sessionid(sdp_description_t *sdp_p, const char *sessid);
const char *sdp_get_owner_sessionid(sdp_description_t *sdp_p);
sdp_result_code_e sdp_set_owner_version(sdp_description_t *sdp_p, const char *version);
const char *sdp_get_owner_version(sdp_description_t *sdp_p);
sdp_result_code_e sdp_set_owner_network_type(sdp_description_t *sdp_p, sdp_nettype_e network_type);
sdp_nettype_e sdp_get_owner_network_type(sdp_description_t *sdp_p);
sdp_result_code_e sdp_set_owner_address_type(sdp_description_t *sdp_p, sdp_addrtype_e address_type);
sdp_addrtype_e sdp_get_owner_address_type(sdp_description_t *sdp_p);
sdp_result_code_e sdp_set_owner_address(sdp_description_t *sdp_p, const char *address);
const char *sdp_get_owner_address(sdp_description_t *sdp_p);
bool sdp_owner_valid(sdp_description_t *sdp_p);
sdp_result_code_e sdp_set_session_name(sdp_description_t *sdp_p, const char *sessname);
const char *sdp_get_session_name(sdp_description_t *sdp_p);
bool sdp_session_name_valid(sdp_description_t *sdp_p);
sdp_result_code_e sdp_set_time_start(sdp_description_t *sdp_p, const char *start_time);
const char *sdp_get_time_start(sdp_description_t *sdp_p);
sdp_result_code_e sdp_set_time_stop(sdp_description_t *sdp_p, const char *stop_time);
const char *sdp_get_time_stop(sdp_description_t *sdp_p);
bool sdp_timespec_valid(sdp_description_t *sdp_p);

// The level picks the target: SDP_SESSION_LEVEL means the description's default_conn, a media
// level the conn of that m= line. Network type, address type and address are set by three calls,
// so the line is incomplete until the last one.
sdp_result_code_e sdp_set_conn_nettype(sdp_description_t *sdp_p, uint16_t level, sdp_nettype_e nettype);
sdp_nettype_e sdp_get_conn_nettype(sdp_description_t *sdp_p, uint16_t level);
sdp_result_code_e sdp_set_conn_addrtype(sdp_description_t *sdp_p, uint16_t level, sdp_addrtype_e addrtype);
sdp_addrtype_e sdp_get_conn_addrtype(sdp_description_t *sdp_p, uint16_t level);
sdp_result_code_e sdp_set_conn_address(sdp_description_t *sdp_p, uint16_t level, const char *address);
const char *sdp_get_conn_address(sdp_description_t *sdp_p, uint16_t level);
bool sdp_is_mcast_addr(sdp_description_t *sdp_p, uint16_t level);
// Returns int32_t although the field is a uint16_t, which leaves room for a negative marker beside
// 0 to 65535. Check the sign before narrowing the result.
int32_t sdp_get_mcast_ttl(sdp_description_t *sdp_p, uint16_t level);
int32_t sdp_get_mcast_num_of_addresses(sdp_description_t *sdp_p, uint16_t level);
sdp_result_code_e sdp_set_mcast_addr_fields(sdp_description_t *sdp_p, uint16_t level, uint16_t ttl, uint16_t num_addr);
bool sdp_connection_valid(sdp_description_t *sdp_p, uint16_t level);
sdp_result_code_e sdp_set_encryption_method(sdp_description_t *sdp_p, uint16_t level, sdp_encrypt_type_e type);
sdp_encrypt_type_e sdp_get_encryption_method(sdp_description_t *sdp_p, uint16_t level);
sdp_result_code_e sdp_set_encryption_key(sdp_description_t *sdp_p, uint16_t level, const char *key);
const char *sdp_get_encryption_key(sdp_description_t *sdp_p, uint16_t level);
bool sdp_encryption_valid(sdp_description_t *sdp_p, uint16_t level);

uint16_t sdp_get_num_media_lines(sdp_description_t *sdp_p);
// Gives direct access to the record, so changes made through the pointer bypass the setters. The
// pointer is good until that media line or the description is deleted.
sdp_mca_t *sdp_find_media_level(sdp_description_t *sdp_p, uint16_t level);
sdp_result_code_e sdp_set_media_type(sdp_description_t *sdp_p, uint16_t level, sdp_media_e media);
sdp_media_e sdp_get_media_type(sdp_description_t *sdp_p, uint16_t level);
sdp_result_code_e sdp_set_media_transport(sdp_description_t *sdp_p, uint16_t level, sdp_transport_e transport);
sdp_transport_e sdp_get_media_transport(sdp_description_t *sdp_p, uint16_t level);
// Transport word of a media line whose transport is unsupported ("" when none was kept).
const char *sdp_get_media_transport_name(sdp_description_t *sdp_p, uint16_t level);
// Media word of a media line whose media type is unsupported ("" when none was kept).
const char *sdp_get_media_type_name(sdp_description_t *sdp_p, uint16_t level);
// The format and the numbers are set by separate calls. Choose the format that matches the numbers
// being set, otherwise the m= line and its fields disagree.
sdp_result_code_e sdp_set_media_port_format(sdp_description_t *sdp_p, uint16_t level, sdp_port_format_e port_format);
sdp_port_format_e sdp_get_media_port_format(sdp_description_t *sdp_p, uint16_t level);
sdp_result_code_e sdp_set_media_portnum(sdp_description_t *sdp_p, uint16_t level, int32_t portnum);
int32_t sdp_get_media_portnum(sdp_description_t *sdp_p, uint16_t level);
sdp_result_code_e sdp_set_media_portcount(sdp_description_t *sdp_p, uint16_t level, int32_t num_ports);
int32_t sdp_get_media_portcount(sdp_description_t *sdp_p, uint16_t level);
sdp_result_code_e sdp_set_media_vpi(sdp_description_t *sdp_p, uint16_t level, int32_t vpi);
int32_t sdp_get_media_vpi(sdp_description_t *sdp_p, uint16_t level);
sdp_result_code_e sdp_set_media_vci(sdp_description_t *sdp_p, uint16_t level, uint32_t vci);
uint32_t sdp_get_media_vci(sdp_description_t *sdp_p, uint16_t level);
sdp_result_code_e sdp_set_media_vcci(sdp_description_t *sdp_p, uint16_t level, int32_t vcci);
int32_t sdp_get_media_vcci(sdp_description_t *sdp_p, uint16_t level);
sdp_result_code_e sdp_set_media_cid(sdp_description_t *sdp_p, uint16_t level, int32_t cid);
int32_t sdp_get_media_cid(sdp_description_t *sdp_p, uint16_t level);
uint16_t sdp_get_media_num_payload_types(sdp_description_t *sdp_p, uint16_t level);
// The result can be interpreted only together with the indicator written through the last
// argument: 0 may be RTP payload 0 or SDP_PAYLOAD_T38.
int32_t sdp_get_media_payload_type(sdp_description_t *sdp_p, uint16_t level, uint16_t payload_num, sdp_payload_ind_e *indicator);
sdp_result_code_e sdp_add_media_payload_type(sdp_description_t *sdp_p, uint16_t level, uint16_t payload_type, sdp_payload_ind_e indicator);
uint16_t sdp_get_media_num_profiles(sdp_description_t *sdp_p, uint16_t level);
sdp_transport_e sdp_get_media_profile(sdp_description_t *sdp_p, uint16_t level, uint16_t profile_num);
uint16_t sdp_get_media_profile_num_payload_types(sdp_description_t *sdp_p, uint16_t level, uint16_t profile_num);
uint32_t sdp_get_media_profile_payload_type(sdp_description_t *sdp_p, uint16_t level, uint16_t profile_num, uint16_t payload_num, sdp_payload_ind_e *indicator);
sdp_result_code_e sdp_add_media_profile(sdp_description_t *sdp_p, uint16_t level, sdp_transport_e profile);
sdp_result_code_e sdp_add_media_profile_payload_type(sdp_description_t *sdp_p, uint16_t level, uint16_t prof_num, uint16_t payload_type, sdp_payload_ind_e indicator);
bool sdp_media_line_valid(sdp_description_t *sdp_p, uint16_t level);
sdp_result_code_e sdp_set_mid_value(sdp_description_t *sdp_p, uint16_t level, uint32_t mid);
uint32_t sdp_get_mid_value(sdp_description_t *sdp_p, uint16_t level);
// Records at and after the insertion point move up by one level, so levels remembered from before
// the call must be adjusted.
sdp_result_code_e sdp_insert_media_line(sdp_description_t *sdp_p, uint16_t level);

int32_t sdp_get_num_bw_lines(sdp_description_t *sdp_p, uint16_t level);
sdp_bw_data_t *sdp_find_bw_line(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num);
int32_t sdp_get_bw_value(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num);
sdp_bw_modifier_e sdp_get_bw_modifier(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num);
bool sdp_bw_line_exists(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num);
bool sdp_bandwidth_valid(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num);
// Adds the line and reports its instance number through inst_num. Pass that number on to
// sdp_set_bw, which stores the value.
sdp_result_code_e sdp_add_new_bw_line(sdp_description_t *sdp_p, uint16_t level, sdp_bw_modifier_e bw_modifier, uint16_t *inst_num);
sdp_result_code_e sdp_set_bw(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num, sdp_bw_modifier_e bw_modifier, int32_t bw_val);
// Removing a line shortens the list, so when deleting several, go from the last instance to the
// first.
sdp_result_code_e sdp_delete_bw_line(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num);
sdp_result_code_e sdp_copy_all_bw_lines(sdp_description_t *src_sdp_p, sdp_description_t *dst_sdp_p, uint16_t src_level, uint16_t dst_level);

// Media-level removal and payload-type mapping (sdp_media_map.cpp)
sdp_result_code_e sdp_delete_media_line(sdp_description_t *sdp_p, uint16_t level);
int32_t sdp_get_map_media_payload_type(sdp_description_t *sdp_p, uint16_t level, uint16_t payload_num, sdp_payload_ind_e *indicator);

// ---------------------------------------------------------------------------------------------
// Attribute store (sdp_attr_store.cpp) and simple attributes (sdp_attr_simple.cpp)
// ---------------------------------------------------------------------------------------------
sdp_result_code_e sdp_add_new_attr(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type, uint16_t *inst_num);
sdp_attr_t *sdp_find_attr(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type, uint16_t inst_num);
// The kind comes before the level here, unlike in sdp_find_attr. The compiler rejects a swap,
// because an integer level does not convert to sdp_attr_e by itself.
bool sdp_attr_valid(sdp_description_t *sdp_p, sdp_attr_e attr_type, uint16_t level, uint8_t cap_num, uint16_t inst_num);
sdp_result_code_e sdp_find_attr_list(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, sdp_attr_t **attr_p, const char *fname);
sdp_result_code_e sdp_get_total_attrs(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t *num_attrs);
sdp_result_code_e sdp_attr_num_instances(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type, uint16_t *num_attr_inst);
// Turns a position in the mixed list into a kind and an instance, which the other accessors need.
// To walk a list, take the count from sdp_get_total_attrs and call this for each position. In
// rtpmap, fmtp, rtpmap the last position yields rtpmap, instance 2.
sdp_result_code_e sdp_get_attr_type(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t attr_num, sdp_attr_e *p_type, uint16_t *p_inst_num);
// Later instances of the same kind move down by one. A loop that deletes instances 1, 2, 3 in
// rising order would skip records; delete from the highest down.
sdp_result_code_e sdp_delete_attr(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type, uint16_t inst_num);
sdp_result_code_e sdp_delete_all_attrs(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num);
// Direction is spread over four attribute kinds: inactive, sendonly, recvonly and sendrecv. Clear
// them before adding a new one, so that a level does not carry two contradicting directions.
sdp_result_code_e sdp_delete_all_media_direction_attrs(sdp_description_t *sdp_p, uint16_t level);
// Gets just the record and not its list, so unlink it first, or the previous node is left pointing
// at freed memory.
void sdp_free_attr(sdp_attr_t *attr_p);
sdp_result_code_e sdp_copy_attr(sdp_description_t *src_sdp_p, sdp_description_t *dst_sdp_p, uint16_t src_level, uint16_t dst_level, uint8_t src_cap_num, uint8_t dst_cap_num, sdp_attr_e src_attr_type, uint16_t src_inst_num);
void sdp_copy_attr_fields(const sdp_attr_t *src_attr_p, sdp_attr_t *dst_attr_p);
sdp_result_code_e sdp_copy_all_attrs(sdp_description_t *src_sdp_p, sdp_description_t *dst_sdp_p, uint16_t src_level, uint16_t dst_level);
// True when both records have the same kind and equal values, compared field by field; owned
// memory (capability records, crypto session parameters) compares by identity.
bool sdp_attr_values_equal(const sdp_attr_t *a, const sdp_attr_t *b);
// An instance number from one description need not fit another, so the counterpart has to be found
// by its value. Owned memory compares by identity, so equal capabilities or session parameters in
// two descriptions do not match.
sdp_result_code_e sdp_find_this_attr_inst_in_other_sdp_buf(sdp_description_t *sdp_p, sdp_description_t *other_sdp_p, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type, uint16_t inst_num);
sdp_result_code_e sdp_delete_this_attr_inst_in_other_sdp_buf(sdp_description_t *sdp_p, sdp_description_t *other_sdp_p, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type, uint16_t inst_num);
sdp_attr_t *sdp_find_capability(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num);
sdp_direction_e sdp_get_media_direction(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num);
bool sdp_media_dynamic_payload_valid(sdp_description_t *sdp_p, uint16_t payload_type, uint16_t m_line);

// The simple accessors serve kinds whose value is one string, number or flag. They use one union
// member each, so the kind has to be one that stores that sort of value. Strings have room for 80
// characters.
sdp_result_code_e sdp_attr_set_simple_string(sdp_description_t *sdp_p, sdp_attr_e attr_type, uint16_t level, uint8_t cap_num, uint16_t inst_num, const char *string_parm);
const char *sdp_attr_get_simple_string(sdp_description_t *sdp_p, sdp_attr_e attr_type, uint16_t level, uint8_t cap_num, uint16_t inst_num);
sdp_result_code_e sdp_attr_set_simple_u32(sdp_description_t *sdp_p, sdp_attr_e attr_type, uint16_t level, uint8_t cap_num, uint16_t inst_num, uint32_t num_parm);
uint32_t sdp_attr_get_simple_u32(sdp_description_t *sdp_p, sdp_attr_e attr_type, uint16_t level, uint8_t cap_num, uint16_t inst_num);
sdp_result_code_e sdp_attr_set_simple_boolean(sdp_description_t *sdp_p, sdp_attr_e attr_type, uint16_t level, uint8_t cap_num, uint16_t inst_num, bool bool_parm);
// A bool leaves no room for "not found", so false may also mean that the attribute is missing. Ask
// sdp_attr_valid first where the difference matters.
bool sdp_attr_get_simple_boolean(sdp_description_t *sdp_p, sdp_attr_e attr_type, uint16_t level, uint8_t cap_num, uint16_t inst_num);

#include "sipstack/sdp/sdp_attr_access.h"

#endif
