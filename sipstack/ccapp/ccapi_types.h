#pragma once
// Types of the SIP stack's procedural API for its embedding program (the softphone service):
// handles, the snapshot references, and every enumeration the API, its getters and the
// listener callbacks carry. Numbering is fixed: the values cross into the host unchanged.
//
// Handles: a call handle has the line (button 1-36) in bits 16-27 and the call id in bits
// 0-15; a line handle is a button number; the device handle is always 0.

#include <cstdint>

#include "sipstack/gsm/cc_call_types.h"
#include "sipstack/common/zpr_types.h"

typedef uint32_t cc_call_handle_t;
typedef cc_call_handle_t ccapi_call_handle_t;
typedef uint16_t cc_lineid_t;
typedef int32_t cc_device_handle_t;
typedef uint16_t cc_callid_t;

#define CC_NO_CALL_ID 0
#define CC_DEVICE_ID 0
/// Lines and feature buttons of the device.
#define CCAPI_MAX_BUTTONS 36
/// The line id of a button that carries no line.
#define CCAPI_NO_LINE_ID 37

/// Line of a call handle (bits 16-27) and its call id (bits 0-15).
#define GET_LINE_ID(handle) (static_cast<cc_lineid_t>(((handle) >> 16) & 0xFFF))
#define GET_CALL_ID(handle) (static_cast<cc_callid_t>((handle) & 0xFFFF))

// The snapshots: reference-counted copies registered in the stack's snapshot table. Their
// layouts are the stack's; the host reads them only through the getters.
struct ccapi_call_snapshot_t;
struct ccapi_device_snapshot_t;
struct ccapi_line_snapshot_t;
struct ccapi_yoxa_snapshot_t;
/// A feature button: a live entry of the stack's button table (not counted).
struct ccapi_feature_snapshot_t;
/// A call server of the device record (not counted).
struct ccapi_call_server_t;
/// The call-log record inside a call snapshot (ccapi_call_log.h).
struct ccapp_call_log_rec_t;

typedef ccapi_call_snapshot_t* cc_callinfo_ref_t;
typedef ccapi_device_snapshot_t* cc_deviceinfo_ref_t;
typedef ccapi_line_snapshot_t* cc_lineinfo_ref_t;
typedef ccapi_yoxa_snapshot_t* cc_yoxainfo_ref_t;
typedef ccapi_feature_snapshot_t* cc_featureinfo_ref_t;
typedef ccapi_call_server_t* cc_callserver_ref_t;
typedef ccapp_call_log_rec_t* cc_calllog_ref_t;
/// A conference participant's id (its call leg's SIP Call-ID).
typedef const char* cc_participant_ref_t;

/// The call state the stack reports (20 has no name).
typedef enum {
  OFFHOOK = 0,
  ONHOOK = 1,
  RINGOUT = 2,
  RINGIN = 3,
  PROCEED = 4,
  CONNECTED = 5,
  HOLD = 6,
  REMHOLD = 7,
  RESUME = 8,
  BUSY = 9,
  REORDER = 10,
  CONFERENCE = 11,
  DIALING = 12,
  REMINUSE = 13,
  HOLDREVERT = 14,
  WHISPER = 15,
  PARKED = 16,
  PARKREVERT = 17,
  PARKRETRIEVED = 18,
  PRESERVATION = 19,
  WAITINGFORDIGITS = 21,
  SPOOF_RINGOUT = 22,
  REMCONNECTED = 23,
  MAX_CALL_STATES = 24
} cc_call_state_t;

/// Why the device is (out of) service.
typedef enum {
  CC_CAUSE_NONE = 0,
  CC_CAUSE_REGISTERING = 1,
  CC_CAUSE_WAITING_FOR_CONFIG_FILE = 2,
  CC_CAUSE_NOT_STARTED = 3,
  CC_CAUSE_NO_NETWORK = 4,
  CC_CAUSE_FAILOVER = 5,
  CC_CAUSE_FALLBACK = 6,
  CC_CAUSE_REG_ALL_FAILED = 7,
  CC_CAUSE_SHUTDOWN = 8,
  CC_CAUSE_LOGOUT_RESET = 9,
  CC_CAUSE_CANNOT_ESTABLISH_CONNECTION_WITH_ZPX = 10,
  CC_CAUSE_POSSIBLE_PROBLEM_WITH_DEVICE_CONFIG_ON_ZPX = 11,
  CC_CAUSE_REG_REJECT_REG_ELSEWHERE = 12,
  CC_CAUSE_REG_TERMINATED_OVERRIDDEN = 13
} cc_cause_t;


/// Status of a call server.
typedef enum {
  CC_BRIXA_STATUS_NONE = 0,
  CC_BRIXA_STATUS_STANDBY = 1,
  CC_BRIXA_STATUS_ACTIVE = 2,
} cc_brixa_status_t;

/// User actions of a call or an idle line: one flag per index in a capability set.
typedef enum {
  CCAPI_CALL_CAP_NEWCALL = 0,
  CCAPI_CALL_CAP_ANSWER = 1,
  CCAPI_CALL_CAP_IDIVERT = 2,
  CCAPI_CALL_CAP_ENDCALL = 3,
  CCAPI_CALL_CAP_HOLD = 4,
  CCAPI_CALL_CAP_RESUME = 5,
  CCAPI_CALL_CAP_CALLFWD = 6,
  CCAPI_CALL_CAP_DIAL = 7,
  CCAPI_CALL_CAP_BACKSPACE = 8,
  CCAPI_CALL_CAP_SENDDIGIT = 9,
  CCAPI_CALL_CAP_TRANSFER = 10,
  CCAPI_CALL_CAP_CONFERENCE = 11,
  CCAPI_CALL_CAP_SWAP = 12,
  CCAPI_CALL_CAP_MOBILITY = 13,
  CCAPI_CALL_CAP_PICKUP = 14,
  CCAPI_CALL_CAP_OPICKUP = 15,
  CCAPI_CALL_CAP_GPICKUP = 16,
  CCAPI_CALL_CAP_PARK = 17,
  CCAPI_CALL_CAP_BARGE = 18,
  CCAPI_CALL_CAP_REDIAL = 19,
  CCAPI_CALL_CAP_ABBRDIAL = 20,
  CCAPI_CALL_CAP_CALLBACK = 21,
  CCAPI_CALL_CAP_WAMB = 22,
  CCAPI_CALL_CAP_MCID = 23,
  CCAPI_CALL_CAP_JOIN = 24,
  CCAPI_CALL_CAP_RECORD = 25,
  CCAPI_CALL_CAP_CNFLIST = 26,
  CCAPI_CALL_CAP_MEETME = 27,
  CCAPI_CALL_CAP_MAX = 28
} ccapi_call_capability_e;

typedef enum {
  CCAPI_CALL_EV_CREATED = 0,
  CCAPI_CALL_EV_STATE = 1,
  CCAPI_CALL_EV_CALLINFO = 2,
  CCAPI_CALL_EV_ATTR = 3,
  CCAPI_CALL_EV_SECURITY = 4,
  CCAPI_CALL_EV_LOG_DISP = 5,
  CCAPI_CALL_EV_PLACED_CALLINFO = 6,
  CCAPI_CALL_EV_STATUS = 7,
  CCAPI_CALL_EV_SELECT = 8,
  CCAPI_CALL_EV_LAST_DIGIT_DELETED = 9,
  CCAPI_CALL_EV_PRIVACY = 10,
  CCAPI_CALL_EV_GCID = 11,
  CCAPI_CALL_EV_XFR_OR_CNF_CANCELLED = 12,
  CCAPI_CALL_EV_PRESERVATION = 13,
  CCAPI_CALL_EV_CAPABILITY = 14,
  CCAPI_CALL_EV_VIDEO_AVAIL = 15,
  CCAPI_CALL_EV_VIDEO_OFFERED = 16,
  CCAPI_CALL_EV_RECEIVED_INFO = 17,
  CCAPI_CALL_EV_RINGER_STATE = 18,
  CCAPI_CALL_EV_RECORD_STATE = 19,
  CCAPI_CALL_EV_CONF_PARTICIPANT_INFO = 20,
  CCAPI_CALL_EV_MEDIA_INTERFACE_UPDATE_BEGIN = 21,
  CCAPI_CALL_EV_MEDIA_INTERFACE_UPDATE_SUCCESSFUL = 22,
  CCAPI_CALL_EV_MEDIA_INTERFACE_UPDATE_FAIL = 23,
  CCAPI_CALL_EV_INTERDIGIT_TIMEOUT = 24,
  CCAPI_CALL_EV_MLPP_AUTH_CHALLENGE = 25,
  CCAPI_CALL_EV_FAC_CMC_REQ = 26,
} ccapi_call_event_e;

typedef enum {
  CCAPI_LINE_EV_CONFIG_CHANGED = 0,
  CCAPI_LINE_EV_REG_STATE = 1,
  CCAPI_LINE_EV_CAPSET_CHANGED = 2,
  CCAPI_LINE_EV_CFWDALL = 3,
  CCAPI_LINE_EV_RECORD = 4,
  CCAPI_LINE_EV_MWI = 5,
} ccapi_line_event_e;

typedef enum {
  CCAPI_DEVICE_EV_CONFIG_CHANGED = 0,
  CCAPI_DEVICE_EV_STATE = 1,
  CCAPI_DEVICE_EV_HLOG = 2,
  CCAPI_DEVICE_EV_PRIVACY = 3,
  CCAPI_DEVICE_EV_IDLE_SET = 4,
  CCAPI_DEVICE_EV_MWI_LAMP = 5,
  CCAPI_DEVICE_EV_NOTIFYPROMPT = 6,
  CCAPI_DEVICE_EV_BOCQ_IDLE_PROMPT = 7,
  CCAPI_DEVICE_EV_DND = 8,
  CCAPI_DEVICE_EV_SERVER_STATUS = 9,
  CCAPI_DEVICE_EV_YOXA_REQUEST = 10,
  CCAPI_DEVICE_EV_YOXA_EXEC_URI = 11,
  CCAPI_DEVICE_EV_BLF = 12,
  CCAPI_DEVICE_EV_CAMERA_ADMIN_CONFIG_CHANGED = 13,
  CCAPI_DEVICE_EV_VIDEO_CAP_ADMIN_CONFIG_CHANGED = 14,
  CCAPI_DEVICE_EV_FCP_CAPSET_CHANGED = 15,
} ccapi_device_event_e;


typedef enum {
  CC_SECURITY_NONE = 0,
  CC_SECURITY_UNKNOWN = 1,
  CC_SECURITY_AUTHENTICATED = 2,
  CC_SECURITY_NOT_AUTHENTICATED = 3,
  CC_SECURITY_ENCRYPTED = 4
} cc_call_security_t;

typedef enum { CC_POLICY_NONE = 0, CC_POLICY_UNKNOWN = 1, CC_POLICY_CHAPERONE = 2 } cc_call_policy_t;

typedef enum { CC_UI_PRIVACY_NONE = 0, CC_UI_PRIVACY_PARTIAL = 1, CC_UI_PRIVACY_FULL = 2 } cc_privacy_t;

/// Which kind of call-log entry a call makes.
typedef enum {
  CC_LOGD_MISSED = 0,
  CC_LOGD_RCVD = 1,
  CC_LOGD_SENT = 2,
  CC_LOGD_UNKNWN = 3,
  CC_LOGD_DELETE = 4
} cc_log_disposition_t;

/// Busy-lamp state of a feature button.
typedef enum {
  CC_SIP_BLF_UNKNOWN = 0,
  CC_SIP_BLF_IDLE = 1,
  CC_SIP_BLF_INUSE = 2,
  CC_SIP_BLF_EXPIRED = 3,
  CC_SIP_BLF_REJECTED = 4,
  CC_SIP_BLF_DND = 5,
  CC_SIP_BLF_ALERTING = 6
} cc_blf_state_t;

typedef enum { CC_BLF_FEATURE_MASK_NONE = 0, CC_BLF_FEATURE_MASK_PICKUP = 1 } cc_blf_feature_mask_t;

typedef enum { CC_FEATUREOPTIONMASK_NONE = 0, CC_FEATUREOPTIONMASK_BLF_PICKUP = 1 } cc_feature_option_mask_t;

/// The interface that carries media.
typedef enum { CC_MEDIA_OVER_WIRED_INTF = 1, CC_MEDIA_OVER_WIFI_INTF = 2 } cc_media_interface_type_t;

/// What a button is configured as (configuration key Feat).
typedef enum {
  CC_LINE_FEATURE_NONE = 0,
  CC_LINE_FEATURE_REDIAL = 1,
  CC_LINE_FEATURE_SPEEDDIAL = 2,
  CC_LINE_FEATURE_DN = 9,
  CC_LINE_FEATURE_PRIVACY = 19,
  CC_LINE_FEATURE_SPEEDDIALBLF = 21,
  CC_LINE_FEATURE_DIRECTEDCALLPARKBLF = 22,
  CC_LINE_FEATURE_ICOMM = 23,
  CC_LINE_FEATURE_CALLPARK = 126,
  CC_LINE_FEATURE_DND = 130,
  CC_LINE_FEATURE_HUNTGROUPLOGOUT = 139,
  CC_LINE_FEATURE_ALLCALLS = 140,
} cc_line_feature_t;

/// Why the device lost (or regained) its registration.
typedef enum {
  CC_UNREG_REASON_UNSPECIFIED = 0,
  CC_UNREG_REASON_TCP_TIMEOUT = 10,
  CC_UNREG_REASON_CM_RESET_TCP = 12,
  CC_UNREG_REASON_CM_ABORTED_TCP = 13,
  CC_UNREG_REASON_CM_CLOSED_TCP = 14,
  CC_UNREG_REASON_REG_TIMEOUT = 17,
  CC_UNREG_REASON_FALLBACK = 18,
  CC_UNREG_REASON_PHONE_KEYPAD = 20,
  CC_UNREG_REASON_RESET_RESET = 22,
  CC_UNREG_REASON_RESET_RESTART = 23,
  CC_UNREG_REASON_PHONE_REG_REJ = 24,
  CC_UNREG_REASON_PHONE_INITIALIZED = 25,
  CC_UNREG_REASON_INITIALIZED = 25,  // the same: the device has registered (again)
  CC_UNREG_REASON_VOICE_VLAN_CHANGED = 26,
  CC_UNREG_REASON_POWER_SAVE_PLUS = 27,
  CC_UNREG_REASON_VERSION_STAMP_MISMATCH = 100,
  CC_UNREG_REASON_VERSION_STAMP_MISMATCH_CONFIG = 101,
  CC_UNREG_REASON_VERSION_STAMP_MISMATCH_SOFTKEY = 102,
  CC_UNREG_REASON_VERSION_STAMP_MISMATCH_DIALPLAN = 103,
  CC_UNREG_REASON_APPLY_CONFIG_RESTART = 104,
  CC_UNREG_REASON_CONFIG_RETRY_RESTART = 105,
  CC_UNREG_REASON_TLS_ERROR = 106,
  CC_UNREG_REASON_RESET_TO_INACTIVE_PARTITION = 107,
  CC_UNREG_REASON_VPN_CONNECTIVITY_LOST = 108,
  CC_UNREG_REASON_IP_ADDRESS_CHANGED = 109,
  CC_UNREG_REASON_APPLICATION_REQUESTED_STOP = 110,
  CC_UNREG_REASON_APPLICATION_REQUESTED_DESTROY = 111,
} cc_unreg_reason_t;
