#pragma once
// The application (CCApp) task's message interface: command ids, the records other tasks
// post to it, and its entry points. The task loop here is the minimal one the platform
// needs to start and stop; the full application task replaces it.
//
// ccappTaskPostMsg copies the caller's record into a new buffer, so callers keep their own
// record in every case; texts (string_t) inside posted records are references owned by the
// message.

#include <cstdint>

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

/// Service command sub-command that initialises the device (sent by the service start).
#define CCAPP_SERVICE_CMD_START 2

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
  SESSION_MGMT_UPDATE_KPMLCONFIG = 5,
  SESSION_MGMT_GET_YOXA_VERSION = 6,
  SESSION_MGMT_LINE_HAS_MWI_ACTIVE = 9,
  SESSION_MGMT_EXECUTE_URI = 10,
  SESSION_MGMT_YOXA_REQ = 11,
  SESSION_MGMT_UPDATE_ALARM_INFO = 12,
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
  DEVICE_FEATURE_BLF = 19,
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

typedef void (*ccapp_listener_fn)(void* buffer, int command);

void* CCApp_task(void* queue);
int ccappTaskPostMsg(unsigned int command, const void* record, uint16_t length, int application_id);
/// Releases the texts a posted record owns (what the task does once a message is handled).
void ccapp_release_record_strings(int command, void* buffer);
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
void CC_BLF_init();
int CC_BLF_unsubscribe_All();
int ccsnap_gen_blfFeatureEvent(int state, int line);

// Configuration hand-offs of the device-configuration parser.
void CC_Config_setDialPlan(const char* text, int length);
void CC_Config_setFcp(const char* text);
void CCAPI_Device_setDigestNamePasswd(int device, const char* name, const char* password, boolean store);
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

// ---- What the SIP layer reports to the application task (the application task replaces
// the stand-ins in sipstack/sipstack/ccsip_standins.cpp). ----

/// Unregistration reasons the SIP layer records.
#define CC_UNREG_REASON_TCP_TIMEOUT 10
#define CC_UNREG_REASON_CM_RESET_TCP 12
#define CC_UNREG_REASON_CM_ABORTED_TCP 13
#define CC_UNREG_REASON_CM_CLOSED_TCP 14
#define CC_UNREG_REASON_REG_TIMEOUT 17
#define CC_UNREG_REASON_FALLBACK 18
#define CC_UNREG_REASON_PHONE_REG_REJ 24
#define CC_UNREG_REASON_INITIALIZED 25
#define CC_UNREG_REASON_TLS_ERROR 106

/// Records why the registration was lost, with the last SIP message exchanged.
void setUnregReason(int reason, const char* last_message);
/// Sets the device's service state from a registration status.
void setRegStatus(int status);
/// Stops the stack's service.
void CCAPI_Service_stop();
/// Whether the call-control server offers back-to-back conferencing (its answer to the bulk
/// REGISTER): cleared when the SIP machine starts, set by the SIP task, read from any thread.
void ccappInitDWXCapOpt();
void ccappSetDWXB2Bconf(boolean enabled);
boolean ccappIsDWXB2Bconf();

/// Answers a failover or fallback indication with RSP_START then RSP_COMPLETE (TRUE), for a
/// device without a stack application that would wait for its calls; FALSE for other commands.
boolean ccapp_answer_registration_move(int command);
