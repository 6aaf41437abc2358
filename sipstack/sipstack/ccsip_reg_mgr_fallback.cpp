// Fallback monitoring: the better servers that are down are watched with Expires 0
// REGISTERs; one that answers (and, after a wide-area outage, stays up) is asked for the
// registration token, and the lines go back to it once the application task agrees.

#include <cstdlib>
#include <cstring>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/sipstack/ccsip_checks.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_platform_notify.h"
#include "sipstack/sipstack/ccsip_reg_mgr.h"
#include "sipstack/sipstack/ccsip_register.h"
#include "sipstack/sipstack/ccsip_register_bulk.h"
#include "sipstack/sipstack/ccsip_request_senders.h"
#include "sipstack/sipstack/ccsip_trx.h"
#include "sipstack/sipstack/sip_platform_timers.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/sipstack/sip_tcp_conn.h"
#include "sipstack/sipstack/sip_udp_channel.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/sip_config.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

const char kTokenTarget[] = "<urn:X-kestrava-remotecc:token-registration>";

sip_fallback_ccb_rec_t* fallback_list = nullptr;

struct {
  uint16_t index;
  uint8_t free;
} fallback_lines_available[MAX_FALLBACK_CCBS] = {{60, 1}, {61, 1}, {62, 1}};

int cfg(int id) { return static_cast<int>(ccsip_config_int(id)); }

int keepalive() { return sip_config_get_keepalive_expires(); }
uint32_t retry_seconds() {
  int ka = keepalive();
  return static_cast<uint32_t>(ka < 300 ? ka : 300);
}

int index_of(const sip_server_rec_t* server) { return server ? static_cast<int>(server->server_index) : UNUSED_PARAM; }

zprTimer_t timer_of(void* handle) { return static_cast<zprTimer_t>(handle); }

void stop_timer(void* handle) {
  zprTimer_t timer = timer_of(handle);
  if (timer && zprCancelTimer(timer) != 0) err_msg("%s failed!\n", "sip_regmgr_fallback_generic_timer_stop");
}

void destroy_timer(void*& handle) {
  zprTimer_t timer = timer_of(handle);
  if (timer) {
    zprCancelTimer(timer);
    zprDestroyTimer(timer);
  }
  handle = nullptr;
}

void send_monitoring_register(sip_ccb_rec_t* ccb) { ccsip_register_send_fresh(ccb, 0); }

sip_fallback_ccb_rec_t* record_of(const sip_ccb_rec_t* ccb) {
  for (sip_fallback_ccb_rec_t* r = fallback_list; r; r = r->next) {
    if (r->ccb == ccb) return r;
  }
  return nullptr;
}

bool in_list(const sip_fallback_ccb_rec_t* record) {
  for (sip_fallback_ccb_rec_t* r = fallback_list; r; r = r->next) {
    if (r == record) return true;
  }
  return false;
}

void unlink(sip_fallback_ccb_rec_t* record) {
  for (sip_fallback_ccb_rec_t** at = &fallback_list; *at; at = &(*at)->next) {
    if (*at == record) {
      *at = record->next;
      record->next = nullptr;
      return;
    }
  }
  err_msg("%s: sll_remove error for fallback_ccb\n", "sip_regmgr_free_fallback_ccb");
}

bool read_code(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event, const char* fname, int* code) {
  if (!event->message || sipGetResponseCode(event->message, code) != 0) {
    err_msg("TOVAK-REG: LINE %d/%d: %-35s: Error: SIP response code\n", ccb->index, ccb->dn_line, fname);
    return false;
  }
  return true;
}

void free_event_message(sip_sm_event_rec_t* event) {
  if (event && event->message) {
    free_sip_message(event->message);
    event->message = nullptr;
  }
}

}  // namespace

// ---- the list ----

int sip_regmgr_get_fallback_line_num() {
  for (auto& entry : fallback_lines_available) {
    if (entry.free) {
      entry.free = 0;
      return entry.index;
    }
  }
  return 0;
}

void sip_regmgr_return_fallback_line_num(int index) {
  for (auto& entry : fallback_lines_available) {
    if (entry.index == index) {
      entry.free = 1;
      return;
    }
  }
  err_msg("Invalid index for fallback_lines_available %d\n", index);
}

int sip_regmgr_fallback_count() {
  int count = 0;
  for (sip_fallback_ccb_rec_t* r = fallback_list; r; r = r->next) ++count;
  return count;
}

int sip_regmgr_create_fallback_ccb(int server_index, int line) {
  static const char fname[] = "sip_regmgr_create_fallback_ccb";
  if (line < 1 || line > MAX_REG_LINES) {
    err_msg("SIP : %s : Args check: DN <%d> out of bounds.\n", fname, line);
    return 0;
  }
  if (server_index < 0 || server_index > BOCQ_BRIXA) {
    err_msg("SIP : %s : brixa id <%d> out of bounds.\n", fname, server_index);
    return 0;
  }
  if (sip_regmgr_find_fallback_ccb_by_brixaid(server_index, nullptr)) {
    if (SipDebugRegState) buginf("%s: fallback ccb exists  for brixaid %d\n", fname, server_index);
    return 1;
  }
  int index = sip_regmgr_get_fallback_line_num();
  if (!index) {
    buginf("%s: couldn't get fallback line for brixaid %d\n", fname, server_index);
    return 0;
  }
  auto* record = static_cast<sip_fallback_ccb_rec_t*>(zpr_calloc(1, sizeof(sip_fallback_ccb_rec_t)));
  if (!record) {
    err_msg("%s: Memalloc failed for fallback ccb for BRIXA-id %d\n", fname, server_index);
    sip_regmgr_return_fallback_line_num(index);
    return 0;
  }
  record->wait_timer = zprCreateTimer("sipWait", SIP_WAIT_TIMER, SIP_TMR_EXPIRED, sip_msgq);
  record->retry_timer = zprCreateTimer("sipRetry", SIP_RETRY_TIMER, SIP_TMR_EXPIRED, sip_msgq);
  if (!record->wait_timer || !record->retry_timer) {
    err_msg("%s: failed to create one or more UISM timers\n", fname);
    destroy_timer(record->wait_timer);
    destroy_timer(record->retry_timer);
  }
  record->tls_retry = 0;
  auto* ccb = static_cast<sip_ccb_rec_t*>(zpr_calloc(1, sizeof(sip_ccb_rec_t)));
  if (!ccb) {
    err_msg("%s: Memalloc failed for ccb for BRIXA-id %d\n", fname, server_index);
    sip_regmgr_return_fallback_line_num(index);
    sip_regmgr_clean_fallback_ccb(record);
    zpr_free(record);
    return 0;
  }
  sip_sm_ccb_init(ccb, static_cast<uint16_t>(index), static_cast<uint16_t>(line), SIP_REG_STATE_UNREGISTERING);
  ccb->cc_type = CC_CONFIG_BRIXA;
  sip_server_rec_t* server = BRIXA_Config_Table[line - 1][server_index];
  ccb->cc_server = server;
  if (server) {
    sstrncpy(ccb->proxy_name, server->address, MAX_IPADDR_STR_LEN);
    ccb->reg_addr = server->ip;
    ccb->reg_port = server->port;
    ccb->dest_sip_addr = server->ip;
    ccb->dest_sip_port = server->port;
    ccb->local_port = server->listen_port;
  }
  record->ccb = ccb;
  sip_fallback_ccb_rec_t** tail = &fallback_list;
  while (*tail) tail = &(*tail)->next;
  *tail = record;
  if (SipDebugRegState) {
    buginf("%s: Created fallback ccb for %s:%d with line %d\n", fname, server ? server->address : "", server ? server->port : 0,
           index);
  }
  return 1;
}

void sip_regmgr_clean_fallback_ccb(sip_fallback_ccb_rec_t* record) {
  if (!record) return;
  if (record->ccb) {
    int index = record->ccb->index;
    if (index >= REG_FALLBACK_CCB_START && index < REG_FALLBACK_CCB_START + MAX_FALLBACK_CCBS) {
      sip_regmgr_return_fallback_line_num(index);
    } else {
      err_msg("Invalid index for fallback_lines_available %d\n", index);
    }
  }
  destroy_timer(record->wait_timer);
  record->tls_retry = 0;
  destroy_timer(record->retry_timer);
  if (record->ccb) {
    sip_stop_ack_timer(record->ccb);
    if (token_ccb == record->ccb) token_ccb = nullptr;
    sip_sm_call_cleanup(record->ccb);
    sip_sm_ccb_free_contents(record->ccb);
    zpr_free(record->ccb);
    record->ccb = nullptr;
  }
}

void sip_regmgr_free_fallback_ccb(sip_ccb_rec_t* ccb) {
  sip_fallback_ccb_rec_t* record = record_of(ccb);
  if (!record) return;
  sip_regmgr_clean_fallback_ccb(record);
  unlink(record);
  zpr_free(record);
}

void sip_regmgr_free_fallback_ccb_list() {
  while (fallback_list) {
    sip_fallback_ccb_rec_t* record = fallback_list;
    fallback_list = record->next;
    sip_regmgr_clean_fallback_ccb(record);
    zpr_free(record);
  }
}

sip_fallback_ccb_rec_t* sip_regmgr_get_fallback_record_by_index(int index) {
  for (sip_fallback_ccb_rec_t* r = fallback_list; r; r = r->next) {
    if (r->ccb && r->ccb->index == index) return r;
  }
  return nullptr;
}

sip_ccb_rec_t* sip_regmgr_get_fallback_ccb_by_index(int index) {
  sip_fallback_ccb_rec_t* record = sip_regmgr_get_fallback_record_by_index(index);
  return record ? record->ccb : nullptr;
}

boolean sip_regmgr_find_fallback_ccb_by_brixaid(int server_index, sip_ccb_rec_t** ccb) {
  for (sip_fallback_ccb_rec_t* r = fallback_list; r; r = r->next) {
    if (r->ccb && r->ccb->cc_server && index_of(r->ccb->cc_server) == server_index) {
      if (ccb) *ccb = r->ccb;
      return TRUE;
    }
  }
  return FALSE;
}

sip_ccb_rec_t* sip_regmgr_find_fallback_ccb_by_addr_port(const zpr_ip_addr_t* ip, uint16_t port,
                                                         sip_server_rec_t** server) {
  if (server) *server = nullptr;
  if (!ip) return nullptr;
  for (sip_fallback_ccb_rec_t* r = fallback_list; r; r = r->next) {
    sip_server_rec_t* s = r->ccb ? r->ccb->cc_server : nullptr;
    if (s && util_compare_ip(&s->ip, ip) && s->port == port) {
      if (server) *server = s;
      return r->ccb;
    }
  }
  return nullptr;
}

boolean sip_regmgr_find_fallback_ccb_by_callid(const char* call_id, sip_ccb_rec_t** ccb) {
  if (!call_id) return FALSE;
  for (sip_fallback_ccb_rec_t* r = fallback_list; r; r = r->next) {
    if (r->ccb && strcmp(r->ccb->sip_call_id, call_id) == 0) {
      if (ccb) *ccb = r->ccb;
      return TRUE;
    }
  }
  return FALSE;
}

sip_ccb_rec_t* sip_regmgr_get_fallback_ccb_list(void** cursor) {
  if (!cursor) return nullptr;
  auto* at = static_cast<sip_fallback_ccb_rec_t*>(*cursor);
  at = at ? at->next : fallback_list;
  *cursor = at;
  return at ? at->ccb : nullptr;
}

// ---- timers ----

void sip_regmgr_retry_timer_start(sip_fallback_ccb_rec_t* record) {
  if (!record || !record->retry_timer || !record->ccb) return;
  zprCancelTimer(timer_of(record->retry_timer));
  record->ccb->retx_restarted = 1;
  if (zprStartTimer(timer_of(record->retry_timer), retry_seconds() * 1000u, record) != 0) record->ccb->retx_restarted = 0;
}

void sip_regmgr_wait_timer_start(sip_fallback_ccb_rec_t* record, uint32_t seconds) {
  if (!record || !record->wait_timer) return;
  zprCancelTimer(timer_of(record->wait_timer));
  zprStartTimer(timer_of(record->wait_timer), seconds * 1000u, record);
}

void sip_regmgr_tls_retry_timer_start(sip_fallback_ccb_rec_t* record) {
  if (!record || !record->retry_timer) return;
  uint32_t full = retry_seconds();
  uint32_t seconds = 8;
  if (!record->tls_retry) {
    record->tls_retry = 1;
  } else {
    seconds = full > 8 ? full - 8 : full;
    record->tls_retry = 0;
  }
  if (SipDebugRegState) buginf("Starting TLS timer (%u sec)\n", seconds);
  zprCancelTimer(timer_of(record->retry_timer));
  zprStartTimer(timer_of(record->retry_timer), seconds * 1000u, record);
}

void sip_regmgr_set_stability_total_msgs(sip_fallback_ccb_rec_t* record) {
  if (!record) return;
  int ka = keepalive();
  record->stability_count = ka > 0 ? cfg(CFGID_connectionMonitorDuration) / ka : 0;
}

void sip_regmgr_start_all_fallback_timer() {
  for (sip_fallback_ccb_rec_t* r = fallback_list; r; r = r->next) sip_regmgr_retry_timer_start(r);
}

void sip_regmgr_stop_all_fallback_timer() {
  for (sip_fallback_ccb_rec_t* r = fallback_list; r; r = r->next) {
    stop_timer(r->retry_timer);
    stop_timer(r->wait_timer);
  }
}

void sip_regmgr_retry_timeout_expire(void* data) {
  auto* record = static_cast<sip_fallback_ccb_rec_t*>(data);
  if (!record || !in_list(record)) {
    buginf("%s: No Match Found\n", "sip_regmgr_retry_timeout_expire");
    return;
  }
  if (!record->ccb) {
    buginf("%s: CCB is NULL\n", "sip_regmgr_retry_timeout_expire");
    return;
  }
  ccsip_register_send_msg(SIP_TMR_REG_RETRY, record->ccb->index);
}

void sip_regmgr_wait_timeout_expire(void* data) {
  auto* record = static_cast<sip_fallback_ccb_rec_t*>(data);
  if (!record || !in_list(record) || !record->ccb) return;
  stop_timer(record->wait_timer);
  ccsip_register_send_msg(SIP_TMR_REG_WAIT, record->ccb->index);
}

// ---- monitoring ----

void sip_regmgr_trigger_fallback_monitor() {
  for (sip_fallback_ccb_rec_t* r = fallback_list; r; r = r->next) {
    sip_ccb_rec_t* ccb = r->ccb;
    if (!ccb) continue;
    if (ccb->state != SIP_REG_STATE_UNREGISTERING) {
      if (SipDebugRegState) buginf("fallback is in progress ccb idx=%d\n", ccb->index);
      continue;
    }
    sip_util_get_new_call_id(ccb);
    ccb->auth_retries = ccb->interval_retries = ccb->auth_state = ccb->retx_counter = ccb->reg_expires = 0;
    sip_reg_sm_change_state(ccb, SIP_REG_STATE_IN_FALLBACK);
    if (ccb->cc_server && ccb->cc_server->handle != -1) send_monitoring_register(ccb);
    sip_regmgr_retry_timer_start(r);
    if (SipDebugRegState) buginf("Started monitoring %s:%d\n", ccb->proxy_name, ccb->reg_port);
  }
}

void sip_regmgr_ev_cancel(sip_ccb_rec_t* ccb, sip_sm_event_rec_t*) { send_monitoring_register(ccb); }

void sip_regmgr_ev_in_fallback_2xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  clean_method_request_trx(ccb, sipMethodRegister, TRUE);
  int code = 0;
  if (read_code(ccb, event, "sip_regmgr_ev_in_fallback_2xx", &code)) {
    sip_stop_ack_timer(ccb);
    if (sip_fallback_ccb_rec_t* record = record_of(ccb)) stop_timer(record->retry_timer);
    sip_regmgr_check_and_transition(ccb);
  }
  free_event_message(event);
}

void sip_regmgr_ev_fallback_retry(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  // A branch server counts as up on any answer.
  if (ccb->cc_server && index_of(ccb->cc_server) == BOCQ_BRIXA) {
    sip_regmgr_ev_in_fallback_2xx(ccb, event);
    return;
  }
  sip_stop_ack_timer(ccb);
  sip_regmgr_retry_timer_start(record_of(ccb));
  free_event_message(event);
}

void sip_regmgr_check_and_transition(sip_ccb_rec_t* ccb) {
  static const char fname[] = "sip_regmgr_check_and_transition";
  if (!ccb) {
    err_msg("%s: Received event for invalid ccb\n", fname);
    return;
  }
  sip_fallback_ccb_rec_t* record = record_of(ccb);
  if (wan_failure) {
    sip_reg_sm_change_state(ccb, SIP_REG_STATE_STABILITY_CHECK);
    sip_regmgr_set_stability_total_msgs(record);
    if (SipDebugRegState) buginf("%s: Starting stability msg count as %d\n", fname, record ? record->stability_count : 0);
    sip_regmgr_wait_timer_start(record, static_cast<uint32_t>(keepalive()));
    return;
  }
  sip_server_rec_t* s = ccb->cc_server;
  sip_server_rec_t* a = BRIXA_Active_Standby_Table.active;
  int sid = index_of(s);
  // With no active server (a pass-through), any answering server counts as better.
  int aid = a && a != &BRIXA_Dummy_Entry ? index_of(a) : MAX_BRIXA;
  if (sid < aid) {
    if (sip_platform_is_phone_idle() && !BRIXA_Fallback_Table) {
      if (sip_regmgr_send_refer(ccb)) sip_regmgr_retry_timer_start(record);
    } else {
      if (SipDebugRegState) buginf("%s: phone not idle or fallback brixa entry non NULL\n", fname);
      sip_reg_sm_change_state(ccb, SIP_REG_STATE_IN_FALLBACK);
      sip_regmgr_retry_timer_start(record);
    }
    return;
  }
  if (s == a) {
    if (SipDebugRegState) buginf("%s: Current brixa coming back up is the current active brixa\n", fname);
    return;
  }
  sip_ccb_rec_t* backup = &gGlobInfo.ccbs[REG_BACKUP_CCB];
  sip_server_rec_t* standby = BRIXA_Active_Standby_Table.standby;
  if (standby && index_of(standby) < sid) {
    buginf("%s: Freeing the fallback ccb for %d brixa as current standby is %d brixa!\n", fname, sid, index_of(standby));
    sip_regmgr_free_fallback_ccb(ccb);
    return;
  }
  if (standby) {
    bool busy = get_method_request_trx_index(backup, sipMethodRegister, TRUE) >= 0;
    if (busy) {
      if (!new_standby_available || index_of(new_standby_available) > sid) new_standby_available = s;
      return;
    }
    sip_regmgr_close_server(standby);
  }
  ui_set_brixa_conn_status(s ? s->address : "", 1);
  sip_regmgr_setup_new_standby_ccb(sid);
  sip_regmgr_free_fallback_ccb(ccb);
  if (SipDebugRegState) buginf("%s: Start monitoring new standby cc\n", fname);
  ccsip_register_send_msg(SIP_REG_CANCEL, REG_BACKUP_CCB);
}

void sip_regmgr_fallback_tmr_ack_retry(sip_ccb_rec_t* ccb) {
  static const char fname[] = "sip_regmgr_ev_tmr_ack_retry";
  sip_fallback_ccb_rec_t* record = record_of(ccb);
  if (ccb->state == SIP_REG_STATE_STABILITY_CHECK && record) stop_timer(record->wait_timer);
  if (ccb->state == SIP_REG_STATE_STABILITY_CHECK || ccb->state == SIP_REG_STATE_TOKEN_WAIT) {
    sip_reg_sm_change_state(ccb, SIP_REG_STATE_IN_FALLBACK);
    sip_server_rec_t* a = BRIXA_Active_Standby_Table.active;
    if (a && index_of(a) == BOCQ_BRIXA) wan_failure = true;
  }
  sip_server_rec_t* s = ccb->cc_server;
  sip_server_rec_t* standby = BRIXA_Active_Standby_Table.standby;
  if (standby && s && index_of(standby) < index_of(s)) {
    buginf("%s: Freeing the fallback ccb for %d brixa as current standby is %d brixa!. conn_type=%d\n", fname,
           index_of(s), index_of(standby), s->conn_type);
    if (s->conn_type != CONN_UDP && s->handle != -1) sip_regmgr_close_server(s);
    sip_regmgr_free_fallback_ccb(ccb);
    return;
  }
  if (ccb->cc_type == CC_CONFIG_BRIXA && s && s->handle == -1) {
    int line = ccb->dn_line >= 1 ? ccb->dn_line : 1;
    bool tls = s->conn_type == CONN_TLS && (s->sec_level == 1 || s->sec_level == 2);
    if (tls) {
      if (record && record->tls_retry) {
        sip_regmgr_tls_retry_timer_start(record);
        return;
      }
      sip_tcp_conn_req_rec_t request = {s->ip, s->port, 0};
      int handle = sip_tls_create_connection(&request, FALSE, s->sec_level, get_secure_connection_mode(index_of(s)));
      if (handle == -1) {
        err_msg("%s: Error: sip_platform_tcp_channel_create(server addr=%s, server port=%d) failed.\n", fname,
                s->address, s->port);
        sip_regmgr_retry_timer_start(record);
        return;
      }
      phone_local_tcp_port[index_of(s)] = request.local_port;
      sipTransportSetServerHandleAndPort(handle, request.local_port, s);
      ccb->local_port = request.local_port;
      sip_regmgr_tls_retry_timer_start(record);
      return;
    }
    sip_transport_setup_cc_conn(line, index_of(s));
    if (s->handle == -1) {
      err_msg("%s: Error: sip_platform_tcp_channel_create(server addr=%s, server port=%d) failed.\n", fname, s->address,
              s->port);
      sip_regmgr_retry_timer_start(record);
      return;
    }
    // The port the device listens on (for UDP the configured SIP port, not a fixed 5060).
    ccb->local_port = s->listen_port ? s->listen_port : sipTransportGetListenPort(line, ccb);
  }
  send_monitoring_register(ccb);
  sip_regmgr_retry_timer_start(record);
}

// ---- stability check and token ----

void sip_regmgr_ev_stability_check_tmr_wait(sip_ccb_rec_t* ccb, sip_sm_event_rec_t*) {
  ccsip_register_send_msg(SIP_REG_CANCEL, ccb->index);
  sip_regmgr_retry_timer_start(record_of(ccb));
}

void sip_regmgr_ev_stability_check_2xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  clean_method_request_trx(ccb, sipMethodRegister, TRUE);
  int code = 0;
  if (read_code(ccb, event, "sip_regmgr_ev_stability_check_2xx", &code)) {
    sip_fallback_ccb_rec_t* record = record_of(ccb);
    if (record) {
      stop_timer(record->retry_timer);
      if (record->stability_count > 0) --record->stability_count;
      if (record->stability_count > 0) {
        sip_regmgr_wait_timer_start(record, static_cast<uint32_t>(keepalive()));
      } else {
        wan_failure = false;
        sip_regmgr_check_and_transition(ccb);
      }
    }
  }
  free_event_message(event);
}

boolean sip_regmgr_send_refer(sip_ccb_rec_t* ccb) {
  clean_method_request_trx(ccb, sipMethodRefer, TRUE);
  if (sipSPISendRefer(ccb, kTokenTarget)) {
    sip_reg_sm_change_state(ccb, SIP_REG_STATE_TOKEN_WAIT);
    if (SipDebugRegState) buginf("Successfully sent a REFER for token registration!\n");
    return TRUE;
  }
  err_msg("Error while trying to send REFER for token registration!\n");
  return FALSE;
}

void sip_regmgr_ev_token_wait_2xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  static const char fname[] = "sip_regmgr_ev_token_wait_2xx";
  clean_method_request_trx(ccb, sipMethodRegister, TRUE);
  int code = 0;
  read_code(ccb, event, fname, &code);
  sip_stop_ack_timer(ccb);
  sip_fallback_ccb_rec_t* record = record_of(ccb);
  if (record) stop_timer(record->wait_timer);
  if (BRIXA_Fallback_Table && BRIXA_Fallback_Table == ccb->cc_server && token_ccb == ccb) {
    // This server already holds the token (a pass-through chose it and told the application):
    // the answer to its Expires 0 REGISTER only confirms it. Leaving TOKEN_WAIT here would make
    // the clean-up event that moves the lines find nothing to do.
    if (SipDebugRegState) buginf("%s: token already held by this server\n", fname);
  } else if (BRIXA_Fallback_Table) {
    sip_reg_sm_change_state(ccb, SIP_REG_STATE_IN_FALLBACK);
    sip_regmgr_retry_timer_start(record);
  } else {
    sip_server_rec_t* s = ccb->cc_server;
    BRIXA_Fallback_Table = s;
    fallback_rsp_completed = false;
    token_ccb = ccb;
    setUnregReason(18, nullptr);
    sip_server_rec_t* a = BRIXA_Active_Standby_Table.active;
    if (config_update_required || (cfg(CFGID_farlMode) && sip_regmgr_get_cc_mode() == 1) ||
        (a && index_of(a) == BOCQ_BRIXA)) {
      config_update_required = false;
      notice_msg("TOVAK-REGMGR: Falling back from BOCQ or detected a config mismatch. Phone Will Restart\n");
      notice_msg("TOVAK-REGMGR: !!!!Fallback, before reset, set mode to fallback ORVEX %d\n", index_of(s));
      platform_cc_mode_notify(index_of(s));
      platform_reset_req(2);
    } else {
      sip_platform_fallback_ind(index_of(s));
    }
  }
  free_event_message(event);
}

void sip_regmgr_ev_token_wait_4xx_n_5xx(sip_ccb_rec_t* ccb, sip_message_rec_t* response) {
  clean_method_request_trx(ccb, sipMethodRegister, TRUE);
  int code = 0;
  if (!response || sipGetResponseCode(response, &code) != 0) {
    err_msg("TOVAK-REG: LINE %d/%d: %-35s: Error: SIP response code\n", ccb->index, ccb->dn_line,
            "sip_regmgr_ev_token_wait_4xx_n_5xx");
    return;
  }
  sip_stop_ack_timer(ccb);
  sip_fallback_ccb_rec_t* record = record_of(ccb);
  if (record) stop_timer(record->wait_timer);
  if (code == 486 || code == 503) {
    const char* text = httpish_msg_get_header_val(response, "Retry-After", nullptr);
    int seconds = text ? atoi(text) : 0;
    if (seconds <= 0) seconds = keepalive();
    if (SipDebugRegState) buginf("Received a 486/503 response! Started timer with retry-after for %d secs\n", seconds);
    sip_regmgr_wait_timer_start(record, static_cast<uint32_t>(seconds));
    return;
  }
  sip_reg_sm_change_state(ccb, SIP_REG_STATE_IN_FALLBACK);
  sip_regmgr_retry_timer_start(record);
}

void sip_regmgr_ev_token_wait_tmr_wait(sip_ccb_rec_t* ccb, sip_sm_event_rec_t*) {
  sip_regmgr_send_refer(ccb);
  sip_regmgr_retry_timer_start(record_of(ccb));
}

// ---- moving the lines back ----

void sip_regmgr_phone_idle(boolean waited) {
  if (waited) {
    platform_reg_fallback_cfm();
    BRIXA_Fallback_Table = nullptr;
    if (token_ccb) sip_regmgr_send_refer(token_ccb);
    return;
  }
  ccsip_register_cancel(TRUE, FALSE);
  if (!token_ccb || ccsip_register_send_msg(SIP_REG_CLEANUP, token_ccb->index) < 0) {
    err_msg("%s: failed to send SIP_REG_CLEANUP\n", "sip_regmgr_phone_idle");
  }
  sip_platform_notify_timer_start(REGMGR_NOTIFY_TIMER_MS);
}

void sip_regmgr_ev_cleanup(sip_ccb_rec_t* ccb, sip_sm_event_rec_t*) {
  static const char fname[] = "sip_regmgr_ev_cleanup";
  sip_ccb_rec_t* prime = &gGlobInfo.ccbs[REG_CCB_START];
  if (!ccb) {
    err_msg("%s: invalid ccb or line_ccb\n", fname);
    return;
  }
  sip_server_rec_t* old = prime->cc_server;
  sip_server_rec_t* s = ccb->cc_server;
  sip_regmgr_setup_new_active_ccb(s);
  sip_regmgr_free_fallback_ccb(ccb);
  if (fallback_rsp_completed) {
    ccsip_register_state = SIP_REG_IDLE;
    ccsip_register_all_lines();
    BRIXA_Fallback_Table = nullptr;
  } else {
    sip_regmgr_register_lines(TRUE, FALSE);
    prime_line_registered_first = true;
  }
  if (sip_server_rec_t* standby = BRIXA_Active_Standby_Table.standby) {
    ui_set_brixa_conn_status(standby->address, 0);
    if (standby->conn_type == CONN_UDP && standby->handle != -1 && standby != old) {
      sip_platform_udp_channel_destroy(standby->handle);
      standby->handle = -1;
    }
  }
  if (old && old != s && old != &BRIXA_Dummy_Entry) {
    if (old->conn_type == CONN_UDP) {
      if (old->handle != -1) sip_platform_udp_channel_destroy(old->handle);
      old->handle = -1;
    } else if (old->handle != -1) {
      int connid = sip_tcp_fd_to_connid(old->handle);
      if (connid >= 0) sip_tcp_purge_entry(connid);
      old->handle = -1;
      if (SipDebugRegState) buginf("%s: Close the TCP connection\n", fname);
    }
    if (SipDebugRegState) buginf("%s: Open a new connection\n", fname);
    sip_transport_setup_cc_conn(1, index_of(old));
    sip_regmgr_setup_new_standby_ccb(index_of(old));
  }
  ccsip_register_send_msg(SIP_REG_CANCEL, REG_BACKUP_CCB);
  sip_platform_set_brixa_status();
}

void sip_regmgr_fallback_rsp() {
  sip_platform_notify_timer_stop();
  fallback_rsp_completed = true;
  sip_platform_cc_mode_notify();
  if (BRIXA_Fallback_Table) {
    sip_regmgr_register_lines(FALSE, FALSE);
    BRIXA_Fallback_Table = nullptr;
  }
  for (int index = 0; index < MAX_CALL_CCBS; ++index) {
    sip_ccb_rec_t* ccb = &gGlobInfo.ccbs[index];
    ccb->local_port = sipTransportGetListenPort(ccb->dn_line ? ccb->dn_line : 1, ccb);
    ccb->dest_sip_addr = ip_addr_invalid;
    ccb->dest_sip_port = 0;
  }
  prime_line_registered_first = false;
}
