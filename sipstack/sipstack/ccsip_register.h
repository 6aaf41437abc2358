#pragma once
// The registration machine: one small table-driven machine per registration CCB (lines 1-8
// at 51-58, the standby keep-alive at 59, the fallback CCBs of the registration manager at
// 60-62). It sends REGISTERs, refreshes them before they expire, answers challenges (at most
// three per request), follows 423 and 3xx, honours Retry-After, and hands server-mode
// failures to the registration manager (sip_regmgr.h), which decides on failover.
//
// Everything runs on the SIP task thread. Words other threads read (the device's phase,
// the failure reason, the refresh flag) are atomic; the server's Date is copied under a lock.

#include <atomic>
#include <cstdint>

#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/ccsip_neighbours.h"

/// States of a registration CCB (the table row is state - 1).
typedef enum {
  SIP_REG_STATE_NONE = 0,
  // SIP_REG_STATE_IDLE (1) is defined in ccsip_ccb.h.
  SIP_REG_STATE_REGISTERING = 2,
  SIP_REG_STATE_REGISTERED = 3,
  SIP_REG_STATE_UNREGISTERING = 4,
  SIP_REG_STATE_IN_FALLBACK = 5,
  SIP_REG_STATE_STABILITY_CHECK = 6,
  SIP_REG_STATE_TOKEN_WAIT = 7,
} sip_reg_sm_state_t;
#define SIP_REG_STATE_MAX 7

/// The device-wide registration phase.
typedef enum {
  SIP_REG_IDLE = 0,
  SIP_REG_REGISTERING,
  SIP_REG_REGISTERED,
  SIP_REG_UNREGISTERING,
  SIP_REG_PRE_FALLBACK,
  SIP_REG_IN_FAILOVER,
  SIP_REG_POST_FAILOVER,
  SIP_REG_STANDBY_FAILOVER,
  SIP_REG_NO_CC,
  SIP_REG_NO_STANDBY,
  SIP_REG_NO_REGISTER,
} ccsip_register_status_t;

/// Registration failure reasons read by the application task.
#define SIP_REG_FAILURE_PRIMARY_LINE_NOT_CONFIGURED 1
#define SIP_REG_FAILURE_CANNOT_ESTABLISH_CONNECTION_WITH_ZPX 2
#define SIP_REG_FAILURE_POSSIBLE_ZPX_CONFIG_ISSUE 3
#define SIP_REG_FAILURE_POSSIBLE_ZPX_SYSTEM_ISSUE 4

/// Option-tag bit of a registrar that supports SRTP fallback.
#define SIP_REG_SUPPORTED_SRTP_FALLBACK 0x1000u

/// Length of one REGISTER attempt, challenges included.
#define SIP_REG_ACK_TIMER_MS 32000u
/// Wait after a failed attempt before a line registers again.
#define SIP_REG_RETRY_WAIT_S 60

/// Acknowledgement timer slots: lines 1-8, the standby keep-alive, the three fallback CCBs.
#define SIP_REG_ACK_TIMERS 12

extern std::atomic<int> ccsip_register_state;
extern std::atomic<bool> registration_reject;
extern std::atomic<int> registration_failure_reason;
extern std::atomic<bool> regall_fail_attempt;
extern std::atomic<bool> refresh_reg_msg;
extern std::atomic<bool> g_disable_mass_reg_debug_print;
/// Per line, the SRTP-fallback bit of the server's last 2xx: the media capability code reads
/// it from its own thread, so it is kept apart from the CCB's supported_mask.
extern std::atomic<uint32_t> reg_srtp_fallback[MAX_REG_LINES];

// ---- machine ----
int sip_reg_sm_process_event(sip_sm_event_rec_t* event);
void sip_reg_sm_change_state(sip_ccb_rec_t* ccb, int state);
const char* sip_util_reg_state2string(int state);
const char* sip_util_reg_event2string(int event);
/// The registration event of a call-machine response event (1xx..failure), 0 for others.
int ccsip_register_sip2sipreg_event(int event);
int ccsip_register_init();
void ccsip_register_shutdown();

// ---- handlers of the table that belong to the machine ----
void ccsip_handle_ev_default(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event);
void ccsip_handle_ev_1xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event);
void ccsip_handle_ev_4xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event);
void ccsip_handle_ev_failure_response(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event);

// ---- commands, timers ----
/// Posts a registration command for a CCB to the SIP task: 1 posted, -1 refused.
int ccsip_register_send_msg(uint32_t command, uint16_t ccb_index);
void ccsip_register_timeout_retry(void* data);
int ccsip_register_retry_timer_start(sip_ccb_rec_t* ccb);
void sip_start_ack_timer(sip_ccb_rec_t* ccb);
void sip_stop_ack_timer(sip_ccb_rec_t* ccb);
boolean process_retry_after(sip_ccb_rec_t* ccb, sip_message_rec_t* response);
void ccsip_register_cleanup(sip_ccb_rec_t* ccb, boolean restart);
/// Sends the CCB's REGISTER (Expires 0 when expires is 0) with a fresh Call-ID: used by the
/// registration manager's monitoring and keep-alive REGISTERs.
boolean ccsip_register_send_fresh(sip_ccb_rec_t* ccb, int expires);

// ---- credentials ----
/// The line's user (129 bytes) and password (32 bytes), falling back to line 1's.
void cred_get_line_credentials_r(int line, char* user, int user_size, char* password, int password_size);
/// Credentials for a challenge to INVITE or BYE: FALSE after three answers.
boolean cred_get_credentials_r(sip_ccb_rec_t* ccb, char* user, int user_size, char* password, int password_size);

// ---- queries ----
int ccsip_register_get_register_state();
void ccsip_register_set_register_state(int phase);
const char* ccsip_register_state_name(int phase);
const char* ccsip_register_reg_state_name(int state);
int ccsip_last_reg_fail_reason();
void ccsip_update_last_reg_fail_reason(int reason);
boolean ccsip_is_line_registered(int line);
boolean ccsip_register_all_registered();
boolean ccsip_register_all_unregistered();
/// The last Date of a registrar's 2xx (62 characters at most); FALSE when none.
boolean ccsip_get_brixa_date(char* buffer);
boolean ccsip_does_zpx_support_bfcp();
void update_sis_protocol_version(sip_message_rec_t* response);
void sip_get_supported_options_2xx(sip_ccb_rec_t* ccb, sip_message_rec_t* response);

// ---- all lines and commands (ccsip_register_lines.cpp) ----
void ccsip_register_all_lines();
void ccsip_register_cancel(boolean unregister, boolean include_backup);
void ccsip_register_commit();
void ccsip_backup_register_commit();
void ccsip_register_reset_proxy();
int ccsip_readvertise_device_capability();
void ccsip_register_clear_all_logs();
/// The "register" show command; the lines go to out (a debug print when null).
int show_register_cmd(int argc, const char** argv);
int ccsip_register_cmd(int argc, const char** argv);
