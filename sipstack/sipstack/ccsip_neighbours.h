#pragma once
// Entry points of the parts of the SIP stack that sit on top of the transport: the
// incoming-message dispatch, the call machine, the registration machine and its manager, the
// shared-line dialog manager, Call-Info and INFO packages, and (through their own headers)
// the subscription manager with PUBLISH. Each section names the module that owns it.

#include <sys/socket.h>

#include <cstdint>

#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsm_sub.h"
#include "sipstack/sipstack/ccsip_atomic.h"
#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/ccsip_publish.h"
#include "sipstack/sipstack/ccsip_subs_unsolicited.h"
#include "sipstack/sipstack/ccsip_subsmanager.h"
#include "sipstack/sipstack/httpish.h"

struct sip_server_rec_t;

// ---- incoming message dispatch (ccsip_task dispatch) ----
/// A received datagram: the buffer (from SIPTaskGetBuffer) becomes the SIP task's.
void SIPTaskProcessUDPMessage(void* buffer, uint16_t length, const struct sockaddr_storage* source);
/// A message read from a TCP/TLS connection; the message becomes the SIP task's.
void SIPTaskProcessTCPMessage(sip_message_rec_t* message, const struct sockaddr_storage* source);

// ---- call machine (ccsip_core) ----
/// Events of the call machine (received messages, CC messages, timers).
typedef enum {
  E_SIP_INVITE = 0,
  E_SIP_ACK = 1,
  E_SIP_BYE = 2,
  E_SIP_CANCEL = 3,
  E_SIP_1xx = 4,
  E_SIP_2xx = 5,
  E_SIP_3xx = 6,
  E_SIP_NOTIFY = 7,
  E_SIP_FAILURE_RESPONSE = 8,
  E_SIP_REFER = 9,
  E_SIP_OPTIONS = 10,
  E_SIP_SUBSCRIBE = 11,
  E_SIP_UPDATE = 12,
  E_CC_SETUP = 13,
  E_CC_SETUP_ACK = 14,
  E_CC_PROCEEDING = 15,
  E_CC_ALERTING = 16,
  E_CC_CONNECTED = 17,
  E_CC_CONNECTED_ACK = 18,
  E_CC_RELEASE = 19,
  E_CC_RELEASE_COMPLETE = 20,
  E_CC_FEATURE = 21,
  E_CC_FEATURE_ACK = 22,
  E_CC_CAPABILITIES = 23,
  E_CC_CAPABILITIES_ACK = 24,
  E_CC_SUBSCRIBE = 25,
  E_CC_NOTIFY = 26,
  E_CC_INFO = 27,
  E_SIP_INV_EXPIRES_TIMER = 28,
  E_SIP_INV_LOCALEXPIRES_TIMER = 29,
  E_SIP_SUPERVISION_DISCONNECT_TIMER = 30,
  E_SIP_TIMER = 31,
  E_SIP_GLARE_AVOIDANCE_TIMER = 32,
  E_SIP_UPDATE_RESPONSE = 33,
  E_SIP_ICMP_UNREACHABLE = 34,
  SIPSPI_EV_END = 34,
} sip_sm_event_t;

/// Events of the registration machine (numbered from 1: the table's column is event - 1).
typedef enum {
  E_SIP_REG_NONE = 0,
  E_SIP_REG_REG_REQ = 1,
  E_SIP_REG_CANCEL,
  E_SIP_REG_1xx,
  E_SIP_REG_2xx,
  E_SIP_REG_3xx,
  E_SIP_REG_4xx,
  E_SIP_REG_FAILURE_RESPONSE,
  E_SIP_REG_TMR_ACK,
  E_SIP_REG_TMR_EXPIRE,
  E_SIP_REG_TMR_WAIT,
  E_SIP_REG_TMR_RETRY,
  E_SIP_REG_CLEANUP,
  E_SIP_REG_EV_MAX = E_SIP_REG_CLEANUP,
} sip_reg_sm_event_t;

typedef struct {
  int32_t type;
  sip_ccb_rec_t* ccb;
  sip_message_rec_t* message;  // received SIP events; null for timer and CC events
  void* cc_msg;                // CC events: the cc_msg_t (ccsip_core.h), freed by the dispatcher
  zpr_ip_addr_t address;       // the unreachable destination, or invalid
} sip_sm_event_rec_t;

int sip_sm_process_event(sip_sm_event_rec_t* event);
int sip_sm_process_cc_event(void* cc_message);
int sip_sm_init();
/// After sip_sm_init failed: keeps the SIP task's gate shut and reports the failure to the
/// application (registration failed everywhere, with the failure reason sip_sm_init left).
void sip_report_start_failure();
/// After sip_sm_init succeeded.
void sip_report_start_success();
/// Whether the last start of the call machine failed (the gate is shut for that reason).
boolean sip_start_failed();
void sip_restart();
void sip_shutdown_phase1(int action);
void sip_shutdown_phase2(int action);
void sip_sm_call_cleanup(sip_ccb_rec_t* ccb);
/// The reason phrase of a status code.
const char* get_sip_error_string(int code);
/// The dialled string as a called URL again (after a move to the backup proxy).
void sip_sm_util_normalize_name(sip_ccb_rec_t* ccb, const char* dialled);

// ---- Call-Info header and INFO packages (ccsip_callinfo, ccsip_info) ----
int sippmh_add_call_info(sip_message_rec_t* message, const void* call_info);
void ccsip_free_call_info(void* call_info);
#define MAX_INFO_PACKAGES 32
/// Names of the registered INFO packages (empty entries unused).
const char* ccsip_registered_info_package(int index);

// ---- registration machine (ccsip_register) ----
int sip_reg_sm_process_event(sip_sm_event_rec_t* event);
void ccsip_register_cancel(boolean cancel_all, boolean backup);
void ccsip_register_reset_proxy();
void ccsip_register_all_lines();
int ccsip_register_send_msg(uint32_t command, uint16_t ccb_index);
void ccsip_register_cleanup(sip_ccb_rec_t* ccb, boolean start_timer);
void ccsip_register_timeout_retry(void* data);
void ccsip_register_commit();
void ccsip_backup_register_commit();
int ccsip_get_last_line_button_present();

/// One contact record of the bulk registration (ccsip_register bulk).
typedef struct {
  uint32_t line;
  uint32_t low;
  uint32_t high;
  uint8_t all;
  char register_marker[8];    // empty: write <register>
  char unregister_marker[8];  // empty (and register set): write <unregister>
} sip_bulk_reg_contact_t;

#define MAX_BULK_REG_CONTACTS 8
typedef struct {
  uint32_t num_contacts;
  uint32_t next_contact;
  sip_bulk_reg_contact_t contacts[MAX_BULK_REG_CONTACTS];
  uint32_t bulk_reg_resp_code;
  uint8_t reg_update_pending;
  // Kept by the bulk registration (ccsip_register_bulk.cpp).
  uint16_t last_line_button_configured;
  uint16_t last_line_button_present;
  uint32_t bulk_reg_status;
  int32_t button_line_index[MAX_REG_LINES];
  uint8_t reg_refresh;
  uint8_t register_remaining_lines;
  // What the server's answer to the bulk REGISTER offers; read from other threads.
  ccsip_atomic<uint8_t> unot_hook_status;
  ccsip_atomic<uint8_t> unot_shared_line;
  ccsip_atomic<uint8_t> unot_presence;
  ccsip_atomic<uint8_t> bfcp_supported;
} sip_bulk_reg_info_t;
extern sip_bulk_reg_info_t sip_bulk_reg_info;
#define BULK_REG_NONE 1
#define BULK_REG_INITIATED 2
#define BULK_REG_SUCCESS 3
#define BULK_REG_DISABLED 4
void ccsip_set_bulk_reg_status(int status);

// ---- registration manager (sip_regmgr) ----
int sip_regmgr_init();
void sip_regmgr_destroy_cc_conns();
void sip_regmgr_get_config_addr(int index, char* buffer);
sip_ccb_rec_t* sip_regmgr_find_fallback_ccb_by_addr_port(const zpr_ip_addr_t* ip, uint16_t port,
                                                         struct sip_server_rec_t** server);
sip_ccb_rec_t* sip_regmgr_get_fallback_ccb_by_index(int index);
void sip_regmgr_rsp(int response_id, int response_type, boolean waited);
void sip_regmgr_wait_timeout_expire(void* data);
void sip_regmgr_retry_timeout_expire(void* data);
void sip_regmgr_regallfail_timer_callback();
void sip_regmgr_notify_timer_callback();
void sip_regmgr_passthrough_timer_callback();
boolean sip_regmgr_check_config_change();
void sip_regmgr_process_config_change();
/// Signalling security level of the active server (0, 1, 2).
int sip_regmgr_get_sec_level();
void regmgr_handle_register_update(uint16_t ccb_index);

// ---- shared-line dialog manager (ccsip_dialogmgr) ----
void sip_dm_shr_scb_timer_expires(void* data);
void sip_dm_shr_dm_upd_timer_expires();
void sip_dm_config_update();
/// Subscribes (or ends) the line's shared-line dialog subscription.
void sip_dm_subscribe_shared_line(int line, boolean subscribe);
/// Ends every shared-line dialog (the server moved).
void sip_dm_terminate_all_dialogs();
/// Ends the first remote shared-line dialog of a line.
void dm_terminate_dialog_by_line(int line);
/// The remote dialog of a call on a shared line: Call-ID, local and remote tag (or null).
boolean sip_dm_get_remote_dialog(uint16_t call_id, const char** call_id_text, const char** local_tag,
                                 const char** remote_tag);

// ---- subscription manager, PUBLISH and unsolicited NOTIFY ----
// ccsip_subsmanager.h, ccsip_publish.h and ccsip_subs_unsolicited.h.

// The call machines' transfer records and preemption: sipstack/gsm/gsm_api.h.
