#pragma once
// The application (CCApp) task's message interface: command ids, the records other tasks
// and the API post to its queue "CCAPPQ", and its entry points.
//
// ccappTaskPostMsg copies the caller's record into a new buffer, so callers keep their own
// record in every case; texts (string_t) inside posted records are references owned by the
// message, which the task releases once the command has been handled. Posting is callable
// from any thread; every handler runs on "CCAPP Task".

#include <atomic>
#include <cstdint>

#include "sipstack/ccapp/ccapi_service.h"
#include "sipstack/ccapp/ccapi_types.h"
#include "sipstack/common/strlib.h"
#include "sipstack/common/zpr_msgq.h"

typedef enum {
  CCAPP_SERVICE_CMD = 1,
  CCAPP_CREATE_SESSION = 2,
  CCAPP_CLOSE_SESSION = 3,
  CCAPP_INVOKE_FEATURE = 4,
  CCAPP_SESSION_UPDATE = 5,
  CCAPP_FEATURE_UPDATE = 6,
  CCAPP_UPDATELINES = 7,
  CCAPP_FAILOVER_IND = 8,
  CCAPP_FALLBACK_IND = 9,
  CCAPP_MODE_NOTIFY = 10,
  CCAPP_SHUTDOWN_ACK = 11,
  CCAPP_REG_ALL_FAIL = 12,
  CCAPP_INVOKEPROVIDER_FEATURE = 13,
  CCAPP_SEND_INFO = 14,
  CCAPP_RCVD_INFO = 15,
  CCAPP_LOGOUT_RESET = 16,
  CCAPP_THREAD_UNLOAD = 17,
  CCAPP_SESSION_MGMT = 18,
  CCAPP_REG_EVENT = 19,
} ccapp_cmd_e;

/// Application id of the call-control provider (the user pointer of its posts).
#define CCAPP_CCPROVIDER 1

/// Service commands (CCAPP_SERVICE_CMD).
typedef enum {
  CMD_INIT = 1,
  CMD_INSERVICE = 2,
  CMD_RESTART = 3,
  CMD_SHUTDOWN = 4,
  CMD_UNLOAD = 5,
  CMD_PRE_INIT = 6,
  CMD_PRO_BASE = 7,
  CMD_UNREGISTER_ALL_LINES = 10,
  CMD_REGISTER_ALL_LINES = 11,
  CMD_BLF_INIT = 12,
} ccapp_service_cmd_t;

/// The service command that brings the device in service.
#define CCAPP_SERVICE_CMD_START CMD_INSERVICE

/// Service command record (command 1).
typedef struct {
  int32_t session_id;  // always 1
  int32_t cmd;         // ccapp_service_cmd_t
  int32_t arg1;
  int32_t arg2;
} ccapp_service_cmd_msg_t;

/// A call or device feature invoked through the API (commands 4 and 13).
typedef struct {
  uint32_t session_id;  // call handle + 0x10000000
  uint32_t featureid;   // cc_feature_id_t, or 99 / 100 of the API
  string_t data;        // or null
  string_t data2;       // or null
  uint32_t video_pref;  // cc_sdp_direction_t; the capability index of 99, the reason of 100
  uint32_t dialed_type;
  int32_t parameter;
} ccapp_invoke_feature_msg_t;

/// INFO to send on a call (command 14).
typedef struct {
  uint32_t session_id;
  string_t package;
  string_t content_type;
  string_t body;
} ccapp_send_info_msg_t;

/// Provider-event record (commands 8 to 12 and the logout reset).
typedef struct {
  int32_t session_id;  // always 1
  int32_t event_id;    // the CCApp command it stands for (16 for the logout reset)
  uint16_t line;       // 255 for all lines in the all-registrations-failed event
  int32_t value;
} ccapp_provider_event_t;

/// Session-management functions (command 18).
typedef enum {
  SESSION_MGMT_APPLY_CONFIG = 0,
  SESSION_MGMT_SET_TIME = 1,
  SESSION_MGMT_GET_PHRASE_TEXT = 2,
  SESSION_MGMT_SET_UNREG_REASON = 3,
  SESSION_MGMT_GET_UNREG_REASON = 4,
  SESSION_MGMT_UPDATE_KPMLCONFIG = 5,
  SESSION_MGMT_GET_YOXA_VERSION = 6,
  SESSION_MGMT_LINE_HAS_MWI_ACTIVE = 9,
  SESSION_MGMT_EXECUTE_URI = 10,
  SESSION_MGMT_YOXA_REQ = 11,
  SESSION_MGMT_UPDATE_ALARM_INFO = 12,
  /// The device state report of the registration side, made on the task (setRegStatus).
  SESSION_MGMT_SET_REG_STATUS = 13,
  /// A delivered configuration was parsed: rebuild the device and line tables on the task.
  SESSION_MGMT_REBUILD_TABLES = 14,
  /// A configuration was applied: device event CONFIG_CHANGED from the task.
  SESSION_MGMT_CONFIG_CHANGED = 15,
} session_mgmt_func_e;

typedef struct {
  int32_t func_id;
  union {
    struct {
      string_t cfg_ver;
      string_t dp_ver;
      string_t fcp_ver;
      string_t server_result;
      string_t load_id;
      string_t inactive_load_id;
      string_t load_server;
      string_t log_server;
      uint8_t ppid;
    } apply_config;
    struct {
      uint32_t seconds;
    } set_time;
    struct {
      int32_t reason;
      int32_t has_text;
      char text[200];  // the last SIP message exchanged when the reason was recorded
    } unreg_reason;
    struct {
      int32_t result;
    } get_unreg_reason;
    struct {
      int32_t cause;
    } reg_status;
    struct {
      int32_t index;
      char* buffer;
      int32_t size;
      int32_t result;
    } phrase;
    struct {
      int32_t value;
    } kpml;
    struct {
      char* buffer;
      int32_t size;
    } version;
    struct {
      uint16_t line;
      int32_t flag;
    } mwi;
    struct {
      string_t uri;
    } execute_uri;
    struct {
      int32_t call_id;
      uint16_t line;
      int32_t application_id;
      int32_t transaction_id;
      uint16_t display_priority;
      uint16_t application_instance;
      int32_t routing_id;
      int32_t conference_id;
      string_t feature_data;
      int32_t feature_data_length;
      string_t xml;
      int32_t xml_length;
    } yoxa_req;
    struct {
      int32_t has_text;
      int32_t server_role;
      int32_t port;
      char text[200];
    } alarm;
  } data;
} session_mgmt_t;

/// Feature ids of feature updates (command 6).
typedef enum {
  DEVICE_FEATURE_CFWD = 1,
  DEVICE_FEATURE_MWI = 2,
  DEVICE_FEATURE_MWILAMP = 3,
  DEVICE_FEATURE_DND = 4,
  DEVICE_FEATURE_PRIVACY = 5,
  DEVICE_FEATURE_HLOG = 6,
  DEVICE_FEATURE_MNC_REACHED = 7,
  DEVICE_FEATURE_RESET = 8,
  DEVICE_NOTIFICATION = 9,
  DEVICE_LABEL_N_SPEED = 10,
  DEVICE_REG_STATE = 11,
  DEVICE_BRIXA_CONN_STATUS = 12,
  DEVICE_SYNC_CONFIG_VERSION = 15,
  DEVICE_FEATURE_RECORD = 18,
  DEVICE_FEATURE_BLF = 19,
  DEVICE_FEATURE_FCP_CHANGED = 22,
  DEVICE_FEATURE_IDLE_PROMPT = 23,
  DEVICE_FEATURE_REDIAL_DIGITS_NOW_AVAILABLE = 27,
} ccapp_feature_e;

/// Feature-update record (command 6).
typedef struct {
  int32_t session_id;  // 1
  int32_t feature_id;
  union {
    int32_t reset_type;
    struct {
      string_t cfg_ver;
      string_t dp_ver;
      string_t softkey_ver;
    } cfg_versions;
    struct {
      uint16_t line;
      uint8_t active;
      uint8_t local;
      string_t number;
    } cfwd;
    struct {
      uint16_t line;
      uint8_t status;
      int32_t type;
      int32_t new_count;
      int32_t old_count;
      int32_t urgent_new_count;
      int32_t urgent_old_count;
    } mwi;
    int32_t lamp_state;
    struct {
      uint8_t state;
      int32_t reject;
    } dnd;
    struct {
      uint8_t state;
      int32_t line;
    } privacy;
    uint8_t hlog_status;
    struct {
      uint16_t line;
      uint8_t reached;
    } mnc;
    struct {
      int32_t timeout;
      uint8_t notify_progress;
      uint8_t priority;
      string_t text;
    } notification;
    struct {
      uint16_t line;
      uint8_t button;
      string_t speed_dial;
      string_t display_name;
    } label_n_speed;
    struct {
      uint16_t line;
      int32_t registered;
    } reg_state;
    struct {
      string_t server;
      int32_t status;
    } brixa_status;
    struct {
      int32_t state;
      int32_t request_id;
      int32_t application_id;
    } blf;
    struct {
      int32_t prompt;
      string_t text;
    } idle_prompt;
    uint16_t redial_line;
  } data;
} ccapp_feature_update_t;

/// Session-update events (command 5).
typedef enum {
  CALL_SESSION_CREATED = 1,
  CALL_SESSION_CLOSED = 2,
  CALL_STATE = 3,
  CALL_NEWCALL = 4,
  CALL_INFORMATION = 5,
  CALL_ATTR = 6,
  CALL_SECURITY = 7,
  CALL_LOGDISP = 8,
  CALL_PLACED_INFO = 9,
  CALL_STATUS = 10,
  CALL_DELETE_LAST_DIGIT = 11,
  CALL_ENABLE_BKSP = 12,
  CALL_SELECT_FEATURE_SET = 13,
  CALL_SELECTED = 14,
  CALL_PRESERVATION_ACTIVE = 15,
  CALL_GCID = 16,
  CALL_PARKED = 17,
  CALL_FEATURE_CANCEL = 18,
  VIDEO_AVAIL = 20,
  CALL_RECV_INFO_LIST = 21,
  VIDEO_OFFERED = 22,
  RINGER_STATE = 23,
  CALL_RECORDING_STATE = 24,
  MEDIA_INTERFACE_UPDATE_BEGIN = 25,
  MEDIA_INTERFACE_UPDATE_SUCCESSFUL = 26,
  MEDIA_INTERFACE_UPDATE_FAIL = 27,
  CALL_AUTH_CHALLENGE = 28,
  CALL_INTER_DIGIT_TIMEOUT = 29,
  CALL_CALLREF = 30,
} ccapp_session_event_e;

typedef struct {
  int32_t state;
  int32_t privacy;
  int32_t attr;
  uint16_t inst;
  uint16_t line;
  int32_t cause;
  uint8_t lsm_flag;
} ccapp_call_state_data_t;

typedef struct {
  string_t calling_name;
  string_t calling_number;
  string_t calling_uri;
  string_t alt_calling_number;
  int32_t unset1;
  string_t called_name;
  string_t called_number;
  string_t called_uri;
  int32_t unset2;
  string_t orig_called_name;
  string_t orig_called_number;
  string_t orig_called_uri;
  string_t last_redirecting_name;
  string_t last_redirecting_number;
  string_t last_redirecting_uri;
  string_t hunt_group_name;
  string_t hunt_group_number;
  uint16_t call_type;
  uint16_t call_instance;
  int32_t security;
  int32_t policy;
  string_t mlpp[3];
} ccapp_call_info_data_t;

#define CCAPP_MAX_SOFTKEYS 16
#define CCAPP_GCID_SIZE 129

/// Session-update record (command 5).
typedef struct {
  uint32_t session_id;
  uint32_t event_id;
  uint32_t session_type;
  union {
    ccapp_call_state_data_t state;
    ccapp_call_info_data_t info;
    int32_t value;
    struct {
      string_t called_number;
      string_t called_name;
      string_t called_uri;
    } placed;
    struct {
      string_t text;
      int32_t timeout;
      uint8_t priority;
    } status;
    uint8_t enable;
    struct {
      string_t set_name;
      int32_t keys[CCAPP_MAX_SOFTKEYS];
    } feature_set;
    char gcid[CCAPP_GCID_SIZE];
    string_t text;
    uint32_t target_session_id;
    struct {
      uint8_t start;
      int32_t mode;
      uint8_t once;
    } ringer;
    struct {
      uint8_t recording;
      int32_t invoker;
    } record;
  } data;
} ccapp_session_update_t;

/// Received INFO record (command 15).
typedef struct {
  uint32_t session_id;
  int32_t unused;
  string_t package;
  string_t content_type;
  string_t body;
} ccapp_rcvd_info_t;

/// Registration events (command 19).
typedef enum {
  EV_CC_CREATE = 0,
  EV_CC_START = 1,
  EV_CC_CONFIG_RECEIVED = 2,
  EV_CC_DO_SOFT_RESET = 3,
  EV_CC_INSERVICE = 4,
  EV_CC_OOS_FAILOVER = 5,
  EV_CC_OOS_FALLBACK = 6,
  EV_CC_OOS_REG_ALL_FAILED = 7,
  EV_CC_OOS_SHUTDOWN_ACK = 8,
  EV_CC_RE_REGISTER = 9,
  EV_CC_STOP = 10,
  EV_CC_DESTROY = 11,
  EV_CC_IP_VALID = 12,
  EV_CC_IP_MEDIA_SIG_VALID = 13,
  EV_CC_IP_INVALID = 14,
} ccapp_reg_event_t;

/// Session id of a call: (line << 16) + call id + 0x10000000.
#define CCAPP_SESSION_ID_BASE 0x10000000u
#define CCAPP_SESSION_ID_LIMIT 0x20000000u
/// The call handle of a session id.
#define CCAPP_HANDLE_OF(session_id) ((session_id) & 0x0FFFFFFFu)

typedef void (*ccapp_listener_fn)(void* buffer, int command);

void* CCApp_task(void* queue);
/// Copies the record into a new message and queues it: 0 queued, 1 failed.
int ccappTaskPostMsg(unsigned int command, const void* record, size_t length, int application_id);
/// Queues a caller-made buffer without copying (it becomes the task's): 0 / 1.
int ccappTaskSendMsg(unsigned int command, void* buffer, uint16_t length, int application_id);
/// Posts a registration event (CCAPP_REG_EVENT): 0, or -1 when it could not be posted.
int ccappTaskPostRegMsg(int event);
/// Releases the texts a posted record owns (what the task does once a message is handled).
void ccapp_release_record_strings(int command, void* buffer);
/// Whether "CCAPPQ" takes messages (from the stack's start-up until the task ends).
extern std::atomic<bool> ccapp_queue_open;
/// True on "CCAPP Task" itself.
boolean ccapp_on_task();
/// The listener list and its mutex (once).
void ccapp_sll_init();
/// Registers the listener that receives the messages posted with the application id. The
/// texts inside a record are released after the listener returns; a listener that keeps one
/// takes its own reference (strlib_copy).
void addCcappListener(ccapp_listener_fn listener, int application_id);
uint32_t createSessionId(uint16_t line, uint16_t call_id);
/// Handles a session-management request at once on the calling thread.
int ccappSyncSessionMgmt(session_mgmt_t* request);
void setAlarmBrixaIdPort(int role, int port);
void resetDndOnReg();

// Busy-lamp subscriptions and snapshots.
int CC_BLF_subscribe(int request_id, int duration, const char* subscriber, const char* target, int line,
                     int feature_value);
int CC_BLF_init();
int CC_BLF_unsubscribe_All();
int ccsnap_gen_blfFeatureEvent(int state, int line);

// Configuration hand-offs of the device-configuration parser.
/// Installs a dial-plan document of 1-8,191 bytes (else the empty plan); its version, or null.
const char* CC_Config_setDialPlan(const char* text, int length);
/// Installs a feature control policy file (null: the defaults); its version, or null.
const char* CC_Config_setFcp(const char* path);
int CCAPI_Device_setDigestNamePasswd(cc_device_handle_t device, const char* name, const char* password,
                                     boolean apply);
void calllogger_setMissedCallLoggingConfig(const char* mask);
void ccsnap_set_phone_services_provisioning(boolean missed, boolean placed, boolean received);
void ccsnap_set_line_label(int button, const char* label);
/// Whether the host has enabled video itself (the configuration's video capability is then
/// ignored).
boolean ccapp_host_enabled_video();
/// The device's signalling and media address texts set through the device interface.
const char* ccapp_signaling_ip();
const char* ccapp_media_ip();
/// Proposed dial-plan and feature-policy versions and those of the plans in use.
const char* ccapp_proposed_dialplan_version();
const char* ccapp_dialplan_version();
const char* ccapp_proposed_fcp_version();
const char* ccapp_fcp_version();

// The miscellaneous-application task.
void* MiscAppTask(void* queue);
int MiscAppTaskSendMsg(uint32_t command, void* buffer, uint16_t length);

// ---- What the SIP layer reports to the application task. ----

/// Records why the registration was lost, with the last SIP message exchanged; from any
/// task (the record is kept on the application task).
void setUnregReason(int reason, const char* last_message);
/// Reports the device's service state with a cause (cc_cause_t); from any task (the report is
/// made on the application task).
void setRegStatus(int cause);
/// Whether the call-control server offers back-to-back conferencing (its answer to the bulk
/// REGISTER): cleared when the SIP machine starts, set by the SIP task, read from any thread.
void ccappInitDWXCapOpt();
void ccappSetDWXB2Bconf(boolean enabled);
boolean ccappIsDWXB2Bconf();

/// Answers a failover or fallback indication at once with RSP_START then RSP_COMPLETE
/// (TRUE), as a device without calls to preserve would; FALSE for other commands. The
/// registration tests drive the SIP side with it.
boolean ccapp_answer_registration_move(int command);
