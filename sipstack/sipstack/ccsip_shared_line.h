#pragma once
// Shared lines: the dialog manager.
//
// A shared line is a directory number present on several devices. Per shared line the
// device subscribes to the "dialog" package at its call-control server and turns every
// dialog-info NOTIFY into dialog records and FEATURE NOTIFYs for the call state machines.
// The same module answers the server's own subscription to the device's hook state, sends
// the hook-state NOTIFYs, and asks the server to join (barge) or select a call of another
// device with an out-of-dialog REFER.
//
// The SIP side of every subscription is the subscription manager's; the dialog manager is
// one of its applications (ccsip_subsmanager.h), called on this task with the records of
// gsm_sub.h.
//
// Threading: SIP task only; the records and lists are not locked.

#include <cstdint>

#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/gsm_sub.h"
#include "sipstack/src-common/ccxml.h"

#define DM_MAX_LINES 8
#define DM_DEFAULT_EXPIRES 7200
#define DM_RETRY_NO_ANSWER_MS 10000
#define DM_UPDATE_TICK_MS 5000
#define DM_UPDATE_WAIT_S 25
#define DM_DIALOG_MAGIC 0x11223344u

typedef enum {
  DM_SUB_S_DISABLED = 0,
  DM_SUB_S_INACTIVE = 1,
  DM_SUB_S_REQ_PENDING = 2,
  DM_SUB_S_REQ_RETRY = 3,
  DM_SUB_S_ACTIVE = 4,
  DM_SUB_S_TERMINATING = 5,
  DM_SUB_S_MAX = 6
} dm_sub_state_t;

typedef enum {
  DM_SUB_E_SUBSCRIBE_LINE = 0,
  DM_SUB_E_UNSUBSCRIBE_LINE = 1,
  DM_SUB_E_SUBSCRIBE_RESP = 2,
  DM_SUB_E_NOTIFY_IND = 3,
  DM_SUB_E_TIMER_EXP = 4,
  DM_SUB_E_MAX = 5
} dm_sub_event_t;

extern const char* const dm_sub_state_names[DM_SUB_S_MAX];
extern const char* const dm_sub_event_names[DM_SUB_E_MAX];

/// The shared-line subscription of one line.
typedef struct {
  int32_t sub_id;  // -1: none
  uint16_t line;
  int32_t state;   // dm_sub_state_t
  int32_t expires;
  void* retry_timer;  // zprTimer_t, created on first use
  uint32_t version;   // last dialog-info version taken over
  uint32_t last_notify_cseq;
} dm_shr_scb_t;

/// The server's subscription to one line's hook state.
typedef struct {
  int32_t sub_id;  // -1: none
  uint16_t line;
  int32_t state;   // 1 none, 4 active
  int32_t expires;
  uint32_t version;  // next NOTIFY's version
} dm_hook_scb_t;

// Flag bits of a dialog record.
enum {
  DM_FLAG_LOCAL = 0x01,
  DM_FLAG_NOT_RENDERING = 0x02,
  DM_FLAG_NO_IDENTITY = 0x04,
  DM_FLAG_SHOW_NUMBER = 0x08,
  DM_FLAG_REPLACES = 0x20
};

/// One dialog of a shared line (or one of the device's hook dialogs).
typedef struct dm_dialog_t {
  struct dm_dialog_t* next;
  uint32_t magic;
  uint16_t call_id;
  uint16_t line;
  uint32_t call_instance_id;
  uint32_t state;  // 1 trying, 2 proceeding, 3 early, 4 confirmed, 5 terminated
  uint32_t flags;
  uint32_t orientation;
  uint32_t direction;
  uint32_t lock;
  char entity[64];
  char sip_call_id[128];
  char dialog_id[32];
  char local_identity[350];
  char remote_identity[350];
  char local_tag[64];
  char remote_tag[64];
  int32_t wait_countdown;  // seconds left before the dialog ends for want of updates
} dm_dialog_t;

extern dm_shr_scb_t dm_shr_scbs[DM_MAX_LINES];
extern dm_hook_scb_t dm_hook_scbs[DM_MAX_LINES];

// ---- life cycle and the subscription machine ----
int sip_dm_init();
void sip_dm_shut();
void sip_dm_subscribe_shared_line(int line, boolean subscribe);
void sip_dm_config_update();
void sip_dm_shr_scb_timer_expires(void* record);
void dm_shr_sm(int event, dm_shr_scb_t* record, void* event_record);
void dm_shr_reset_subscribe(dm_shr_scb_t* record);
void dm_shr_start_retry_timer(dm_shr_scb_t* record, uint32_t msec);
void dm_subsc_resp_ind(subs_app_msg_t* response);
void dm_notify_ind(subs_app_msg_t* notify);
void dm_subsc_term_ind(subs_app_msg_t* termination);

// ---- dialogs ----
void dm_process_dialog_info(uint16_t line, const sip_event_body_rec_t* body);
void dm_unsolicited_notify_ind(subs_app_msg_t* notify);
/// The user part of a sip URL (at most 64 characters) into buffer[65]; empty otherwise.
void dm_extract_remote_user_from_uri(const char* uri, char* buffer);
void sip_dm_shr_dm_upd_timer_expires();
void sip_dm_terminate_all_dialogs();
void dm_terminate_dialog_by_line(int line);
/// Forgets the record of a call CCB's call id without telling anybody.
void sip_dm_remove_local_dialog(const struct sip_ccb_rec_t* ccb);
/// Ends (and frees) every shared-line dialog of a line: remote ones first, then local ones.
void dm_clear_line_dialogs(uint16_t line);
/// The shared-line dialogs, in order (for diagnostics and tests).
const dm_dialog_t* dm_dialog_list();
const dm_dialog_t* dm_hook_dialog_list();

// ---- hook state ----
/// Ends a subscription of the dialog manager at once (SUBSCRIBE_TERM, immediate).
void dm_subs_terminate(int32_t sub_id);
void dm_subscribe_ind(subs_app_msg_t* request);
void dm_subscribe_expires_ind(subs_app_msg_t* indication);
void dm_hook_state_notify_resp(subs_app_msg_t* response);
/// hook_event: 10 OFFHOOK, 11 ONHOOK. Any text may be null.
void dm_send_hook_state_notify(uint16_t line, uint16_t call_id, int hook_event, const char* primary_callid,
                               const char* primary_local_tag, const char* primary_remote_tag,
                               const char* sip_call_id, const char* sip_local_tag, const char* global_call_id,
                               int primary_type, int cfwd);
#define DM_HOOK_OFFHOOK 10
#define DM_HOOK_ONHOOK 11

// ---- barge and select ----
/// 1 when the FEATURE message was dealt with here, 0 when the call machine handles it.
int sip_dm_shrl_handle_cc_b2bjoin(const cc_feature_t* message);
int sip_dm_shrl_handle_cc_select(const cc_feature_t* message);
void dm_refer_resp_ind(subs_app_msg_t* response);

// ---- lookups ----
/// Lends the Call-ID, From tag and To tag of a shared-line dialog (pointers into the record).
boolean sip_dm_get_remote_dialog(uint16_t call_id, const char** call_id_text, const char** from_tag,
                                 const char** to_tag);
boolean sip_dm_get_hook_dialog(uint16_t call_id, const char** call_id_text, const char** from_tag,
                               const char** to_tag);
/// Call-ID;to-tag=..;from-tag=.. of a shared-line dialog into a new string (zpr_free).
boolean sip_dm_get_remote_dialog_string(uint16_t call_id, char** text);
boolean dm_find_dialog_by_call_id(const char* sip_call_id, uint16_t* call_id, uint16_t* line);
