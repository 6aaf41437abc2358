// The registration machine: states, table, handlers, timers and clean-up of a registration.

#include "sipstack/sipstack/ccsip_register.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_socket.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/sipstack/ccsip_authorization.h"
#include "sipstack/sipstack/ccsip_checks.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_msg_print.h"
#include "sipstack/sipstack/ccsip_platform_notify.h"
#include "sipstack/sipstack/ccsip_reg_mgr.h"
#include "sipstack/sipstack/ccsip_register_bulk.h"
#include "sipstack/sipstack/ccsip_register_send.h"
#include "sipstack/sipstack/ccsip_request_senders.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/ccsip_transport_send.h"
#include "sipstack/sipstack/ccsip_trx.h"
#include "sipstack/sipstack/sip_platform_timers.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/sip_config.h"
#include "sipstack/src-common/ui_notify.h"

// Runs the SIP registration of each line as a state machine. Commands and retransmission timeouts
// are posted to the SIP task as messages, and sip_reg_sm_process_event uses the CCB's state and
// the event type to pick a handler from gSIPRegSMTable. Handlers send a REGISTER, take over the
// answer held in the event, arm or stop timers and move the state, while the sip_regmgr_ functions
// take over where a server group is in use. ccsip_register_cleanup is the common way out of a
// failed attempt: it returns the CCB to IDLE and, when asked, arms a later retry. This atomic
// holds the phase of the whole phone, as opposed to the state of one CCB.
std::atomic<int> ccsip_register_state{SIP_REG_IDLE};
std::atomic<bool> registration_reject{false};
// Set by reject_note on a refusal and cleared by mark_registered on success, so it tells the
// reason of the latest refusal that no 2xx has followed yet.
std::atomic<int> registration_failure_reason{0};
std::atomic<bool> regall_fail_attempt{false};
// Turned on when a refresh timer fires. Together with the state of the first registration CCB it
// decides in sip_reg_sm_change_state whether state transitions are logged.
std::atomic<bool> refresh_reg_msg{false};
std::atomic<bool> g_disable_mass_reg_debug_print{false};
// Indexed by registration CCB position from 0, not by dn_line; sip_get_supported_options_2xx
// writes it. Being atomic, an entry can be read without a lock.
std::atomic<uint32_t> reg_srtp_fallback[MAX_REG_LINES] = {};

namespace {

typedef void (*reg_handler_fn)(sip_ccb_rec_t*, sip_sm_event_rec_t*);

// One attempt timer per slot, chosen by ack_slot. A null entry means not created, which
// sip_start_ack_timer and sip_stop_ack_timer tolerate, so both may run before init or after
// shutdown.
zprTimer_t ack_tmrs[SIP_REG_ACK_TIMERS] = {};
// A latch: the first 2xx from the active server sets it and starts the standby's keep-alive. Only
// init and shutdown reset it, so later refreshes do not start the standby again.
bool start_standby_monitor = false;

// Guards the two date fields below as a pair, so that a reader never sees the valid flag together
// with a half-written text.
std::mutex date_lock;
bool brixa_date_valid = false;
char brixa_date[64] = "";

// Indexed directly by state number, with entry 0 for NONE. The order must match the SIP_REG_STATE_
// constants, or the log names the wrong state.
const char* const kStateNames[] = {"SIP_REG_STATE_NONE",       "SIP_REG_STATE_IDLE",
                                   "SIP_REG_STATE_REGISTERING", "SIP_REG_STATE_REGISTERED",
                                   "SIP_REG_STATE_UNREGISTERING", "SIP_REG_STATE_IN_FALLBACK",
                                   "SIP_REG_STATE_STABILITY_CHECK", "SIP_REG_STATE_TOKEN_WAIT"};
const char* const kEventNames[] = {"E_SIP_REG_NONE",         "E_SIP_REG_REG_REQ",    "E_SIP_REG_CANCEL",
                                   "E_SIP_REG_1xx",          "E_SIP_REG_2xx",        "E_SIP_REG_3xx",
                                   "E_SIP_REG_4xx",          "E_SIP_REG_FAILURE_RESPONSE", "E_SIP_REG_TMR_ACK",
                                   "E_SIP_REG_TMR_EXPIRE",   "E_SIP_REG_TMR_WAIT",   "E_SIP_REG_TMR_RETRY",
                                   "E_SIP_REG_CLEANUP"};
const char* const kPhaseNames[] = {"IDLE",           "REGISTERING",   "REGISTERED", "UNREGISTERING",
                                   "PRE_FALLBACK",   "IN_FAILOVER",   "POST_FAILOVER", "STANDBY_FAILOVER",
                                   "NO_CC",          "NO_STANDBY",    "NO_REGISTER"};

int cfg(int id) { return static_cast<int>(ccsip_config_int(id)); }

// A registration log line whose phrase takes a text: "in <code>, <what>".
void log_outcome(int id, int code, const char* what) {
  char text[64];
  snprintf(text, sizeof(text), "in %d, %s", code, what);
  log_msg(id, text);
}

uint32_t now_seconds() { return static_cast<uint32_t>(time(nullptr)); }

bool server_mode(const sip_ccb_rec_t* ccb) { return ccb->cc_type == CC_CONFIG_BRIXA; }

int ack_slot(const sip_ccb_rec_t* ccb) {
  if (ccb->index == REG_BACKUP_CCB) return 8;
  // The fallback CCBs get their own slots, so that they never stop line 1's attempt.
  if (ccb->index >= REG_FALLBACK_CCB_START) return 9 + (ccb->index - REG_FALLBACK_CCB_START) % 3;
  int line = ccb->dn_line;
  return line >= 1 && line <= MAX_REG_LINES ? line - 1 : 0;
}

// Frees the message only for event types up to E_SIP_REG_FAILURE_RESPONSE; the timer events are
// numbered above that and are left alone. The pointer is nulled, so a second release of the same
// event does nothing.
void release_event_message(sip_sm_event_rec_t* event) {
  if (event && event->type <= E_SIP_REG_FAILURE_RESPONSE && event->message) {
    free_sip_message(event->message);
    event->message = nullptr;
  }
}

void line_name(const sip_ccb_rec_t* ccb, char* name, int size) {
  config_get_line_string(CFGID_LINE_Name, name, ccb->dn_line >= 1 ? ccb->dn_line : 1, size);
}

// A new REGISTER attempt: the attempt timer starts over, the refresh timer stops, a new Call-ID.
void fresh_attempt(sip_ccb_rec_t* ccb, char* name, int size) {
  // Sets auth_state and retx_counter back but leaves auth_retries and interval_retries alone. The
  // 423 branch of ccsip_handle_ev_4xx relies on this: it calls here before each resend, and a
  // reset of interval_retries would remove its limit.
  sip_stop_ack_timer(ccb);
  sip_start_ack_timer(ccb);
  if (ccb->index < MAX_CCBS) sip_platform_register_expires_timer_stop(ccb->index);
  sip_util_get_new_call_id(ccb);
  ccb->auth_state = 0;
  ccb->retx_counter = 0;
  line_name(ccb, name, size);
}

// 423 answers one registration attempt takes, as for challenges.
constexpr uint32_t kMaxIntervalRetries = 3;

// A Min-Expires value: delta-seconds (RFC 3261 20.23), blanks around allowed, that the
// REGISTER can carry (below 2^31). False for anything else.
bool parse_interval(const char* text, uint32_t* seconds) {
  // A false return leaves the output untouched. For example " 3600 " gives 3600, while "", "60s"
  // and "-5" are refused.
  if (!text) return false;
  while (*text == ' ' || *text == '\t') ++text;
  uint64_t value = 0;
  const char* p = text;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + static_cast<uint64_t>(*p - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
    // "2147483648" fails on its last digit, one above the limit.
    if (value > INT32_MAX) return false;
  }
  if (p == text) return false;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p != '\0') return false;
  *seconds = static_cast<uint32_t>(value);
  return true;
}

// If the command cannot be queued, no later event would carry the registration on, so the CCB is
// cleaned up at once; restart decides whether that also arms a retry.
void post_or_cleanup(uint32_t command, sip_ccb_rec_t* ccb, boolean restart) {
  if (ccsip_register_send_msg(command, ccb->index) < 0) ccsip_register_cleanup(ccb, restart);
}

// Completes the re-registration begun by nat_discovery: once the old binding is given up, a new
// request is posted. The flag is cleared first, so one discovery leads to one new request.
void nat_reregister_check(sip_ccb_rec_t* ccb) {
  if (!ccb->nat_reregister) return;
  ccb->nat_reregister = 0;
  post_or_cleanup(SIP_REG_REQ, ccb, TRUE);
}

bool send_register(sip_ccb_rec_t* ccb, boolean credentials, const char* name, int expires, bool bulk) {
  return (bulk ? sipSPISendBulkRegister(ccb, credentials, name, expires)
               : sipSPISendRegister(ccb, credentials, name, expires)) != 0;
}

// True only while the first bulk REGISTER is unanswered. Resends after a redirect, challenge or
// 423 use it to repeat the same kind of request that was answered.
bool bulk_in_progress() {
  return ccsip_get_bulk_reg_status() == BULK_REG_INITIATED && !ccsip_is_reg_refresh();
}

// Returns false for a null response as well as for an unreadable status line. The caller keeps
// ownership of the message and must free it in both cases.
bool response_code(sip_ccb_rec_t* ccb, sip_message_rec_t* response, const char* fname, int* code) {
  if (!response || sipGetResponseCode(response, code) != 0) {
    err_msg("TOVAK-REG: LINE %d/%d: %-35s: Error: SIP response code\n", ccb->index, ccb->dn_line, fname);
    return false;
  }
  return true;
}

bool line_configured(int line) { return sip_config_check_line(line) != FALSE; }

bool is_backup(const sip_ccb_rec_t* ccb) { return ccb->index == REG_BACKUP_CCB; }

// True for a line with a server record other than the BOCQ_BRIXA one. A CCB without a server
// record, and the backup CCB, give false.
bool not_branch_server(const sip_ccb_rec_t* ccb) {
  return ccb->cc_server && ccb->cc_server->server_index != BOCQ_BRIXA && !is_backup(ccb);
}

// A plain decimal number, no other characters.
bool plain_number(const char* text, long* value) {
  if (!text) return false;
  while (*text == ' ' || *text == '\t') ++text;
  if (!*text) return false;
  char* end = nullptr;
  long v = strtol(text, &end, 10);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // The digit test refuses a sign that strtol would accept, and the end test refuses trailing
  // text: "-5" and "3600;x" fail, "3600 " passes. Zero is a valid result.
  if (!end || *end || !isdigit(static_cast<unsigned char>(*text))) return false;
  *value = v;
  return true;
}

// ---- handlers ----

void ccsip_handle_ev_reg_req(sip_ccb_rec_t* ccb, sip_sm_event_rec_t*) {
  static const char fname[] = "ccsip_handle_ev_reg_req";
  // With registration switched off nothing is sent and the state stays as it was; the user
  // interface is told that the line is not registered.
  if (cfg(CFGID_registerWithProxy) == 0) {
    ui_set_sip_registration_state(ccb->dn_line, FALSE);
    if (SipDebugRegState) buginf("TOVAK-REG: LINE %d/%d: %-35s: registration disabled\n", ccb->index, ccb->dn_line, fname);
    return;
  }
  char name[128];
  fresh_attempt(ccb, name, sizeof(name));
  ccb->reg_expires = static_cast<uint32_t>(cfg(CFGID_timerRegisterExpires));
  ccb->reg_time = now_seconds();
  // Bulk is used while it is not disabled and no 2xx has marked later requests as refreshes. A
  // failed bulk send is only logged, because the attempt timer started in fresh_attempt is still
  // running and its expiry drives the next try.
  if (ccsip_get_bulk_reg_status() != BULK_REG_DISABLED && !ccsip_is_reg_refresh()) {
    if (!send_register(ccb, FALSE, name, static_cast<int>(ccb->reg_expires), true)) log_msg(1058);
  } else if (!send_register(ccb, FALSE, name, static_cast<int>(ccb->reg_expires), false)) {
    // In proxy mode the clean-up arms the retry timer. The state is still set to REGISTERING
    // below, where the expiry of that timer is handled by cleaning up and posting a new request.
    // In server mode the running attempt timer leads to the registration manager instead.
    if (!server_mode(ccb)) ccsip_register_cleanup(ccb, TRUE);
    log_msg(1058);
  }
  sip_reg_sm_change_state(ccb, SIP_REG_STATE_REGISTERING);
}

// Sends a REGISTER with an expiry of 0, which removes the binding. The same handler serves as the
// standby's keep-alive, because a CANCEL command is what the keep-alive timer posts.
void ccsip_handle_ev_reg_cancel(sip_ccb_rec_t* ccb, sip_sm_event_rec_t*) {
  char name[128];
  fresh_attempt(ccb, name, sizeof(name));
  ccb->reg_expires = 0;
  ccb->reg_time = 0;
  if (!send_register(ccb, FALSE, name, 0, false)) {
    log_msg(1063);
  } else if (is_backup(ccb) && !server_mode(ccb)) {
    log_msg(1073);
  }
  sip_reg_sm_change_state(ccb, SIP_REG_STATE_UNREGISTERING);
}

void ccsip_handle_ev_tmr_expire(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event);

// In proxy mode an idle line registers again when its wait is over. In server mode only the backup
// CCB does so; for the other lines the event goes to the default handler.
void ccsip_handle_ev_idle_tmr_expire(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  if (!server_mode(ccb)) {
    sip_sm_call_cleanup(ccb);
    ccsip_register_send_msg(SIP_REG_REQ, ccb->index);
  } else if (is_backup(ccb)) {
    ccsip_handle_ev_tmr_expire(ccb, event);
  } else {
    ccsip_handle_ev_default(ccb, event);
  }
}

// The granted period: a Contact of our own with a smaller expires, else a smaller Expires.
int granted_expiry(sip_ccb_rec_t* ccb, sip_message_rec_t* response, sip_contact_hdr_rec_t* contacts) {
  // Starts from the configured period, and the server can only shorten it. With 3600 configured, a
  // Contact of ours with 600 gives 600; without one, an Expires of 1800 gives 1800, and an Expires
  // of 7200 leaves 3600.
  int exp = cfg(CFGID_timerRegisterExpires);
  if (contacts) {
    char name[128];
    line_name(ccb, name, sizeof(name));
    char own[MAX_IPADDR_STR_LEN] = "";
    zpr_ip_addr_t src = ccb->src_addr;
    ipaddr2dotted(own, &src);
    for (int i = 0; i < contacts->num_locations; ++i) {
      const sip_location_hdr_rec_t* location = contacts->locations[i];
      if (!location || !location->genUrl || location->genUrl->schema != URL_TYPE_SIP) continue;
      const sip_sipurl_rec_t& url = location->genUrl->u.sip;
      // A registrar may list bindings of other devices for the same user, so both the user part
      // and our own address must match before the expires value of a Contact counts.
      if (!url.user || !url.host || strcmp(url.user, name) != 0 || zpr_strcasecmp(url.host, own) != 0) continue;
      int expires = static_cast<int>(contacts->params[i].expires);
      // A zero here is skipped and the search goes on to the next Contact, and in the end to the
      // Expires header.
      if (expires != 0 && expires < exp) {
        if (SipDebugRegState) buginf("TOVAK-REG: %s: Using proxy expires value\n", "ccsip_get_exp_time_2xx");
        return expires;
      }
    }
  }
  long value = 0;
  if (plain_number(httpish_msg_get_header_val(response, "Expires", nullptr), &value) && value < exp) {
    exp = static_cast<int>(value);
  }
  return exp;
}

void mark_registered(sip_ccb_rec_t* ccb, sip_message_rec_t* response, bool bulk_ok) {
  if (bulk_ok) {
    // One answer covers all lines, so the display is first cleared as a whole and then turned on
    // line by line for those whose feature value qualifies.
    ui_update_registration_state_all_lines(FALSE);
    int last = ccsip_get_last_line_button_present();
    // Walks the registration CCBs by position, one for each line button up to the last one
    // present, and gives each the state that its own 2xx would have given it.
    for (int index = REG_CCB_START; index < REG_CCB_START + last; ++index) {
      sip_ccb_rec_t* line_ccb = sip_sm_get_ccb_by_index(index);
      if (!line_ccb) continue;
      line_ccb->registered = 1;
      sip_reg_sm_change_state(line_ccb, SIP_REG_STATE_REGISTERED);
      regall_fail_attempt = false;
      registration_reject = false;
      registration_failure_reason = 0;
      sip_dm_subscribe_shared_line(line_ccb->dn_line, TRUE);
      sip_get_supported_options_2xx(line_ccb, response);
      int feature = 0;
      config_get_line_value(CFGID_LINE_Feat, &feature, sizeof(feature), line_ccb->dn_line);
      if (feature == 9 || feature == 23) ui_set_sip_registration_state(line_ccb->dn_line, TRUE);
    }
    return;
  }
  ccb->registered = 1;
  sip_reg_sm_change_state(ccb, SIP_REG_STATE_REGISTERED);
  regall_fail_attempt = false;
  // The backup CCB is marked registered, but it stands for a server and not for a line of the
  // user, so neither the refusal notes nor the display nor the shared-line subscription are
  // touched.
  if (!is_backup(ccb)) {
    registration_reject = false;
    registration_failure_reason = 0;
    ui_set_sip_registration_state(ccb->dn_line, TRUE);
    sip_dm_subscribe_shared_line(ccb->dn_line, TRUE);
    sip_get_supported_options_2xx(ccb, response);
  }
}

// Compares the address the server saw, taken from the Via's received parameter, with the address
// this CCB uses. It runs only with both NAT settings at 1, and does nothing if the Via cannot be
// parsed or has no received value.
void nat_discovery(sip_ccb_rec_t* ccb, sip_message_rec_t* response) {
  if (cfg(CFGID_natEnable) != 1 || cfg(CFGID_natReceivedProcessing) != 1) return;
  const char* via_text = httpish_msg_get_cached_header_val(response, CACHED_VIA);
  sip_via_hdr_rec_t* via = via_text ? sippmh_parse_via(via_text) : nullptr;
  if (!via) return;
  if (via->recd_host && via->recd_host[0]) {
    zpr_ip_addr_t found = ip_addr_invalid;
    zpr_ip_addr_t address = ip_addr_invalid;
    if (dnsGetHostByName(via->recd_host, &found, 100, 1) == 0) util_ntohl(&address, &found);
    else sip_config_get_nat_ipaddr(&address);
    if (!util_compare_ip(&address, &ccb->src_addr)) {
      // The flag must be set before the cancel is posted: the handlers that end the unregistration
      // look at it through nat_reregister_check to register again with the new address.
      ccb->nat_reregister = 1;
      sip_config_set_nat_ipaddr(&address);
      post_or_cleanup(SIP_REG_CANCEL, ccb, FALSE);
    }
  }
  sippmh_free_via(via);
}

void ccsip_handle_ev_2xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  static const char fname[] = "ccsip_handle_ev_2xx";
  sip_message_rec_t* response = event->message;
  // The message is taken out of the event, so this handler is its owner and must free it on each
  // way out.
  event->message = nullptr;
  int status = static_cast<int>(ccsip_get_bulk_reg_status());
  bool bulk_ok = ccb->index == REG_CCB_START && status == BULK_REG_INITIATED && sip_bulk_reg_info.bulk_reg_resp_code == 200;
  if (ccb->index == REG_CCB_START && status == BULK_REG_INITIATED) ccsip_bulk_reg_read_response(response);
  // Evaluated after the answer has been read, so that a response code stored by the reading
  // counts. Only the first registration CCB can carry a bulk answer.
  bulk_ok = ccb->index == REG_CCB_START && status == BULK_REG_INITIATED && sip_bulk_reg_info.bulk_reg_resp_code == 200;

  if (const char* date = httpish_msg_get_header_val(response, "Date", nullptr)) {
    {
      std::lock_guard<std::mutex> guard(date_lock);
      sstrncpy(brixa_date, date, 63);
      brixa_date_valid = true;
    }
    // The date of the standby is stored, but only the answer to a line's own registration sets the
    // clock. The lock is released before this call.
    if (!is_backup(ccb)) SipNtpUpdateClockFromBRIXA();
  }
  const char* contact_text = httpish_msg_get_cached_header_val(response, CACHED_CONTACT);
  sip_contact_hdr_rec_t* contacts = contact_text ? sippmh_parse_contact(contact_text) : nullptr;
  update_sis_protocol_version(response);
  if (ccb->dn_line == 1 && contacts) {
    for (int i = 0; i < contacts->num_locations; ++i) {
      if (contacts->params[i].flags & SIP_CONTACT_FLAG_NEWREG) {
        sip_regmgr_brixa_restarted(ccb);
        break;
      }
    }
  }
  sip_stop_ack_timer(ccb);
  clean_method_request_trx(ccb, sipMethodRegister, TRUE);
  if (ccb->send_reason_header) {
    ccb->send_reason_header = 0;
    sip_set_unregister_reason("");
    setUnregReason(25, info_of_last_sip_msg_xchanged);
  }
  int exp = granted_expiry(ccb, response, contacts);
  // The refresh is due the configured delta before the registration runs out. With 3600 granted
  // and a delta of 5, the timer is set to 3595 seconds.
  int refresh = exp - cfg(CFGID_timerRegisterDelta);
  if (refresh < 20) {
    // The period is too short to refresh in time: the line goes back, and tries again later.
    ccb->reg_expires = static_cast<uint32_t>(cfg(CFGID_timerRegisterExpires));
    ccb->reg_time = now_seconds();
    sip_reg_sm_change_state(ccb, SIP_REG_STATE_UNREGISTERING);
    post_or_cleanup(SIP_REG_CANCEL, ccb, FALSE);
    sip_platform_register_expires_timer_start(ccb->reg_expires * 1000u, ccb->index);
    if (contacts) sippmh_free_contact(contacts);
    free_sip_message(response);
    log_msg(1076);
    return;
  }
  mark_registered(ccb, response, bulk_ok);
  if (contacts) sippmh_free_contact(contacts);
  // From here on reg_expires holds the time until the refresh, not the period the server granted.
  ccb->reg_expires = static_cast<uint32_t>(refresh);
  ccb->reg_time = now_seconds();
  if (SipDebugRegState) buginf("TOVAK-REG: LINE %d/%d: %-35s: Starting expires timer (%d sec)\n", ccb->index, ccb->dn_line, fname, refresh);
  sip_platform_register_expires_timer_start(ccb->reg_expires * 1000u, ccb->index);

  // Only the active server's answer starts the standby, so the standby is contacted after the
  // primary registration is known to work.
  if (server_mode(ccb) && ccb->cc_server && ccb->cc_server == BRIXA_Active_Standby_Table.active && !start_standby_monitor) {
    start_standby_monitor = true;
    sip_platform_set_brixa_status();
    if (BRIXA_Active_Standby_Table.standby) {
      if (sip_ccb_rec_t* backup = sip_sm_get_ccb_by_index(REG_BACKUP_CCB)) {
        backup->reg_expires = static_cast<uint32_t>(cfg(CFGID_timerRegisterExpires));
        backup->reg_time = now_seconds();
        // The backup enters UNREGISTERING before the cancel is posted, so that the command finds
        // the handler that sends a REGISTER with expiry 0. The 2xx to that reaches
        // ccsip_handle_ev_unreg_2xx, which starts the periodic keep-alive.
        sip_reg_sm_change_state(backup, SIP_REG_STATE_UNREGISTERING);
        ccsip_register_send_msg(SIP_REG_CANCEL, REG_BACKUP_CCB);
        sip_platform_register_expires_timer_start(backup->reg_expires * 1000u, REG_BACKUP_CCB);
      }
    }
  }
  // A bulk success counts for all lines at once; otherwise the phase moves to registered only with
  // the answer that completes the last configured line.
  if (bulk_ok || ccsip_register_all_registered()) {
    sip_regmgr_trigger_fallback_monitor();
    ccsip_register_state = SIP_REG_REGISTERED;
  }
  // After a first success further requests count as refreshes, which ccsip_handle_ev_reg_req sends
  // line by line and not as bulk.
  ccsip_set_reg_refresh(TRUE);
  if (status == BULK_REG_INITIATED && ccb->index == REG_CCB_START) {
    if (bulk_ok) {
      ccsip_set_bulk_reg_status(BULK_REG_SUCCESS);
      if (sip_bulk_reg_info.reg_update_pending) {
        ccsip_set_reg_refresh(FALSE);
        if (ccsip_register_send_msg(SIP_REG_REQ, ccb->index) > 0) {
          sip_bulk_reg_info.reg_update_pending = 0;
        } else {
          ccsip_register_cleanup(ccb, TRUE);
          ccsip_set_reg_refresh(TRUE);
        }
      }
    } else {
      // The server answered the first line but not as a bulk registration, so bulk is switched
      // off, and lines that were waiting for it are registered one by one.
      ccsip_set_bulk_reg_status(BULK_REG_DISABLED);
      if (sip_bulk_reg_info.register_remaining_lines) {
        sip_regmgr_register_lines(FALSE, TRUE);
        sip_bulk_reg_info.register_remaining_lines = 0;
      }
    }
  }
  nat_discovery(ccb, response);
  free_sip_message(response);
}

void ccsip_handle_ev_3xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  static const char fname[] = "ccsip_handle_ev_3xx";
  sip_message_rec_t* response = event->message;
  event->message = nullptr;
  clean_method_request_trx(ccb, sipMethodRegister, TRUE);
  int code = 0;
  if (!response_code(ccb, response, fname, &code)) {
    free_sip_message(response);
    return;
  }
  // These are the codes that name another place to register at. Other 3xx codes end the attempt
  // and arm a retry.
  if (code != 300 && code != 301 && code != 302 && code != 305) {
    free_sip_message(response);
    log_outcome(1069, code, "redirection");
    ccsip_register_cleanup(ccb, TRUE);
    return;
  }
  sip_sm_200and300_update(ccb, response, code);
  if (ccb->contact_info) sippmh_free_contact(ccb->contact_info);
  const char* contact_text = httpish_msg_get_cached_header_val(response, CACHED_CONTACT);
  ccb->contact_info = contact_text ? sippmh_parse_contact(contact_text) : nullptr;
  const sip_location_hdr_rec_t* first =
      ccb->contact_info && ccb->contact_info->num_locations > 0 ? ccb->contact_info->locations[0] : nullptr;
  if (!first || !first->genUrl) {
    err_msg("%s: Error: Invalid Contact field.  Aborting REGISTER.\n", fname);
    free_sip_message(response);
    ccsip_register_cleanup(ccb, TRUE);
    return;
  }
  if (first->genUrl->schema != URL_TYPE_SIP || !first->genUrl->u.sip.host) {
    err_msg("%s: Error: URL is not Sip.  Aborting REGISTER.\n", fname);
    free_sip_message(response);
    ccsip_register_cleanup(ccb, TRUE);
    return;
  }
  // The host is copied before contact_info is freed, because first points into that structure. The
  // next REGISTER goes to the new host and port.
  sstrncpy(ccb->proxy_name, first->genUrl->u.sip.host, MAX_IPADDR_STR_LEN);
  ccb->reg_port = first->genUrl->u.sip.port;
  sippmh_free_contact(ccb->contact_info);
  ccb->contact_info = nullptr;
  sip_util_get_new_call_id(ccb);
  ccb->auth_state = 0;
  char name[128];
  line_name(ccb, name, sizeof(name));
  bool bulk = bulk_in_progress();
  if (!send_register(ccb, FALSE, name, static_cast<int>(ccb->reg_expires), bulk)) {
    ccsip_register_cleanup(ccb, TRUE);
    log_msg(bulk ? 1058 : 1059);
  }
  free_sip_message(response);
}

// Records why registration was refused. A later success resets both values in mark_registered.
void reject_note(sip_ccb_rec_t* ccb, int reason) {
  if (!not_branch_server(ccb)) return;
  registration_reject = true;
  registration_failure_reason = reason;
  notice_msg("TOVAK-REG: %s\n", reason == SIP_REG_FAILURE_POSSIBLE_ZPX_CONFIG_ISSUE
                                    ? "SIP_REG_FAILURE_POSSIBLE_ZPX_CONFIG_ISSUE"
                                    : "SIP_REG_FAILURE_POSSIBLE_ZPX_SYSTEM_ISSUE");
}

void answer_challenge(sip_ccb_rec_t* ccb, sip_message_rec_t* response, int code) {
  static const char fname[] = "ccsip_handle_ev_4xx";
  // Three challenges are answered, and a fourth ends the attempt. The limit applies only once the
  // bit is set; after a reset of auth_state the first challenge is answered whatever the counter
  // holds.
  if ((ccb->auth_state & 2u) && ccb->auth_retries >= 3) {
    if (server_mode(ccb)) {
      sip_regmgr_ev_failure_response(ccb);
    } else {
      ccsip_register_cleanup(ccb, TRUE);
      log_msg(1066);
      nat_reregister_check(ccb);
    }
    return;
  }
  ccb->auth_state |= 2u;
  ++ccb->auth_retries;
  char user[129] = "";
  char password[32] = "";
  cred_get_line_credentials_r(ccb->dn_line, user, sizeof(user), password, sizeof(password));
  const char* value =
      httpish_msg_get_header_val(response, code == 401 ? "WWW-Authenticate" : "Proxy-Authenticate", nullptr);
  sip_auth_hdr_rec_t* challenge = value ? sippmh_parse_authenticate(value) : nullptr;
  if (!challenge) {
    // The password is wiped from the stack on this way out as well as at the end of the function.
    // A new return between the two must do the same.
    explicit_bzero(password, sizeof(password));
    return;
  }
  if (challenge->scheme == SIP_AUTH_SCHEME_DIGEST) {
    ccb->retx_counter = 0;
    char name[128];
    line_name(ccb, name, sizeof(name));
    ccb->cnonce[0] = '\0';
    char uri[MAX_IPADDR_STR_LEN + 8];
    snprintf(uri, sizeof(uri), "sip:%s", ccb->proxy_name);
    char* authorization = nullptr;
    if (sipSPIGenerateAuthorizationResponse(challenge, uri, "REGISTER", user, password, &authorization,
                                            &ccb->nonce_count, ccb) &&
        authorization) {
      // The old header value is freed only when its replacement has been built, so a failed
      // calculation leaves the CCB's pointer valid.
      zpr_free(ccb->authorization);
      ccb->authorization = authorization;
      ccb->auth_code = static_cast<uint32_t>(code);
    } else {
      err_msg("TOVAK-FUNC_CALL: LINE %d/%d: %-35s: Error: %s returned error.\n", ccb->index, ccb->dn_line, fname,
              "sipSPIGenerateAuthorizationResponse");
    }
    if (!send_register(ccb, TRUE, name, static_cast<int>(ccb->reg_expires), bulk_in_progress())) {
      ccsip_register_cleanup(ccb, TRUE);
      log_msg(1060);
    }
  } else {
    if (SipDebugRegState) buginf("TOVAK-REG: %s: auth scheme unsupported= %d\n", fname, challenge->scheme);
    ccsip_register_cleanup(ccb, TRUE);
    log_msg(1062);
  }
  // The parsed challenge is freed here for the Digest branch and the unsupported branch alike,
  // after its last use.
  explicit_bzero(password, sizeof(password));
  sippmh_free_authen(challenge);
}

// Ends the outstanding REFER before the manager sees the failure. The response stays with the
// caller, which frees it afterwards.
void to_token_wait_failure(sip_ccb_rec_t* ccb, sip_message_rec_t* response) {
  clean_method_request_trx(ccb, sipMethodRefer, TRUE);
  sip_regmgr_ev_token_wait_4xx_n_5xx(ccb, response);
}

}  // namespace

// ---- public handlers ----

void ccsip_handle_ev_default(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  if (event && event->type == E_SIP_REG_CANCEL && ccb->state == SIP_REG_STATE_IDLE) {
    if (ccb->index < MAX_CCBS) sip_platform_register_expires_timer_stop(ccb->index);
    // Zeroed before the clean-up on purpose: ccsip_register_cleanup keeps reg_expires and reg_time
    // across its reset of the CCB, so old values would survive it.
    ccb->auth_state = ccb->retx_counter = ccb->reg_expires = ccb->reg_time = 0;
    ccsip_register_cleanup(ccb, FALSE);
  }
  release_event_message(event);
}

void ccsip_handle_ev_1xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  sip_message_rec_t* response = event->message;
  event->message = nullptr;
  int code = 0;
  bool read = response && sipGetResponseCode(response, &code) == 0;
  free_sip_message(response);
  // A 100 leaves the attempt waiting for its final answer, and so does a status that cannot be
  // read. Another provisional code ends the attempt and arms a retry.
  if (!read || code == 100) return;
  log_outcome(1069, code, "information");
  ccsip_register_cleanup(ccb, TRUE);
}

void ccsip_handle_ev_4xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  static const char fname[] = "ccsip_handle_ev_4xx";
  sip_message_rec_t* response = event->message;
  event->message = nullptr;
  // Runs before the code is known, so an ordinary 401 sets the note too. The 2xx that follows the
  // answered challenge clears it again.
  reject_note(ccb, SIP_REG_FAILURE_POSSIBLE_ZPX_CONFIG_ISSUE);
  clean_method_request_trx(ccb, sipMethodRegister, TRUE);
  int code = 0;
  if (!response_code(ccb, response, fname, &code)) {
    free_sip_message(response);
    return;
  }
  if (code == 401 || code == 407) {
    answer_challenge(ccb, response, code);
    free_sip_message(response);
    return;
  }
  if (code == 403) {
    const char* warning = httpish_msg_get_header_val(response, "Warning", nullptr);
    // Another device holds this registration. The call-control service is stopped and the handler
    // ends here, without the clean-up that would arm a retry.
    if (warning && zpr_strcasestr(warning, "Registration is active for another client")) {
      setRegStatus(12);
      CCAPI_Service_stop();
      free_sip_message(response);
      return;
    }
  }
  if (code == 423) {
    // Asked again only for a longer interval the registrar names (RFC 3261 10.3), and at most
    // three times an attempt as for challenges; anything else fails the attempt like any
    // other refusal, instead of sending the same REGISTER again at once without end.
    uint32_t min = 0;
    const char* min_text = httpish_msg_get_header_val(response, "Min-Expires", nullptr);
    // The bound must rise each time. After a REGISTER for 3600, a Min-Expires of 7200 is used for
    // the next one, while 1800 or 3600 is refused as no longer interval.
    const bool usable = parse_interval(min_text, &min) && min > ccb->reg_expires;
    if (usable && ccb->interval_retries < kMaxIntervalRetries) {
      ++ccb->interval_retries;
      // Set before fresh_attempt and the send, so that the new period goes into the request and
      // becomes the value which the next 423 is compared with.
      ccb->reg_expires = min;
      char name[128];
      fresh_attempt(ccb, name, sizeof(name));
      ccb->reg_time = now_seconds();
      if (!send_register(ccb, FALSE, name, static_cast<int>(ccb->reg_expires), bulk_in_progress())) {
        if (!server_mode(ccb)) ccsip_register_cleanup(ccb, TRUE);
        log_msg(1058);
      }
      free_sip_message(response);
      return;
    }
    err_msg("SIP : %s : 423 with Min-Expires %s after %u: %s\n", fname, min_text ? min_text : "(none)",
            ccb->reg_expires, usable ? "too many 423s in this attempt" : "not a longer interval");
  }
  bool rejected = code == 404 || code == 413 || code == 480 || code == 486 || code == 403;
  if (rejected && code != 403) {
    // In proxy mode the server's Retry-After decides the wait if it is usable; otherwise the
    // clean-up uses the fixed retry time.
    if (!server_mode(ccb)) {
      if (!process_retry_after(ccb, response)) ccsip_register_cleanup(ccb, TRUE);
    } else if (ccb->state == SIP_REG_STATE_TOKEN_WAIT) {
      to_token_wait_failure(ccb, response);
    } else {
      // The user is told only about a line that was meant to register, not about the standby nor
      // during a deliberate unregistration.
      if (!is_backup(ccb) && ccsip_register_state != SIP_REG_UNREGISTERING) {
        if (cfg(CFGID_farlMode)) {
          err_msg("FARL: ccsip_handle_ev_4xx(): received registration rejected msg for ccb->index %d and register "
                  "state %d, will auto logout FARL\n",
                  ccb->index, ccsip_register_state.load());
          sip_platform_logout_reset_req();
        } else if (not_branch_server(ccb) || ccb->index == REG_CCB_START) {
          char text[127];
          if (platGetPhraseText(1058, text, sizeof(text)) == 0) ui_set_notification(0, 0, text, 15, FALSE, 20);
        }
        log_msg(1058);
      }
      // A usable Retry-After keeps this server and waits; without one the registration manager
      // treats the answer as a failure of the server.
      if (!process_retry_after(ccb, response)) sip_regmgr_ev_failure_response(ccb);
    }
    free_sip_message(response);
    return;
  }
  if (!server_mode(ccb)) {
    log_outcome(1069, code, "request failure");
    ccsip_register_cleanup(ccb, TRUE);
    free_sip_message(response);
    nat_reregister_check(ccb);
    return;
  }
  if (ccb->state == SIP_REG_STATE_TOKEN_WAIT) to_token_wait_failure(ccb, response);
  else sip_regmgr_ev_failure_response(ccb);
  free_sip_message(response);
}

void ccsip_handle_ev_failure_response(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  static const char fname[] = "ccsip_handle_ev_failure_response";
  sip_message_rec_t* response = event->message;
  event->message = nullptr;
  reject_note(ccb, SIP_REG_FAILURE_POSSIBLE_ZPX_SYSTEM_ISSUE);
  clean_method_request_trx(ccb, sipMethodRegister, TRUE);
  int code = 0;
  if (!response_code(ccb, response, fname, &code)) {
    free_sip_message(response);
    ccsip_register_cleanup(ccb, TRUE);
    return;
  }
  if (SipDebugRegState) buginf("TOVAK-REG: LINE %d/%d: %-35s: SIP failure %d resp\n", ccb->index, ccb->dn_line, fname, code);
  int cls = code / 100;
  if (cls == 5) log_msg(1070, code);
  else if (cls == 6) log_msg(1071, code);
  else log_outcome(1072, code, "??? error");
  if (!server_mode(ccb)) {
    // For these codes a Retry-After is honoured. Other failures end the attempt at once, and a
    // pending NAT re-registration is then started.
    if (code == 500 || code == 503 || code == 600 || code == 603) {
      if (!process_retry_after(ccb, response)) ccsip_register_cleanup(ccb, TRUE);
    } else {
      ccsip_register_cleanup(ccb, TRUE);
      nat_reregister_check(ccb);
    }
  } else if (ccb->state == SIP_REG_STATE_TOKEN_WAIT) {
    if (code == 503) {
      to_token_wait_failure(ccb, response);
    } else {
      // Ownership goes back to the event, which is why this branch returns without reaching the
      // free at the end.
      event->message = response;  // the manager's default handler releases it
      sip_regmgr_ev_default(ccb, event);
      return;
    }
  } else if (code == 503) {
    if (!process_retry_after(ccb, response)) sip_regmgr_ev_failure_response(ccb);
  } else {
    sip_regmgr_ev_failure_response(ccb);
  }
  free_sip_message(response);
}

namespace {

// The attempt got no final answer in time. In proxy mode the CCB is reset and the same line asks
// again; in server mode the manager chooses what comes next.
void ccsip_handle_ev_tmr_ack(sip_ccb_rec_t* ccb, sip_sm_event_rec_t*) {
  log_msg(1065);
  if (server_mode(ccb)) {
    sip_regmgr_ev_tmr_ack_retry(ccb);
  } else {
    sip_sm_call_cleanup(ccb);
    ccsip_register_send_msg(SIP_REG_REQ, ccb->index);
  }
}

void ccsip_handle_ev_tmr_expire(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  // While a failover is under way only the first registration CCB refreshes; the timers of the
  // other CCBs are dropped here.
  if (sip_regmgr_isFailedOverStarted() && ccb->index != REG_CCB_START) {
    ccsip_handle_ev_default(ccb, event);
    return;
  }
  sip_sm_call_cleanup(ccb);
  refresh_reg_msg = true;
  ccsip_register_send_msg(SIP_REG_REQ, ccb->index);
}

// The end of a proxy-mode attempt after the last address has failed. With restart true the
// clean-up arms the retry timer.
void give_up(sip_ccb_rec_t* ccb, boolean restart) {
  ccsip_register_cleanup(ccb, restart);
  log_msg(1068);
  if (is_backup(ccb)) log_msg(1073);
  nat_reregister_check(ccb);
}

void ccsip_handle_ev_tmr_retry(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  // The retransmission timer fired while the answer was on its way: the REGISTER is done. The
  // standby's keep-alive stays UNREGISTERING after its 2xx, so its state cannot tell this;
  // resending would run out of retransmissions and drop a standby that answered.
  if (get_method_request_trx_index(ccb, sipMethodRegister, TRUE) < 0) {
    if (SipDebugRegState) buginf("TOVAK-REG: LINE %d/%d: no REGISTER outstanding, retry dropped\n", ccb->index, ccb->dn_line);
    return;
  }
  // While the whole phone unregisters, a failed request must not bring the line back, so the
  // clean-up then arms no retry.
  boolean restart = ccsip_register_state != SIP_REG_UNREGISTERING;
  uint32_t max = static_cast<uint32_t>(cfg(CFGID_sipRetx));
  // Bounds the configured count at 10. A negative setting becomes a huge unsigned number through
  // the cast and ends at 10 too.
  if (max > 10) max = 10;
  if (ccb->retx_counter >= max) {
    if (server_mode(ccb)) {
      sip_regmgr_ev_tmr_ack_retry(ccb);
      return;
    }
    // The retransmissions to one destination are used up. The count starts over for the next
    // destination, so each one gets its full share of tries.
    ccb->retx_counter = 0;
    // The outbound address is chosen when the timed-out request went to that address, or when the
    // event carries no valid address but an outbound one is configured.
    bool usable = util_compare_ip(&event->address, &ccb->outbound_addr) ||
                  (!util_check_if_ip_valid(&event->address) && util_check_if_ip_valid(&ccb->outbound_addr));
    if (usable) {
      ccb->outbound_port = 0;
    } else {
      zpr_ip_addr_t literal;
      // A proxy given as a literal address has no name to look up, so no other destination remains
      // and the attempt ends.
      if (str2ip(ccb->proxy_name, &literal) == 0) {
        give_up(ccb, restart);
        return;
      }
      int found = sipTransportGetServerAddrPort(ccb->proxy_name, &ccb->reg_addr, &ccb->reg_port, &ccb->srv_handle);
      if (found != 0) ccb->reg_addr = ip_addr_invalid;
      // The retransmission timer keeps its own copy of the destination, so the newly resolved
      // address has to be stored there as well as in the CCB.
      sip_platform_msg_timer_update_destination(ccb->index, &ccb->reg_addr, ccb->reg_port);
      if (found != 0) {
        give_up(ccb, restart);
        return;
      }
    }
  }
  if (ccb->state == SIP_REG_STATE_REGISTERED) return;
  // Counted before the send, because ccsip_register_retry_timer_start derives the next wait from
  // this number.
  ++ccb->retx_counter;
  if (SipDebugRegState) buginf("TOVAK-REG: LINE %d/%d: Resending message: #%d\n", ccb->index, ccb->dn_line, ccb->retx_counter);
  if (sipSPISendLastMessage(ccb)) {
    ccsip_register_retry_timer_start(ccb);
  } else if (!server_mode(ccb)) {
    ccsip_register_cleanup(ccb, restart);
  } else {
    sip_regmgr_ev_tmr_ack_retry(ccb);
  }
}

void set_phase_idle_if_none_registered() {
  if (ccsip_register_all_unregistered()) ccsip_register_state = SIP_REG_IDLE;
}

void ccsip_handle_ev_unreg_2xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  free_sip_message(event->message);
  event->message = nullptr;
  ccb->registered = ccb->reg_expires = ccb->reg_time = 0;
  clean_method_request_trx(ccb, sipMethodRegister, TRUE);
  // The standby's CCB never goes to IDLE here: it stays UNREGISTERING, the state in which the
  // keep-alive expiry is handled, and the next round is timed instead.
  if (server_mode(ccb) && is_backup(ccb)) {
    sip_stop_ack_timer(ccb);
    // A waiting replacement for the standby is put in place between two keep-alives, when no
    // REGISTER to the old one is outstanding any more.
    if (new_standby_available) sip_regmgr_replace_standby(ccb);
    sip_platform_standby_keepalive_timer_start(static_cast<uint32_t>(sip_config_get_keepalive_expires()) * 1000u);
    return;
  }
  sip_reg_sm_change_state(ccb, SIP_REG_STATE_IDLE);
  sip_stop_ack_timer(ccb);
  // Must follow the clearing of registered above, since the phase check looks at that flag on the
  // configured lines.
  set_phase_idle_if_none_registered();
  if (!server_mode(ccb)) nat_reregister_check(ccb);
  platSetSISProtocolVer(1, 0, 0, nullptr);
}

void ccsip_handle_ev_unreg_tmr_ack(sip_ccb_rec_t* ccb, sip_sm_event_rec_t*) {
  log_msg(1067);
  if (server_mode(ccb)) {
    sip_regmgr_ev_tmr_ack_retry(ccb);
  } else {
    ccsip_register_cleanup(ccb, FALSE);
    nat_reregister_check(ccb);
  }
}

void ccsip_handle_ev_standby_keepalive_tmr_expire(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  if (!server_mode(ccb)) {
    ccsip_handle_ev_default(ccb, event);
    return;
  }
  sip_platform_standby_keepalive_timer_stop();
  // Posts a cancel, which sends the next REGISTER with expiry 0. Its 2xx restarts the timer
  // stopped above, and so the cycle goes on.
  ccsip_register_send_msg(SIP_REG_CANCEL, ccb->index);
}

#define D ccsip_handle_ev_default
#define M sip_regmgr_ev_default
// Rows follow the states from IDLE and columns follow the events from E_SIP_REG_REG_REQ, both in
// the order of their constants. There is no row for NONE, hence the minus 1 at the lookup. A new
// state or event needs a row or column at the matching place, since a shifted entry still compiles
// and calls the wrong handler.
const reg_handler_fn gSIPRegSMTable[SIP_REG_STATE_MAX][E_SIP_REG_EV_MAX] = {
    // IDLE
    {ccsip_handle_ev_reg_req, D, D, D, D, D, D, D, ccsip_handle_ev_idle_tmr_expire, D, D, M},
    // REGISTERING
    {ccsip_handle_ev_reg_req, ccsip_handle_ev_reg_cancel, ccsip_handle_ev_1xx, ccsip_handle_ev_2xx,
     ccsip_handle_ev_3xx, ccsip_handle_ev_4xx, ccsip_handle_ev_failure_response, ccsip_handle_ev_tmr_ack,
     ccsip_handle_ev_tmr_expire, D, ccsip_handle_ev_tmr_retry, M},
    // REGISTERED
    {D, ccsip_handle_ev_reg_cancel, D, D, D, D, D, D, ccsip_handle_ev_tmr_expire, D, ccsip_handle_ev_tmr_retry, M},
    // UNREGISTERING
    {D, ccsip_handle_ev_reg_cancel, ccsip_handle_ev_1xx, ccsip_handle_ev_unreg_2xx, ccsip_handle_ev_3xx,
     ccsip_handle_ev_4xx, ccsip_handle_ev_failure_response, ccsip_handle_ev_unreg_tmr_ack, D,
     ccsip_handle_ev_standby_keepalive_tmr_expire, ccsip_handle_ev_tmr_retry, M},
    // IN_FALLBACK
    {M, sip_regmgr_ev_cancel, ccsip_handle_ev_1xx, sip_regmgr_ev_in_fallback_2xx, M, sip_regmgr_ev_fallback_retry,
     sip_regmgr_ev_fallback_retry, sip_regmgr_ev_tmr_ack_retry_event, M, M, sip_regmgr_ev_tmr_ack_retry_event, M},
    // STABILITY_CHECK
    {M, sip_regmgr_ev_cancel, ccsip_handle_ev_1xx, sip_regmgr_ev_stability_check_2xx, M, M, M,
     sip_regmgr_ev_tmr_ack_retry_event, M, sip_regmgr_ev_stability_check_tmr_wait, sip_regmgr_ev_tmr_ack_retry_event,
     M},
    // TOKEN_WAIT
    {M, M, ccsip_handle_ev_1xx, sip_regmgr_ev_token_wait_2xx, M, ccsip_handle_ev_4xx, ccsip_handle_ev_failure_response,
     sip_regmgr_ev_tmr_ack_retry_event, M, sip_regmgr_ev_token_wait_tmr_wait, sip_regmgr_ev_tmr_ack_retry_event,
     sip_regmgr_ev_cleanup},
};
#undef D
#undef M

}  // namespace

// ---- machine ----

int sip_reg_sm_process_event(sip_sm_event_rec_t* event) {
  static const char fname[] = "sip_reg_sm_process_event";
  if (!event) return -1;
  sip_ccb_rec_t* ccb = event->ccb;
  if (!ccb) {
    err_msg("%s: Error: ccb is null. Unable to process event <%d>\n", fname, event->type);
    return -1;
  }
  int state = ccb->state;
  int type = event->type;
  // Both numbers start at 1 in the table, so a CCB still in state 0 or an event of type 0 is
  // refused here before it could give an index of -1.
  if (state < 1 || state > SIP_REG_STATE_MAX || type < 1 || type > E_SIP_REG_EV_MAX) {
    err_msg("%s: Error: illegal state/event pair: (%d <-- %d)\n", fname, state, type);
    return -1;
  }
  if (dump_reg_msg && g_DEFDebug) {
    notice_msg("TOVAK-%s: %d/%d, %s: %s <- %s\n", "SIP_REG_STATE", ccb->dn_line, ccb->index, fname,
               sip_util_reg_state2string(state), sip_util_reg_event2string(type));
  }
  gSIPRegSMTable[state - 1][type - 1](ccb, event);
  return 0;
}

void sip_reg_sm_change_state(sip_ccb_rec_t* ccb, int state) {
  if (!ccb) return;
  if (!g_disable_mass_reg_debug_print && SipDebugRegState) {
    buginf("TOVAK-%s: %d/%d, %s: Registration state change: %s ---> %s\n", "SIP_REG_STATE", ccb->dn_line, ccb->index,
           "sip_reg_sm_change_state", sip_util_reg_state2string(ccb->state), sip_util_reg_state2string(state));
  }
  ccb->state = state;
  // Only the first registration CCB steers this switch. Transitions are logged except when it
  // moves to a state up to REGISTERED during a refresh, which keeps periodic refreshes out of the
  // log.
  if (ccb->index == REG_CCB_START) dump_reg_msg = !(state <= SIP_REG_STATE_REGISTERED && refresh_reg_msg) ? TRUE : FALSE;
}

const char* sip_util_reg_state2string(int state) {
  return state >= 0 && state <= SIP_REG_STATE_MAX ? kStateNames[state] : "SIP_REG_STATE_UNKNOWN";
}

const char* sip_util_reg_event2string(int event) {
  return event >= 1 && event <= E_SIP_REG_EV_MAX ? kEventNames[event] : "SIP_REG_STATE_UNKNOWN";
}

// Translates the SIP stack's answer events to those of this machine. An unknown event gives 0, a
// value that sip_reg_sm_process_event refuses.
int ccsip_register_sip2sipreg_event(int event) {
  switch (event) {
    case E_SIP_1xx: return E_SIP_REG_1xx;
    case E_SIP_2xx: return E_SIP_REG_2xx;
    case E_SIP_3xx: return E_SIP_REG_3xx;
    case E_SIP_FAILURE_RESPONSE: return E_SIP_REG_4xx;
    default:
      err_msg("%s: Error: Unknown event.\n", "ccsip_register_sip2sipreg");
      return 0;
  }
}

int ccsip_register_init() {
  static const char fname[] = "ccsip_register_init";
  ccsip_register_state = SIP_REG_IDLE;
  for (int slot = 0; slot < SIP_REG_ACK_TIMERS; ++slot) {
    // Timers that exist are kept, so a second init does not leak them. After a failure the ones
    // already made remain for ccsip_register_shutdown to destroy.
    if (ack_tmrs[slot]) continue;
    ack_tmrs[slot] = zprCreateTimer("sipAck", SIP_ACK_TIMER, SIP_TMR_EXPIRED, sip_msgq);
    if (!ack_tmrs[slot]) {
      err_msg("%s: timer NOT created: %d\n", fname, slot);
      return -1;
    }
  }
  init_bulk_reg_info();
  ccappInitDWXCapOpt();  // until a server's answer to the bulk REGISTER offers it
  {
    std::lock_guard<std::mutex> guard(date_lock);
    brixa_date_valid = false;
    brixa_date[0] = '\0';
  }
  start_standby_monitor = false;
  return 0;
}

void ccsip_register_shutdown() {
  for (auto& timer : ack_tmrs) {
    if (!timer) continue;
    // Cancelled before it is destroyed, and then nulled, so that the start and stop functions skip
    // it and a later init creates it again.
    zprCancelTimer(timer);
    zprDestroyTimer(timer);
    timer = nullptr;
  }
  start_standby_monitor = false;
}

// ---- commands and timers ----

int ccsip_register_send_msg(uint32_t command, uint16_t ccb_index) {
  static const char fname[] = "ccsip_register_send_msg";
  struct {
    uint32_t index;
    int32_t server_id;
  } record = {ccb_index, UNUSED_PARAM};
  // SIP_REG_UPDATE is sent without looking up a CCB, so its index is not checked and its server id
  // stays UNUSED_PARAM.
  if (command != SIP_REG_UPDATE) {
    sip_ccb_rec_t* ccb = sip_sm_get_ccb_by_index(ccb_index);
    if (!ccb) {
      err_msg("%s: Error: ccb is null.\n", fname);
      return -1;
    }
    if (!ccb->cc_server) {
      // A proxy-mode line has no server record: its commands go without a server id.
      if (ccb->cc_type == CC_CONFIG_BRIXA) {
        err_msg("%s: Error: cc_cfg_table is null.\n", fname);
        return -1;
      }
    } else {
      record.server_id = static_cast<int32_t>(ccb->cc_server->server_index);
    }
  }
  void* buffer = SIPTaskGetBuffer(sizeof(record));
  if (!buffer) {
    err_msg("%s: Error: get buffer failed.\n", fname);
    return -1;
  }
  memcpy(buffer, &record, sizeof(record));
  if (SIPTaskSendMsg(command, buffer, sizeof(record), nullptr) != 0) {
    // The buffer is released here only because the send failed; after a successful send it belongs
    // to the message.
    zprReleaseBuffer(buffer);
    err_msg("%s: Error: send buffer failed.\n", fname);
    return -1;
  }
  if (SipDebugRegState) {
    buginf("TOVAK-REG: %s: command %u for ccb %u (%s)\n", fname, command, ccb_index,
           sip_server_index_name(record.server_id));
  }
  return 1;
}

// Turns a retransmission timeout into a queued command, so that the retry runs through the state
// table like other events. If it cannot be queued, the attempt is ended with a restart, or nothing
// would follow it.
void ccsip_register_timeout_retry(void* data) {
  sip_ccb_rec_t* ccb = static_cast<sip_ccb_rec_t*>(data);
  if (!ccb) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", "ccsip_register_timeout_retry", "null ccb");
    return;
  }
  if (ccsip_register_send_msg(SIP_TMR_REG_RETRY, ccb->index) < 0) ccsip_register_cleanup(ccb, TRUE);
}

int ccsip_register_retry_timer_start(sip_ccb_rec_t* ccb) {
  if (!ccb || ccb->index >= MAX_CCBS) return -1;
  // Doubles the wait with each retransmission up to T2. With T1 at 500 ms and T2 at 4000 ms,
  // counters 1, 2 and 3 give 1000, 2000 and 4000, and counter 4 stays at 4000. The modulo keeps
  // the shift below 32, and a result shifted down to 0 also becomes T2.
  uint32_t duration = static_cast<uint32_t>(sip_config_timer_t1()) << (ccb->retx_counter % 32);
  uint32_t t2 = static_cast<uint32_t>(sip_config_timer_t2());
  if (duration > t2 || duration == 0) duration = t2;
  ccb->retx_restarted = 1;
  sip_msg_timer_rec_t& kept = sipPlatformUISMTimers[ccb->index];
  // Copied out of the slot first, so that the address handed to the timer start does not point
  // into the record kept for the same index.
  zpr_ip_addr_t address = kept.ipaddr;
  if (sip_platform_msg_timer_start(duration, ccb, ccb->index, kept.message_buffer, kept.message_buffer_len,
                                   sipMethodRegister, &address, kept.port, TRUE) != 0) {
    err_msg("TOVAK-FUNC_CALL: LINE %d/%d: %-35s: Error: %s returned error.\n", ccb->index, ccb->dn_line,
            "ccsip_register_retry_timer_start", "sip_platform_msg_timer_start");
    ccb->retx_restarted = 0;
    return -1;
  }
  return 0;
}

void sip_start_ack_timer(sip_ccb_rec_t* ccb) {
  if (!ccb) return;
  zprTimer_t timer = ack_tmrs[ack_slot(ccb)];
  if (!timer) return;
  // Cancelled first, so that a running timer starts over with its full time. The CCB index travels
  // as the timer's data and not as a pointer to the CCB.
  zprCancelTimer(timer);
  if (zprStartTimer(timer, SIP_REG_ACK_TIMER_MS, reinterpret_cast<void*>(static_cast<uintptr_t>(ccb->index))) != 0) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", "sip_start_ack_timer", "zprStartTimer");
  }
}

void sip_stop_ack_timer(sip_ccb_rec_t* ccb) {
  if (!ccb) return;
  zprTimer_t timer = ack_tmrs[ack_slot(ccb)];
  if (timer && zprCancelTimer(timer) != 0) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", "sip_stop_ack_timer", "zprCancelTimer");
  }
}

// TRUE means that the wait is armed and the caller must do nothing more to retry. FALSE, for a
// missing or non-positive value, leaves the failure to the caller. Text without leading digits
// reads as 0 and counts as invalid.
boolean process_retry_after(sip_ccb_rec_t* ccb, sip_message_rec_t* response) {
  const char* text = response ? httpish_msg_get_header_val(response, "Retry-After", nullptr) : nullptr;
  if (!text) return FALSE;
  long value = atol(text);
  if (static_cast<int32_t>(value) <= 0) {
    err_msg("REG %d/%d: %-35s: Error: invalid Retry-After header in response.\n", ccb->index, ccb->dn_line,
            "process_retry_after");
    return FALSE;
  }
  // The attempt timer has to stop, or it would start a new try before the server's wait is over.
  sip_stop_ack_timer(ccb);
  sip_platform_register_expires_timer_start(static_cast<uint32_t>(value) * 1000u, ccb->index);
  return TRUE;
}

void ccsip_register_cleanup(sip_ccb_rec_t* ccb, boolean restart) {
  if (!ccb) return;
  int expires = cfg(CFGID_timerRegisterExpires);
  // Cleared before the phase check below, which would otherwise still count this line as
  // registered.
  ccb->registered = 0;
  if (!is_backup(ccb)) ui_set_sip_registration_state(ccb->dn_line, FALSE);
  sip_stop_ack_timer(ccb);
  // A line that was unregistering gets no retry timer even if restart is asked for, since its
  // binding was being given up.
  if (restart && ccb->state != SIP_REG_STATE_UNREGISTERING) {
    // The backup waits almost a full registration period, 3595 seconds for a configured 3600,
    // while a line tries again after the short fixed wait.
    if (is_backup(ccb)) ccb->reg_expires = static_cast<uint32_t>(expires > 5 ? expires - 5 : expires);
    else ccb->reg_expires = SIP_REG_RETRY_WAIT_S;
    ccb->reg_time = now_seconds();
    sip_platform_register_expires_timer_start(ccb->reg_expires * 1000u, ccb->index);
  }
  sip_reg_sm_change_state(ccb, SIP_REG_STATE_IDLE);
  set_phase_idle_if_none_registered();
  // The clean-up re-initialises the CCB; the wait it just set is kept.
  uint32_t wait = ccb->reg_expires;
  uint32_t when = ccb->reg_time;
  sip_sm_call_cleanup(ccb);
  ccb->reg_expires = wait;
  ccb->reg_time = when;
}

// Sends one REGISTER as the start of a new exchange. Unlike fresh_attempt it also clears the
// challenge and 423 counters, and it neither starts the attempt timer nor changes the state, which
// is left to the caller.
boolean ccsip_register_send_fresh(sip_ccb_rec_t* ccb, int expires) {
  if (!ccb) return FALSE;
  clean_method_request_trx(ccb, sipMethodRegister, TRUE);
  sip_util_get_new_call_id(ccb);
  ccb->auth_state = ccb->auth_retries = ccb->interval_retries = ccb->retx_counter = 0;
  // The stored period is cleared, and only the request carries the expiry passed in.
  ccb->reg_expires = 0;
  char name[128];
  line_name(ccb, name, sizeof(name));
  return sipSPISendRegister(ccb, FALSE, name, expires) ? TRUE : FALSE;
}

// ---- credentials ----

void cred_get_line_credentials_r(int line, char* user, int user_size, char* password, int password_size) {
  auto usable = [](const char* text) { return text[0] && zpr_strcasecmp(text, "UNPROVISIONED") != 0; };
  if (user && user_size > 0) {
    config_get_line_string(CFGID_LINE_AuthName, user, line, user_size);
    if (!usable(user)) config_get_line_string(CFGID_LINE_AuthName, user, 1, user_size);
  }
  if (password && password_size > 0) {
    config_get_line_string(CFGID_LINE_Passwd, password, line, password_size);
    if (!usable(password)) config_get_line_string(CFGID_LINE_Passwd, password, 1, password_size);
  }
}

boolean cred_get_credentials_r(sip_ccb_rec_t* ccb, char* user, int user_size, char* password, int password_size) {
  if (!ccb) return FALSE;
  // Shares its counter with answer_challenge. Starting from 0, three calls hand out credentials
  // and the fourth returns FALSE without touching the buffers.
  if ((ccb->auth_state & 2u) && ccb->auth_retries > 2) return FALSE;
  ccb->auth_state |= 2u;
  ++ccb->auth_retries;
  cred_get_line_credentials_r(ccb->dn_line, user, user_size, password, password_size);
  return TRUE;
}

// ---- queries ----

int ccsip_register_get_register_state() { return ccsip_register_state; }
void ccsip_register_set_register_state(int phase) { ccsip_register_state = phase; }

const char* ccsip_register_state_name(int phase) {
  return phase >= 0 && phase <= SIP_REG_NO_STANDBY ? kPhaseNames[phase] : "UNDEFINED";
}

const char* ccsip_register_reg_state_name(int state) {
  static const char* const names[] = {"NONE", "IDLE", "REGISTERING", "REGISTERED"};
  return state >= 0 && state <= 3 ? names[state] : "UNDEFINED";
}

int ccsip_last_reg_fail_reason() { return registration_failure_reason; }
void ccsip_update_last_reg_fail_reason(int reason) { registration_failure_reason = reason; }

boolean ccsip_is_line_registered(int line) {
  int last = ccsip_get_last_line_button_present();
  for (int index = REG_CCB_START; index < REG_CCB_START + last; ++index) {
    const sip_ccb_rec_t& ccb = gGlobInfo.ccbs[index];
    // Goes by the CCB's state and not by its registered flag, so a line that has left REGISTERED
    // for another state gives FALSE. The first CCB with this dn_line decides.
    if (ccb.dn_line == line) return ccb.state == SIP_REG_STATE_REGISTERED ? TRUE : FALSE;
  }
  return FALSE;
}

// Lines that are not configured are skipped, so the result is TRUE if there is none to check.
boolean ccsip_register_all_registered() {
  int last = ccsip_get_last_line_button_present();
  for (int line = 1; line <= last; ++line) {
    if (line_configured(line) && !gGlobInfo.ccbs[REG_CCB_START + line - 1].registered) return FALSE;
  }
  return TRUE;
}

boolean ccsip_register_all_unregistered() {
  int last = ccsip_get_last_line_button_present();
  for (int line = 1; line <= last; ++line) {
    if (line_configured(line) && gGlobInfo.ccbs[REG_CCB_START + line - 1].registered == 1) return FALSE;
  }
  return TRUE;
}

// On FALSE the buffer holds an empty string. It takes no size, so the caller must provide 64
// bytes, the size of the stored date.
boolean ccsip_get_brixa_date(char* buffer) {
  if (!buffer) return FALSE;
  std::lock_guard<std::mutex> guard(date_lock);
  if (!brixa_date_valid) {
    buffer[0] = '\0';
    return FALSE;
  }
  sstrncpy(buffer, brixa_date, 63);
  return TRUE;
}

boolean ccsip_does_zpx_support_bfcp() {
  uint32_t major = 0, minor = 0, additional = 0;
  char name[64] = "";
  platGetSISProtocolVer(&major, &minor, &additional, name);
  // Either the protocol version of 5.2 or the result of the bulk registration is enough.
  return (major == 5 && minor == 2) || ccsip_bulkreg_does_zpx_support_bfcp() ? TRUE : FALSE;
}

void update_sis_protocol_version(sip_message_rec_t* response) {
  const char* supported = response ? httpish_msg_get_cached_header_val(response, CACHED_SUPPORTED) : nullptr;
  if (supported) {
    static const char* const tags[] = {"X-kestrava-sis-", "X-kestrava-dwx-sis-"};
    for (const char* tag : tags) {
      const char* at = zpr_strcasestr(supported, tag);
      // "X-kestrava-sis-" is also found inside "X-kestrava-dwx-sis-": only a whole tag counts.
      while (at && tag == tags[0] && at != supported && at[-1] == '-') at = zpr_strcasestr(at + 1, tag);
      if (!at) continue;
      unsigned major = 0, minor = 0, additional = 0;
      // All three numbers must be present: "5.2.0" after the tag stores 5, 2 and 0. A tag followed
      // by anything less leaves the stored version as it was, because the return below also skips
      // the default.
      if (sscanf(at + strlen(tag), "%u.%u.%u", &major, &minor, &additional) == 3) {
        platSetSISProtocolVer(major, minor, additional, tag);
      }
      return;
    }
  }
  // An answer that names neither tag, or has no Supported header, sets the version back to 1.0.0,
  // so a value from an earlier server does not linger.
  platSetSISProtocolVer(1, 0, 0, "X-kestrava-sis-");
}

void sip_get_supported_options_2xx(sip_ccb_rec_t* ccb, sip_message_rec_t* response) {
  if (!ccb) return;
  const char* supported = response ? httpish_msg_get_cached_header_val(response, CACHED_SUPPORTED) : nullptr;
  // A missing header or option gives 0, which also clears what an earlier answer had set.
  uint32_t mask = supported && zpr_strcasestr(supported, "X-kestrava-srtp-fallback") ? SIP_REG_SUPPORTED_SRTP_FALLBACK : 0;
  ccb->supported_mask = mask;
  int line = ccb->index - REG_CCB_START + 1;
  // The range check keeps CCBs outside the line range, such as the backup, from writing past the
  // array; for them only the CCB's own mask is set.
  if (line >= 1 && line <= MAX_REG_LINES) reg_srtp_fallback[line - 1] = mask;
}
