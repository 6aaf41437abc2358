#pragma once
// CC messages: the call-control messages that the SIP, GSM, CCApp and MiscApp tasks exchange.
//
// A message is one zero-filled buffer of the portability layer, filled by one of the cc_int_
// builders and queued to its destination (GSM: command 172, SIP: command 84). From then on the
// receiver owns it: it frees what the message owns (cc_free_msg_data), then the buffer.
// Body parts and caller-identity strings in a message belong to the message.
//
// Builders return 0 when the message was queued, non-zero otherwise (the message is then
// already freed). Any task may call them; the call-id counter is atomic and the held
// preemption slot is guarded by a mutex.

#include <cstdint>
#include <string>

#include "sipstack/common/strlib.h"
#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/src-common/ccinit.h"

/// Queue commands that carry CC messages.
#define GSM_CC_MSG 172
#define SIP_CC_MSG_COMMAND 84
#define FAIL_FALLBACK_RSP 112
/// Largest message buffer cc_get_msg_buf hands out.
#define CC_MAX_MSG_BUF 4096
#define CC_MAX_DIALSTRING_LEN 512
#define CC_GCID_LEN 129
#define CC_RTP_STATS_LEN 256
#define CC_MAX_PARK_NUMBER_LEN 128

typedef enum {
  CC_MSG_SETUP = 0,
  CC_MSG_SETUP_ACK,
  CC_MSG_PROCEEDING,
  CC_MSG_ALERTING,
  CC_MSG_CONNECTED,
  CC_MSG_CONNECTED_ACK,
  CC_MSG_RELEASE,
  CC_MSG_RELEASE_COMPLETE,
  CC_MSG_FEATURE,
  CC_MSG_FEATURE_ACK,
  CC_MSG_OFFHOOK,
  CC_MSG_ONHOOK,
  CC_MSG_LINE,
  CC_MSG_DIGIT_BEGIN,
  CC_MSG_DIGIT_END,
  CC_MSG_DIALSTRING,
  CC_MSG_MWI,
  CC_MSG_AUDIT,
  CC_MSG_AUDIT_ACK,
  CC_MSG_OPTIONS,
  CC_MSG_OPTIONS_ACK,
  CC_MSG_SUBSCRIBE,
  CC_MSG_NOTIFY,
  CC_MSG_FAILOVER_FALLBACK,
  CC_MSG_INFO,
  CC_MSG_MAX
} cc_msgs_t;

typedef enum {
  CC_CAUSE_OK = 0,
  CC_CAUSE_ERROR = 1,
  CC_CAUSE_UNASSIGNED_NUM = 2,
  CC_CAUSE_NO_RESOURCE = 3,
  CC_CAUSE_NO_ROUTE = 4,
  CC_CAUSE_NORMAL = 5,
  CC_CAUSE_BUSY = 6,
  CC_CAUSE_NO_USER_RESP = 7,
  CC_CAUSE_NO_USER_ANS = 8,
  CC_CAUSE_REJECT = 9,
  CC_CAUSE_INVALID_NUMBER = 10,
  CC_CAUSE_FACILITY_REJECTED = 11,
  CC_CAUSE_CALL_ID_IN_USE = 12,
  CC_CAUSE_XFER_LOCAL = 13,
  CC_CAUSE_XFER_REMOTE = 14,
  CC_CAUSE_XFER_BY_REMOTE = 15,
  CC_CAUSE_XFER_CNF = 16,
  CC_CAUSE_CONGESTION = 17,
  CC_CAUSE_DND = 18,
  CC_CAUSE_ANONYMOUS = 19,
  CC_CAUSE_REDIRECT = 20,
  CC_CAUSE_PAYLOAD_MISMATCH = 21,
  CC_CAUSE_CONF = 22,
  CC_CAUSE_REPLACE = 23,
  CC_CAUSE_NO_REPLACE_CALL = 24,
  CC_CAUSE_NO_RESUME = 25,
  CC_CAUSE_NO_MEDIA = 26,
  CC_CAUSE_REQUEST_PENDING = 27,
  CC_CAUSE_INVALID_PARTICIPANT = 28,
  CC_CAUSE_NO_CONF_BRIDGE = 29,
  CC_CAUSE_MAX_PARTICIPANT = 30,
  CC_CAUSE_KEY_NOT_ACTIVE = 31,
  CC_CAUSE_TEMP_NOT_AVAILABLE = 32,
  CC_CAUSE_REMOTE_SERVER_ERROR = 33,
  CC_CAUSE_BARGE = 34,
  CC_CAUSE_CBARGE = 35,
  CC_CAUSE_NOT_FOUND = 36,
  CC_CAUSE_RCC_SUCCESS = 37,
  CC_CAUSE_RCC_FAILED = 38,
  CC_CAUSE_SECURITY_FAILURE = 39,
  CC_CAUSE_MONITOR = 40,
  CC_CAUSE_RELAY = 41,
  CC_CAUSE_UI_STATE_BUSY = 42,
  CC_SIP_CAUSE_ANSWERED_ELSEWHERE = 43,
  CC_CAUSE_RETRIEVED = 44,
  CC_CAUSE_FORWARDED = 45,
  CC_CAUSE_ABANDONED = 46,
  CC_CAUSE_XFER_LOCAL_WITH_DIALSTRING = 47,
  CC_CAUSE_BW_OK = 48,
  CC_CAUSE_ONHOOK_FEAT_COMP = 49,
  CC_CAUSE_RESP_TIMEOUT = 50,
  CC_CAUSE_SERV_ERR_UNAVAIL = 51,
  CC_CAUSE_REMOTE_DISCONN_REQ_PLAYTONE = 52,
  CC_CAUSE_CMC_REQUEST = 53,
  CC_CAUSE_FAC_REQUEST = 54,
  CC_CAUSE_CALL_PREMPTED_BY_UA = 55,
  CC_CAUSE_CALL_PREMPTED_BY_NETWORK = 56,
  CC_CAUSE_MAX = 57
} cc_causes_t;

typedef enum {
  CC_FEATURE_NONE = 0,
  CC_FEATURE_HOLD = 1,
  CC_FEATURE_RESUME = 2,
  CC_FEATURE_OFFHOOK = 3,
  CC_FEATURE_NEW_CALL = 4,
  CC_FEATURE_REDIAL = 5,
  CC_FEATURE_ONHOOK = 6,
  CC_FEATURE_KEYPRESS = 7,
  CC_FEATURE_DIAL = 8,
  CC_FEATURE_XFER = 9,
  CC_FEATURE_CFWD_ALL = 10,
  CC_FEATURE_END_CALL = 11,
  CC_FEATURE_ANSWER = 12,
  CC_FEATURE_INFO = 13,
  CC_FEATURE_CONF = 14,
  CC_FEATURE_PRIVACY = 15,
  CC_FEATURE_CALL_PARK = 16,
  CC_FEATURE_JOIN = 17,
  CC_FEATURE_MEETME = 18,
  CC_FEATURE_CALL_PICKUP = 19,
  CC_FEATURE_LST_CALL_PICKUP = 20,
  CC_FEATURE_GRP_CALL_PICKUP = 21,
  CC_FEATURE_RMLIST = 22,
  CC_FEATURE_CALLBACK = 23,
  CC_FEATURE_BARGE = 24,
  CC_FEATURE_CBARGE = 25,
  CC_FEATURE_MCID = 26,
  CC_FEATURE_DIR_XFER = 27,
  CC_FEATURE_SELECT = 28,
  CC_FEATURE_CONFLIST = 29,
  CC_FEATURE_IMM_DIVERT = 30,
  CC_FEATURE_WAMB = 31,
  CC_FEATURE_INTERCOM = 32,
  CC_FEATURE_HLOG = 33,
  CC_FEATURE_MOBILITY = 34,
  CC_FEATURE_SETWATCH = 35,
  CC_FEATURE_TRANS_MANAGE = 36,
  CC_FEATURE_DIV_ALL = 37,
  CC_FEATURE_TRANS_ASSIST = 38,
  CC_FEATURE_INTERCEPT = 39,
  CC_FEATURE_TANSTOVMAIL = 40,
  CC_FEATURE_SPEEDDIAL = 41,
  CC_FEATURE_ABBRDIAL = 42,
  CC_FEATURE_MESSAGES = 43,
  CC_FEATURE_SWAP = 44,
  CC_FEATURE_SDBLF = 45,
  CC_FEATURE_DPARKBLF = 46,
  CC_FEATURE_BLIND_XFER_WITH_DIALSTRING = 47,
  CC_FEATURE_BSPACE = 48,
  CC_FEATURE_CANCEL = 49,
  CC_FEATURE_DIALSTR = 50,
  CC_FEATURE_OFFHOOK_ABBRDIAL = 51,
  CC_FEATURE_UPD_SESSION_MEDIA_CAP = 52,
  CC_FEATURE_RECORD = 53,
  CC_FEATURE_STOP_RECORD = 54,
  CC_FEATURE_RM_CONF_PARTICIPANT = 55,
  CC_FEATURE_MLPP_CALL = 56,
  CC_FEATURE_MLPP_DIAL1 = 57,
  CC_FEATURE_MLPP_DIAL2 = 58,
  CC_FEATURE_MLPP_DIAL3 = 59,
  CC_FEATURE_MLPP_DIAL4 = 60,
  CC_FEATURE_MLPP_DIAL5 = 61,
  CC_FEATURE_AUTH_INFO = 62,
  CC_FEATURE_SEND_GENERIC_SOFTKEY_EVENT = 63,
  CC_FEATURE_JNI_MAX = 64,
  CC_FEATURE_NEW_MEDIA = 65,
  CC_FEATURE_UPDATE = 66,
  CC_FEATURE_CALLINFO = 67,
  CC_FEATURE_BLIND_XFER = 68,
  CC_FEATURE_NON_BRIXA_CFWDALL = 69,
  CC_FEATURE_NOTIFY = 70,
  CC_FEATURE_SUBSCRIBE = 71,
  CC_FEATURE_B2BCONF = 72,
  CC_FEATURE_B2BJOIN = 73,
  CC_FEATURE_HOLD_REVERSION = 74,
  CC_FEATURE_GENERIC = 75,
  CC_FEATURE_APP_GENERIC = 76,
  CC_FEATURE_RESUME_SHR_LINE = 77,
  CC_FEATURE_TALKBACK = 78,
  CC_FEATURE_SAC = 79,
  CC_FEATURE_BLF_ALERT_TONE = 80,
  CC_FEATURE_REQPENDTMREXP = 81,
  CC_FEATURE_NUMBER = 82,
  CC_FEATURE_URL = 83,
  CC_FEATURE_REDIRECT = 84,
  CC_FEATURE_RINGBACKDELAYTMREXP = 85,
  CC_FEATURE_CALL_PRESERVATION = 86,
  CC_FEATURE_DND_SET_RINGER = 87,
  CC_FEATURE_UPD_MEDIA_CAP = 88,
  CC_FEATURE_PARKED = 89,
  CC_FEATURE_PARK_RETRIEVED = 90,
  CC_FEATURE_PARK_REMINDER = 91,
  CC_FEATURE_PARK_ABANDONED = 92,
  CC_FEATURE_PARK_FORWARDED = 93,
  CC_FEATURE_CAC_PASSED = 94,
  CC_FEATURE_CAC_FAILED = 95,
  CC_FEATURE_TOGGLE_TO_SILENT_MONITORING = 96,
  CC_FEATURE_TOGGLE_TO_WHISPER_COACHING = 97,
  CC_FEATURE_FAST_PIC_UPD = 98,
  CC_FEATURE_UNDEFINED = 99,
  CC_FEATURE_MAX = 100,
  CC_FEATURE_UNUSED_101 = 101,  // the last id of the 102-value space (no name)
} cc_features_t;

typedef struct {
  uint32_t msg_id;
  uint32_t src_id;
  uint16_t call_id;
  uint16_t line;
} cc_msg_hdr_t;

typedef struct {
  char network_domain[32];
  char precedence_domain[8];
  char precedence[4];  // first byte 0xFE: not yet determined
} cc_mlpp_info_t;

/// Caller identity. Built from an identity, no string is null; built without, all are.
typedef struct {
  string_t calling_name;
  string_t calling_number;
  string_t calling_uri;
  string_t alt_calling_number;
  uint8_t display_calling_number;
  string_t called_name;
  string_t called_number;
  string_t called_uri;
  uint8_t display_called_number;
  string_t orig_called_name;
  string_t orig_called_number;
  string_t orig_called_uri;
  string_t last_redirect_name;
  string_t last_redirect_number;
  string_t last_redirect_uri;
  string_t call_info_name;
  string_t call_info_number;
  string_t spare_string_1;
  string_t spare_string_2;
  string_t orig_called_rpid_name;
  string_t orig_called_rpid_number;
  string_t orig_called_rpid_privacy;
  uint32_t party_info;
  uint32_t called_number_type;
  uint16_t call_instance_id;
  cc_mlpp_info_t mlpp;
  uint32_t call_type;  // 1 incoming, 2 outgoing, 3 forwarded; 0 not known
  string_t referred_by;  // a call to a transfer target: the transferor's Referred-By; else empty
} cc_caller_id_t;

typedef struct {
  char rx_stats[CC_RTP_STATS_LEN];
  char tx_stats[CC_RTP_STATS_LEN];
} cc_rtp_stats_t;

/// Call information kept with a call (plain data, copied byte for byte).
typedef struct {
  uint32_t flags;  // presence bits (received "callinfo"), purpose, or the hold/resume reason
  uint32_t security;
  uint32_t policy;
  uint32_t orientation;
  uint32_t ui_state;
  char hunt_pilot_name[64];
  char hunt_pilot_user[64];
  uint16_t call_instance;
  uint8_t priority;
  uint32_t record_invoker;
  char global_call_id[CC_GCID_LEN];
  uint8_t dusting;
  uint8_t swap;
  uint8_t protect;
  uint32_t monitor_mode;  // sent with purpose 8: 1 silent, 2 coaching
  uint32_t dialog_ref;    // set by the INVITE handler: the dialog to join or replace
  // 1 hold, 2 resume, 3 barge, 4 cbarge, 5 abbrdial, 7 callinfo (received), 8 global call info, 9 join,
  // 10 talkback, 11 callinfo silent, 12 callinfo coaching; 0 none
  uint32_t purpose;
} cc_call_info_t;

// Purposes of a call-info record.
enum {
  CC_CALLINFO_NONE = 0,
  CC_CALLINFO_HOLD = 1,
  CC_CALLINFO_RESUME = 2,
  CC_CALLINFO_BARGE = 3,
  CC_CALLINFO_CBARGE = 4,
  CC_CALLINFO_ABBRDIAL = 5,
  CC_CALLINFO_CALLINFO = 7,
  CC_CALLINFO_GLOBAL = 8,
  CC_CALLINFO_REPLACES = 6,  // sent: the call replaces (takes over) the shared-line call of dialog_ref
  CC_CALLINFO_JOIN = 9,  // received: the call joins the call of dialog_ref (its caller cannot REFER)
  CC_CALLINFO_TALKBACK = 10,
  CC_CALLINFO_SILENT = 11,
  CC_CALLINFO_COACHING = 12,
};

// Presence bits of a received "callinfo" record's flags.
enum {
  CC_CALLINFO_HAS_SECURITY = 0x01,
  CC_CALLINFO_HAS_ORIENTATION = 0x02,
  CC_CALLINFO_HAS_UI_STATE = 0x04,
  CC_CALLINFO_HAS_CALL_INSTANCE = 0x10,
  CC_CALLINFO_HAS_POLICY = 0x40,
};

typedef struct {
  char dialstring[CC_MAX_DIALSTRING_LEN];
  uint32_t cause;
  char referred_by[CC_MAX_DIALSTRING_LEN];
  uint16_t replace_call_id;
  uint16_t join_target_call_id;
  char global_call_id[CC_GCID_LEN];
  uint16_t prim_call_id;
  uint32_t hold_resume_reason;
  uint32_t redirect[4];  // the SETUP's redirect block for calls made for the far end
} cc_feature_data_newcall_t;

/// HOLD and UPDATE: the hold-form SDP, the hold information (purpose CC_CALLINFO_HOLD with the
/// hold reason in flags, and the swap and protect marks) and the call's RTP statistics.
typedef struct {
  cc_msg_body_info_t msg_body;
  cc_call_info_t call_info;
  cc_rtp_stats_t rtp_stats;
} cc_feature_data_hold_t;

/// RESUME and NEW_MEDIA: a leading cause (CC_CAUSE_CONF marks a conference resume), the offer,
/// the call information (purpose CC_CALLINFO_RESUME for a plain resume, CC_CALLINFO_TALKBACK,
/// CC_CALLINFO_SILENT or CC_CALLINFO_COACHING; none for a re-offer) and the RTP statistics.
typedef struct {
  uint32_t cause;
  cc_msg_body_info_t msg_body;
  cc_call_info_t call_info;
  cc_rtp_stats_t rtp_stats;
} cc_feature_data_resume_t;

typedef struct {
  uint32_t cause;
  char dialstring[CC_MAX_DIALSTRING_LEN];
  char referred_by[CC_MAX_DIALSTRING_LEN];
  uint32_t method;  // 1 BYE with Also, 2 REFER
  uint16_t target_call_id;
  char global_call_id[CC_GCID_LEN];
} cc_feature_data_xfer_t;

/// A shared-line dialog as the dialog manager reports it (NOTIFY of subscription kind 2): who is
/// on the call and in which state, for the line's call plane.
typedef struct {
  char remote_name[64];        // display name of the dialog's remote party
  char remote_number[64];      // user part of the dialog's remote target URI
  char remote_alt_number[64];  // user part of the remote identity URI
  uint32_t dialog_state;       // 1 trying ... 4 confirmed, 5 terminated; 0 when the dialog ended
  uint16_t call_instance_id;   // call instance on the line
  int32_t orientation;         // 1 the remote party called, 2 the remote party was called
  uint32_t initiator;          // 0: the remote party is the called party; else the calling party
  int32_t lock_state;          // 0 free, 1 selected, 2 locked by its owner
  uint32_t dialog_flags;       // CC_DIALOG_FLAG_* bits
  char gcid[CC_GCID_LEN];      // global call id
} cc_dialog_notify_t;

// Bits of a shared-line dialog's dialog_flags.
enum {
  CC_DIALOG_FLAG_LOCAL = 0x01,
  CC_DIALOG_FLAG_HELD = 0x02,          // the device does not render the media
  CC_DIALOG_FLAG_PRIVATE = 0x04,       // no remote identity
  CC_DIALOG_FLAG_SHOW_NUMBER = 0x08,
  CC_DIALOG_FLAG_REPORT_IN_DND = 0x10,  // shown even while do-not-disturb hides calls
  CC_DIALOG_FLAG_REPLACES = 0x20,
};

/// Kinds of a FEATURE NOTIFY (its subscription field).
enum { CC_SUBSCRIPTIONS_XFER = 1, CC_SUBSCRIPTIONS_DIALOG = 2, CC_SUBSCRIPTIONS_REMOTECC = 6 };

typedef struct {
  uint32_t subscription;
  uint32_t method;
  uint32_t failed;  // 0 success, 1 failure or end
  uint32_t response_code;
  uint16_t related_call_id;
  uint8_t final;
  uint32_t notified_feature;  // kind 6: the remote-call-control request's feature
  uint32_t lock_state;        // kind 6 SELECT: 1 locked (selected), 2 unlocked, 3 remote-locked
  cc_dialog_notify_t dialog;  // kind 2 (shared-line dialog) only
} cc_feature_data_notify_t;

/// B2BJOIN: the call whose dialog is joined to the call of the message (the consultative one),
/// and the call that asks for the join.
typedef struct {
  uint16_t join_target_call_id;
  uint16_t call_id;
} cc_feature_data_b2bjoin_t;

/// END_CALL: why the call ends.
typedef struct {
  uint32_t cause;
  uint8_t flag;
} cc_feature_data_endcall_t;

/// PARKED: the park slot's number.
typedef struct {
  char park_number[CC_MAX_PARK_NUMBER_LEN];
} cc_feature_data_parked_t;

/// HOLD_REVERSION and PARK_REMINDER: the reminder interval in seconds (negative: none).
typedef struct {
  int32_t interval;
} cc_feature_data_hold_reversion_t;

/// UPD_MEDIA_CAP and UPD_SESSION_MEDIA_CAP: which capability changed and why, its bandwidth,
/// and the video direction wanted for the session (cc_sdp_direction_t).
typedef struct {
  uint32_t cap_index;
  int32_t update_reason;  // 1 bandwidth, 2 capability
  uint32_t bandwidth;
  uint32_t video_pref;
} cc_feature_data_media_cap_t;

/// ABBRDIAL and OFFHOOK_ABBRDIAL: the speed-dial index, whether the user interface is to show
/// the dialling state, and digits already collected.
typedef struct {
  uint16_t index;
  uint8_t ui_state_flag;
  char dialstring[CC_MAX_DIALSTRING_LEN];
} cc_feature_data_abbrdial_t;

/// IMM_DIVERT and other features that carry one byte.
typedef struct {
  uint8_t flag;
} cc_feature_data_byte_t;

/// MLPP AUTH INFO: credentials the user gave for a precedence call. Both strings are owned by
/// the message (allocated with zpr_malloc; the password is wiped when freed); either may be null.
typedef struct {
  char* user;
  char* password;
} cc_feature_data_auth_info_t;

/// SELECT: select (1) or unselect (0) the call.
typedef struct {
  uint8_t select;
} cc_feature_data_select_t;

typedef struct {
  uint32_t cause;
  uint16_t call_id;
  uint16_t target_call_id;
} cc_feature_data_cnf_t;

/// REMOVE CONF PARTICIPANT: the participant's call leg, named by its SIP Call-ID, and the URI of
/// the conference's far end, which is asked to send that leg a BYE.
typedef struct {
  char participant_call_id[CC_MAX_DIALSTRING_LEN];
  char target_uri[CC_MAX_DIALSTRING_LEN];
} cc_feature_data_rm_participant_t;

/// What a call-information update tells call control: the server's Call-Info values and the
/// far party's identity (a CALLINFO FEATURE owns its copy of the identity's strings).
typedef struct {
  uint16_t feature_flag;  // CC_CALLINFO_FLAG_* bits
  uint32_t security;
  uint32_t policy;
  uint32_t orientation;
  uint32_t ui_state;
  cc_caller_id_t caller_id;  // its mlpp block carries the call's Resource-Priority
  uint32_t call_type;        // 1 incoming, 2 outgoing, 3 forwarded
  uint16_t call_instance;
  char global_call_id[CC_GCID_LEN];
  uint8_t update_received;  // the update came without SDP
  uint8_t contact_video;    // the far side's Contact offers video
  uint32_t redirect_kind;   // 3: the call was diverted
  uint32_t tag_number;      // the number after the last "-" of the far side's tag
} cc_feature_data_callinfo_t;

// Bits of a CALLINFO update's feature_flag.
enum {
  CC_CALLINFO_FLAG_SECURITY = 0x01,
  CC_CALLINFO_FLAG_ORIENTATION = 0x02,
  CC_CALLINFO_FLAG_UI_STATE = 0x04,
  CC_CALLINFO_FLAG_CALLER_ID = 0x08,
  CC_CALLINFO_FLAG_CALL_INSTANCE = 0x10,
  CC_CALLINFO_FLAG_NO_UI_UPDATE = 0x20,
  CC_CALLINFO_FLAG_POLICY = 0x40,
};

typedef union {
  cc_feature_data_newcall_t newcall;  // NEW_CALL; JOIN: join_target_call_id names the other call, cause why
  cc_feature_data_hold_t hold;      // HOLD, UPDATE
  cc_feature_data_resume_t resume;  // RESUME, NEW_MEDIA
  cc_feature_data_xfer_t xfer;      // XFER, BLIND_XFER
  cc_feature_data_notify_t notify;  // NOTIFY
  cc_feature_data_cnf_t cnf;        // CONF, CANCEL
  cc_feature_data_callinfo_t callinfo;  // CALLINFO
  cc_feature_data_b2bjoin_t b2bjoin;    // B2BJOIN
  cc_feature_data_select_t select;      // SELECT
  cc_feature_data_auth_info_t auth_info;  // MLPP AUTH INFO
  cc_feature_data_rm_participant_t rm_participant;  // REMOVE CONF PARTICIPANT
  cc_feature_data_endcall_t endcall;                // END_CALL
  cc_feature_data_parked_t parked;                  // PARKED
  cc_feature_data_hold_reversion_t hold_reversion;  // HOLD_REVERSION, PARK_REMINDER
  cc_feature_data_media_cap_t media_cap;            // UPD_MEDIA_CAP, UPD_SESSION_MEDIA_CAP
  cc_feature_data_abbrdial_t abbrdial;              // ABBRDIAL, OFFHOOK_ABBRDIAL
  cc_feature_data_byte_t byte;                      // IMM_DIVERT
} cc_feature_data_t;

typedef struct {
  cc_msg_hdr_t h;
  uint32_t alert_info;
  uint32_t alerting_ring;
  uint32_t alerting_tone;
  cc_caller_id_t caller_id;
  uint32_t redirect[4];  // passed through; the last word is the transfer kind (4: INVITE with Replaces)
  cc_call_info_t call_info;
  uint8_t replaces;
  string_t recv_info_list;
  cc_msg_body_info_t msg_body;
} cc_setup_t;

typedef struct {
  cc_msg_hdr_t h;
  cc_caller_id_t caller_id;
  cc_msg_body_info_t msg_body;
} cc_setup_ack_t;

typedef struct {
  cc_msg_hdr_t h;
  cc_caller_id_t caller_id;
} cc_proceeding_t;

typedef struct {
  cc_msg_hdr_t h;
  cc_caller_id_t caller_id;
  cc_msg_body_info_t msg_body;
  uint8_t inband;
  uint32_t cause;
} cc_alerting_t;

typedef struct {
  cc_msg_hdr_t h;
  cc_caller_id_t caller_id;
  string_t recv_info_list;
  cc_msg_body_info_t msg_body;
} cc_connected_t;

typedef struct {
  cc_msg_hdr_t h;
  cc_caller_id_t caller_id;
  cc_msg_body_info_t msg_body;
} cc_connected_ack_t;

typedef struct {
  cc_msg_hdr_t h;
  uint32_t cause;
  char dialstring[CC_MAX_DIALSTRING_LEN];
  cc_rtp_stats_t rtp_stats;
} cc_release_t;

typedef struct {
  cc_msg_hdr_t h;
  uint32_t cause;
  cc_rtp_stats_t rtp_stats;
} cc_release_complete_t;

typedef struct {
  cc_msg_hdr_t h;
  uint32_t feature_id;
  cc_feature_data_t data;
  uint8_t data_valid;
} cc_feature_t;

typedef struct {
  cc_msg_hdr_t h;
  uint32_t feature_id;
  cc_feature_data_t data;
  uint8_t data_valid;
  uint32_t cause;
} cc_feature_ack_t;

typedef struct {
  cc_msg_hdr_t h;
  char global_call_id[CC_GCID_LEN];
  uint16_t prim_call_id;
  uint32_t hold_resume_reason;
  uint32_t monitor_mode;
  int32_t cfwdall_mode;
} cc_offhook_t;

typedef struct {
  cc_msg_hdr_t h;
  uint8_t softkey;
  uint16_t prim_call_id;
  uint32_t hold_resume_reason;
  uint32_t active_list;
} cc_onhook_t;

typedef struct {
  cc_msg_hdr_t h;
  uint8_t status;
  uint32_t type;
  uint32_t new_count;
  uint32_t old_count;
  uint32_t prio_new_count;
  uint32_t prio_old_count;
} cc_mwi_t;

typedef struct {
  cc_msg_hdr_t h;
  uint8_t apply_ringout;
} cc_audit_sdp_req_t;

typedef struct {
  cc_msg_hdr_t h;
  cc_msg_body_info_t msg_body;
} cc_audit_sdp_ack_t;

typedef struct {
  cc_msg_hdr_t h;
  void* pending_request;  // the SIP request waiting for the answer (owned by the message)
} cc_options_sdp_req_t;

typedef struct {
  cc_msg_hdr_t h;
  void* pending_request;
  cc_msg_body_info_t msg_body;
} cc_options_sdp_ack_t;

typedef struct {
  cc_msg_hdr_t h;
  string_t info_package;
  string_t content_type;
  string_t message_body;
} cc_info_t;

typedef struct {
  uint32_t msg_id;
  uint32_t src_id;
  uint32_t rsp_type;
  uint32_t rsp_id;
  uint8_t waited_for_reg;
} cc_failover_fallback_t;

/// Any message: read the header, then the record its msg_id names.
typedef struct {
  cc_msg_hdr_t h;
  uint32_t digit;
} cc_digit_begin_t;

// What a dial string names.
enum { CC_DIALED_TYPE_NONE = 0, CC_DIALED_TYPE_DN = 1, CC_DIALED_TYPE_SERVICE_DN = 2, CC_DIALED_TYPE_URI = 3 };

typedef struct {
  cc_msg_hdr_t h;
  char dialstring[CC_MAX_DIALSTRING_LEN];
  char global_call_id[CC_GCID_LEN];
  uint32_t monitor_mode;
  uint32_t dialstring_type;
} cc_dialstring_t;

typedef union {
  cc_msg_hdr_t h;
  cc_setup_t setup;
  cc_setup_ack_t setup_ack;
  cc_proceeding_t proceeding;
  cc_alerting_t alerting;
  cc_connected_t connected;
  cc_connected_ack_t connected_ack;
  cc_release_t release;
  cc_release_complete_t release_complete;
  cc_feature_t feature;
  cc_feature_ack_t feature_ack;
  cc_offhook_t offhook;
  cc_onhook_t onhook;
  cc_mwi_t mwi;
  cc_audit_sdp_req_t audit;
  cc_audit_sdp_ack_t audit_ack;
  cc_options_sdp_req_t options;
  cc_options_sdp_ack_t options_ack;
  cc_info_t info;
  cc_digit_begin_t digit_begin;
  cc_dialstring_t dialstring;
} cc_msg_t;

/// Frees what an OPTIONS message's pending request owns; set by the SIP layer, which owns
/// the message type (null: the request is not freed).
extern void (*cc_free_pending_request)(void* request);

// ---- builders ----
int cc_int_setup(int src, int dst, uint16_t call_id, uint16_t line, const cc_caller_id_t* caller_id,
                 uint32_t alert_info, uint32_t alerting_ring, uint32_t alerting_tone, const uint32_t* redirect,
                 const cc_call_info_t* call_info, boolean replaces, const char* recv_info_list,
                 cc_msg_body_info_t* msg_body, boolean hold_for_preemption);
int cc_int_setup_ack(int src, int dst, uint16_t call_id, uint16_t line, const cc_caller_id_t* caller_id,
                     cc_msg_body_info_t* msg_body);
int cc_int_proceeding(int src, int dst, uint16_t call_id, uint16_t line, const cc_caller_id_t* caller_id);
int cc_int_alerting(int src, int dst, uint16_t call_id, uint16_t line, const cc_caller_id_t* caller_id,
                    cc_msg_body_info_t* msg_body, boolean inband, uint32_t cause);
int cc_int_connected(int src, int dst, uint16_t call_id, uint16_t line, const cc_caller_id_t* caller_id,
                     const char* recv_info_list, cc_msg_body_info_t* msg_body);
int cc_int_connected_ack(int src, int dst, uint16_t call_id, uint16_t line, const cc_caller_id_t* caller_id,
                         cc_msg_body_info_t* msg_body);
int cc_int_release(int src, int dst, uint16_t call_id, uint16_t line, uint32_t cause, const char* dialstring,
                   const cc_rtp_stats_t* stats);
int cc_int_release_complete(int src, int dst, uint16_t call_id, uint16_t line, uint32_t cause,
                            const cc_rtp_stats_t* stats);
/// Feature data is copied; body parts of HOLD/UPDATE/RESUME/NEW_MEDIA data move into the message.
int cc_int_feature(int src, int dst, uint16_t call_id, uint16_t line, uint32_t feature_id, cc_feature_data_t* data);
int cc_int_feature_ack(int src, int dst, uint16_t call_id, uint16_t line, uint32_t feature_id,
                       cc_feature_data_t* data, uint32_t cause);
int cc_int_offhook(int src, int dst, uint16_t prim_call_id, uint32_t hold_resume_reason, uint16_t call_id,
                   uint16_t line, const char* global_call_id, uint32_t monitor_mode, int32_t cfwdall_mode);
int cc_int_onhook(int src, int dst, uint16_t prim_call_id, uint32_t hold_resume_reason, uint16_t call_id,
                  uint16_t line, boolean softkey, uint32_t active_list);
int cc_int_line(int src, int dst, uint16_t call_id, uint16_t line);
int cc_int_digit_begin(int src, int dst, uint16_t call_id, uint16_t line, int digit);
/// The dial string is required and must fit (at most 511 characters): a longer one is refused
/// rather than cut, so that a wrong number is never dialled. The global call id is cut to 128.
int cc_int_dialstring(int src, int dst, uint16_t call_id, uint16_t line, const char* dialstring,
                      const char* global_call_id, uint32_t monitor_mode, uint32_t dialstring_type);
int cc_int_mwi(int src, int dst, uint16_t call_id, uint16_t line, boolean status, uint32_t type, uint32_t new_count,
               uint32_t old_count, uint32_t prio_new_count, uint32_t prio_old_count);
int cc_int_audit_sdp_req(int src, int dst, uint16_t call_id, uint16_t line, boolean apply_ringout);
int cc_int_audit_sdp_ack(int src, int dst, uint16_t call_id, uint16_t line, cc_msg_body_info_t* msg_body);
int cc_int_options_sdp_req(int src, int dst, uint16_t call_id, uint16_t line, void* pending_request);
int cc_int_options_sdp_ack(int src, int dst, uint16_t call_id, uint16_t line, void* pending_request,
                           cc_msg_body_info_t* msg_body);
int cc_int_info(int src, int dst, uint16_t call_id, uint16_t line, const char* info_package, const char* content_type,
                const char* message_body);

// ---- operations ----
void* cc_get_msg_buf(int length);
/// Queues a built message: 0 queued, 1 failed (the message is then freed).
int cc_send_msg(cc_msg_t* msg, uint16_t length, int dst);
void cc_free_msg_data(cc_msg_t* msg);
/// Frees members and buffer.
void cc_free_msg(cc_msg_t* msg);
void cc_send_held_preempt_msg();
void cc_free_held_preempt_msg();
void cc_cp_caller(const cc_caller_id_t* src, cc_caller_id_t* dst);
void cc_mv_caller_id(cc_caller_id_t* dst, cc_caller_id_t* src);
void cc_free_caller_id(cc_caller_id_t* caller_id);
cc_msg_body_info_t* cc_initialize_msg_body_parts_info(cc_msg_body_info_t* list);
const char* cc_msg_name(int id);
/// Logs a hex dump of the first `length` bytes of a message (at debug level).
void cc_print_msg(const cc_msg_t* msg, size_t length);
/// The text `cc_print_msg` logs.
std::string cc_msg_dump_text(const cc_msg_t* msg, size_t length);
const char* cc_src_name(int id);
const char* cc_cause_name(int id);
void cc_init();
