#pragma once
// The registration manager: which call-control server the lines register with. One server
// is active (every line registers there), the next reachable one of lower priority stands
// by (kept alive with Expires 0 REGISTERs through REG_BACKUP_CCB), and every better server
// that is down is watched by a fallback CCB. An unanswered REGISTER at the active server
// fails over to the standby; a watched server that answers again, is stable and grants the
// registration token gets the lines back. With no server left the all-failed handling waits
// and reports; in cross-cluster mode a pass-through walks the home servers.
//
// SIP task only. failed_over_started is atomic: the media code reads it from its thread.

#include <atomic>
#include <cstdint>

#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/ccsip_transport.h"

/// Kinds of sip_regmgr_brixa_get_next.
#define REGMGR_ACTIVE_FAILED 1
#define REGMGR_STANDBY_FAILED 2
/// Response kinds of the application task.
#define REGMGR_RSP_START 1
#define REGMGR_RSP_COMPLETE 2
#define REGMGR_NOTIFY_TIMER_MS 5000u
#define MAX_FALLBACK_CCBS 3

/// A watched server.
typedef struct sip_fallback_ccb_rec_t {
  sip_ccb_rec_t* ccb;
  void* wait_timer;   // zprTimer_t "sipWait"
  void* retry_timer;  // zprTimer_t "sipRetry"
  int stability_count;
  uint8_t tls_retry;
  struct sip_fallback_ccb_rec_t* next;
} sip_fallback_ccb_rec_t;

extern sip_server_rec_t* BRIXA_Failover_Table;
extern sip_server_rec_t* BRIXA_Fallback_Table;
extern std::atomic<bool> failed_over_started;
extern bool prime_line_registered_first;
extern bool fallback_rsp_completed;
extern sip_ccb_rec_t* token_ccb;
extern bool wan_failure;
extern bool config_update_required;
extern sip_server_rec_t* new_standby_available;
extern int retry_times;
extern bool sip_reg_all_failed;

// ---- manager (ccsip_reg_mgr.cpp) ----
int sip_regmgr_init();
void set_active_brixa(sip_server_rec_t* record);
sip_server_rec_t* sip_regmgr_brixa_get_next(sip_ccb_rec_t* ccb, int kind);
void sip_regmgr_setup_new_active_ccb(sip_server_rec_t* record);
void sip_regmgr_setup_new_standby_ccb(int server_index);
void sip_regmgr_clean_standby_ccb(sip_ccb_rec_t* ccb);
void sip_regmgr_ev_tmr_ack_retry(sip_ccb_rec_t* ccb);
void sip_regmgr_ev_tmr_ack_retry_event(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event);
void sip_regmgr_ev_default(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event);
void sip_regmgr_ev_failure_response(sip_ccb_rec_t* ccb);
void sip_regmgr_replace_standby(sip_ccb_rec_t* ccb);
void sip_regmgr_rsp(int is_fallback, int kind, boolean waited);
void sip_regmgr_failover_rsp_start();
void sip_regmgr_failover_rsp_complete();
void sip_regmgr_notify_timer_callback();
void sip_regmgr_shutdown();
void sip_regmgr_destroy_cc_conns();
sip_server_rec_t* sip_regmgr_brixa_get_conn(int line, sip_server_rec_t* record);
int sip_regmgr_get_cc_mode();
int sip_regmgr_get_brixa_id(const sip_ccb_rec_t* ccb);
int sip_regmgr_get_sec_level();
uint32_t sip_regmgr_srtp_fallback_enabled(int line);
boolean sip_regmgr_isFailedOverStarted();
void sip_regmgr_get_config_addr(int index, char* buffer);
/// Closes the signalling connection of a server record and reports it "Not connected".
void sip_regmgr_close_server(sip_server_rec_t* server);

// ---- lines after a server change (ccsip_reg_mgr.cpp) ----
void sip_regmgr_register_lines(boolean prime_only, boolean skip_prime);
void regmgr_handle_register_update(uint16_t last_available_line);
int notify_register_update(int last_available_line);
void sip_regmgr_brixa_restarted(sip_ccb_rec_t* ccb);
boolean sip_regmgr_check_config_change();
void sip_regmgr_process_config_change();
void update_ui_line_reg_state(int after_line, int last_line, boolean state);

// ---- fallback monitoring and token (ccsip_reg_mgr_fallback.cpp) ----
int sip_regmgr_create_fallback_ccb(int server_index, int line);
void sip_regmgr_clean_fallback_ccb(sip_fallback_ccb_rec_t* record);
void sip_regmgr_free_fallback_ccb(sip_ccb_rec_t* ccb);
void sip_regmgr_free_fallback_ccb_list();
void sip_regmgr_trigger_fallback_monitor();
void sip_regmgr_start_all_fallback_timer();
void sip_regmgr_stop_all_fallback_timer();
sip_fallback_ccb_rec_t* sip_regmgr_get_fallback_record_by_index(int index);
sip_ccb_rec_t* sip_regmgr_get_fallback_ccb_by_index(int index);
boolean sip_regmgr_find_fallback_ccb_by_brixaid(int server_index, sip_ccb_rec_t** ccb);
sip_ccb_rec_t* sip_regmgr_find_fallback_ccb_by_addr_port(const zpr_ip_addr_t* ip, uint16_t port,
                                                         struct sip_server_rec_t** server);
boolean sip_regmgr_find_fallback_ccb_by_callid(const char* call_id, sip_ccb_rec_t** ccb);
/// The fallback CCBs one after the other: the next after *cursor (null to start), or null.
sip_ccb_rec_t* sip_regmgr_get_fallback_ccb_list(void** cursor);
int sip_regmgr_get_fallback_line_num();
void sip_regmgr_return_fallback_line_num(int index);
int sip_regmgr_fallback_count();
void sip_regmgr_retry_timer_start(sip_fallback_ccb_rec_t* record);
void sip_regmgr_wait_timer_start(sip_fallback_ccb_rec_t* record, uint32_t seconds);
void sip_regmgr_tls_retry_timer_start(sip_fallback_ccb_rec_t* record);
void sip_regmgr_set_stability_total_msgs(sip_fallback_ccb_rec_t* record);
void sip_regmgr_retry_timeout_expire(void* data);
void sip_regmgr_wait_timeout_expire(void* data);
void sip_regmgr_ev_cancel(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event);
void sip_regmgr_ev_in_fallback_2xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event);
void sip_regmgr_ev_fallback_retry(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event);
void sip_regmgr_ev_stability_check_2xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event);
void sip_regmgr_ev_stability_check_tmr_wait(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event);
void sip_regmgr_ev_token_wait_2xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event);
void sip_regmgr_ev_token_wait_4xx_n_5xx(sip_ccb_rec_t* ccb, sip_message_rec_t* response);
void sip_regmgr_ev_token_wait_tmr_wait(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event);
void sip_regmgr_ev_cleanup(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event);
/// The fallback CCBs' part of an unanswered REGISTER or REFER.
void sip_regmgr_fallback_tmr_ack_retry(sip_ccb_rec_t* ccb);
void sip_regmgr_check_and_transition(sip_ccb_rec_t* ccb);
boolean sip_regmgr_send_refer(sip_ccb_rec_t* ccb);
void sip_regmgr_phone_idle(boolean waited);
void sip_regmgr_fallback_rsp();

// ---- all failed, pass-through (ccsip_reg_mgr_allfail.cpp) ----
void sip_regmgr_handle_reg_all_fail();
void sip_regmgr_regallfail_timer_callback();
void sip_regmgr_send_status(int source, int message);
int connect_to_brixa(int line, sip_server_rec_t* record);
void sip_regmgr_start_pass_through(sip_ccb_rec_t* ccb);
void sip_regmgr_passthrough_timer_callback();
void sip_pass_through_home_list();
/// Picks the all-failed wait after the first (120-180 s); tests replace the draw.
extern uint32_t (*sip_regmgr_all_failed_wait_draw)();
