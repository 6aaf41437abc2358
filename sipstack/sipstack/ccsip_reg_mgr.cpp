// The registration manager: active and standby server, failover, the application task's
// answers, and the re-registration of lines after a server change.

#include "sipstack/sipstack/ccsip_reg_mgr.h"

#include <cstring>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_alarm.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_platform_notify.h"
#include "sipstack/sipstack/ccsip_register.h"
#include "sipstack/sipstack/ccsip_register_bulk.h"
#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/sipstack/ccsip_transport_send.h"
#include "sipstack/sipstack/sip_platform_timers.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/sipstack/sip_tcp_conn.h"
#include "sipstack/sipstack/sip_udp_channel.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/sip_config.h"
#include "sipstack/src-common/ui_notify.h"

sip_server_rec_t* BRIXA_Failover_Table = nullptr;
sip_server_rec_t* BRIXA_Fallback_Table = nullptr;
std::atomic<bool> failed_over_started{false};
bool prime_line_registered_first = false;
bool fallback_rsp_completed = false;
sip_ccb_rec_t* token_ccb = nullptr;
bool wan_failure = false;
bool config_update_required = false;
sip_server_rec_t* new_standby_available = nullptr;
int retry_times = 0;
bool sip_reg_all_failed = false;

namespace {

const int kAddressIds[MAX_SERVERS] = {CFGID_brixa1_address, CFGID_brixa2_address, CFGID_brixa3_address,
                                      CFGID_brixaBocqIpAddr};

int cfg(int id) { return static_cast<int>(ccsip_config_int(id)); }

ccsip_atomic<sip_server_rec_t*>& active() { return BRIXA_Active_Standby_Table.active; }
ccsip_atomic<sip_server_rec_t*>& standby() { return BRIXA_Active_Standby_Table.standby; }

int index_of(const sip_server_rec_t* server) { return server ? static_cast<int>(server->server_index) : UNUSED_PARAM; }

sip_ccb_rec_t* reg_ccb(int index) { return &gGlobInfo.ccbs[index]; }

void post_or_cleanup(uint32_t command, sip_ccb_rec_t* ccb, boolean restart) {
  if (ccsip_register_send_msg(command, ccb->index) < 0) ccsip_register_cleanup(ccb, restart);
}

void all_failed() {
  sip_regmgr_free_fallback_ccb_list();
  sip_reg_all_failed = true;
  sip_regmgr_handle_reg_all_fail();
}

void copy_server_into(sip_ccb_rec_t* ccb, const sip_server_rec_t* record) {
  sstrncpy(ccb->proxy_name, record->address, MAX_IPADDR_STR_LEN);
  ccb->reg_addr = record->ip;
  ccb->reg_port = record->port;
  ccb->dest_sip_addr = record->ip;
  ccb->dest_sip_port = record->port;
}

void primary_address_into(sip_ccb_rec_t* ccb) {
  sipTransportGetPrimServerAddress(ccb->dn_line, ccb->proxy_name);
  ccb->reg_addr = ccb->dest_sip_addr;
  ccb->reg_port = static_cast<uint16_t>(ccb->dest_sip_port);
}

}  // namespace

// ---- start-up ----

int sip_regmgr_init() {
  static const char fname[] = "sip_regmgr_setup_cc_conns";
  active() = nullptr;
  standby() = nullptr;
  if (sip_transport_mode() != CC_CONFIG_BRIXA) {
    for (int line = 1; line <= MAX_REG_LINES; ++line) {
      // A connection kept across the rebuild of the tables is replaced, not leaked.
      sip_server_rec_t& record = DAXO_Config_Table[line - 1];
      if (record.handle != -1) sip_platform_udp_channel_destroy(record.handle);
      record.handle = -1;
      sip_transport_setup_cc_conn(line, PRIMARY_BRIXA);
    }
    BRIXA_Fallback_Table = nullptr;
    fallback_rsp_completed = false;
    failed_over_started = false;
    sip_reg_all_failed = false;
    retry_times = 0;
    return 0;
  }
  int result = 0;
  bool chosen = false;
  for (int id = PRIMARY_BRIXA; id <= BOCQ_BRIXA; ++id) {
    if (id == BOCQ_BRIXA && registration_reject && !chosen) {
      notice_msg("TOVAK-REGMGR: Rejected by BRIXA on last registration attempt!  registration_reject is true. "
                 "Continue!\n");
      break;
    }
    sip_server_rec_t* record = BRIXA_Config_Table[0][id];
    if (record && record->handle != -1) sip_transport_destroy_cc_conn(1, id);
    int connected = sip_transport_setup_cc_conn(1, id);
    if (connected == 0) {
      if (!chosen) {
        chosen = true;
        set_active_brixa(record);
        if (id == BOCQ_BRIXA) {
          ccsip_set_bulk_reg_status(BULK_REG_DISABLED);
          err_msg("%s: WAN Outage ! No standby cc.\n", fname);
          wan_failure = true;
        }
        result = 1;
      } else {
        standby() = record;
        result = 0;
        break;
      }
    } else if (connected == 1) {
      err_msg("%s: Socket open failure: DN <%d> BRIXA <%d>\n", fname, 1, id);
      sip_regmgr_create_fallback_ccb(id, 1);
      result = 2;
    }
  }
  if (!chosen) {
    err_msg("%s: NO CALL CONTROL AVAILABLE! Init a reboot!\n", fname);
    set_active_brixa(&BRIXA_Dummy_Entry);
    result = 3;
  } else if (!standby()) {
    if (cfg(CFGID_farlMode) && index_of(active()) == BOCQ_BRIXA) {
      err_msg("%s: IN FARL MODEL,NO VALID STANDBY CALL CONTROL AVAILABLE!\n", fname);
      result = 3;
    } else {
      err_msg("%s: NO VALID STANDBY CALL CONTROL AVAILABLE!\n", fname);
      result = 1;
    }
  }
  if (result == 1 || result == 2) sip_regmgr_trigger_fallback_monitor();
  if (result == 3) {
    all_failed();
    return -1;
  }
  BRIXA_Fallback_Table = nullptr;
  fallback_rsp_completed = false;
  failed_over_started = false;
  sip_reg_all_failed = false;
  retry_times = 0;
  return 0;
}

void set_active_brixa(sip_server_rec_t* record) {
  active() = record;
  if (record && record != &BRIXA_Dummy_Entry) {
    int id = index_of(record);
    update_unregister_alarm_info(id < MAX_SERVERS ? phone_local_tcp_port[id] : -1, id, nullptr);
    if (SipDebugRegState) buginf("set_active_brixa: brixa=%s  port=%d\n", sip_server_index_name(id), record->port);
  } else {
    update_unregister_alarm_info(-1, 0, nullptr);
    if (SipDebugRegState) buginf("set_active_brixa: brixa=PRIMARY  port=-1\n");
  }
}

void sip_regmgr_close_server(sip_server_rec_t* server) {
  if (!server) return;
  if (server->conn_type == CONN_UDP) {
    if (server->handle != -1) sip_platform_udp_channel_destroy(server->handle);
    server->handle = -1;
  } else if (server->handle != -1) {
    int connid = sip_tcp_fd_to_connid(server->handle);
    if (connid >= 0) sip_tcp_purge_entry(connid);
    else sip_platform_udp_channel_destroy(server->handle);
    sipTransportSetServerHandleAndPort(-1, 0, server);
  }
  ui_set_brixa_conn_status(server->address, 0);
}

sip_server_rec_t* sip_regmgr_brixa_get_next(sip_ccb_rec_t* ccb, int kind) {
  static const char fname[] = "sip_regmgr_brixa_get_next";
  sip_server_rec_t* failed = ccb ? ccb->cc_server : nullptr;
  if (!failed) return nullptr;
  sip_regmgr_close_server(failed);
  int failed_id = index_of(failed);
  bool create_fallback = true;
  if (failed_id == BOCQ_BRIXA) {
    if (kind == REGMGR_ACTIVE_FAILED) {
      err_msg("%s: NO CC AVAILABLE. NEED TO REBOOT !\n", fname);
      set_active_brixa(nullptr);
      return nullptr;
    }
    if (kind == REGMGR_STANDBY_FAILED) buginf("%s: BOCQ failed in standby mode\n", fname);
    else create_fallback = false;
  }
  int line = ccb->dn_line >= 1 && ccb->dn_line <= MAX_REG_LINES ? ccb->dn_line : 1;
  int start_id = failed_id;
  if (create_fallback) {
    sip_regmgr_create_fallback_ccb(failed_id, line);
    if (kind == REGMGR_ACTIVE_FAILED) {
      if (!standby()) {
        ccsip_register_set_register_state(SIP_REG_NO_CC);
        err_msg("%s: NO CC AVAILABLE. NEED TO REBOOT !\n", fname);
        set_active_brixa(nullptr);
        return nullptr;
      }
      set_active_brixa(standby());
      standby() = nullptr;
      if (index_of(active()) == BOCQ_BRIXA) wan_failure = true;
      start_id = index_of(active());
      line = reg_ccb(REG_BACKUP_CCB)->dn_line >= 1 ? reg_ccb(REG_BACKUP_CCB)->dn_line : 1;
    }
  }
  for (int id = start_id + 1; id <= BOCQ_BRIXA; ++id) {
    sip_server_rec_t* record = BRIXA_Config_Table[line - 1][id];
    if (!record || !record->is_valid) continue;
    if (record->handle == -1) sip_transport_setup_cc_conn(line, id);
    if (record->handle != -1) {
      standby() = record;
      if (SipDebugRegState) buginf("%s: new standby brixa id %d ip=%s brixa_id=%d\n", fname, id, record->address, id);
      break;
    }
    buginf("%s: Could not set transportconnection to this standby. Ignore this. Continue search\n", fname);
    sip_regmgr_create_fallback_ccb(id, line);
  }
  if (!standby()) {
    if (SipDebugRegState) buginf("%s: Setting register state to SIP_REG_NO_STANDBY\n", fname);
    ccsip_register_set_register_state(SIP_REG_NO_STANDBY);
    sip_ccb_rec_t* backup = reg_ccb(REG_BACKUP_CCB);
    ccsip_register_cleanup(backup, FALSE);
    sip_regmgr_clean_standby_ccb(backup);
  }
  return kind == REGMGR_ACTIVE_FAILED ? active() : standby();
}

void sip_regmgr_setup_new_active_ccb(sip_server_rec_t* record) {
  for (int index = REG_CCB_START; index <= REG_CCB_END; ++index) {
    sip_ccb_rec_t* ccb = reg_ccb(index);
    ui_set_sip_registration_state(ccb->dn_line ? ccb->dn_line : static_cast<uint16_t>(index - 50), FALSE);
    sip_platform_register_expires_timer_stop(index);
    sip_stop_ack_timer(ccb);
    ccb->registered = 0;
    sip_reg_sm_change_state(ccb, SIP_REG_STATE_IDLE);
    sip_sm_call_cleanup(ccb);
    ccb->sip_call_id[0] = '\0';
    sip_util_get_new_call_id(ccb);
    ccb->cc_server = record;
    if (record) {
      copy_server_into(ccb, record);
      sip_platform_msg_timer_update_destination(index, &record->ip, record->port);
    } else {
      err_msg("%s: param cfg_table_entry is NULL!!!\n", "sip_regmgr_setup_new_active_ccb");
    }
  }
  set_active_brixa(record);
}

void sip_regmgr_setup_new_standby_ccb(int server_index) {
  static const char fname[] = "sip_regmgr_setup_new_standby_ccb";
  sip_ccb_rec_t* ccb = reg_ccb(REG_BACKUP_CCB);
  int line = ccb->dn_line;
  if (line < 1 || line > MAX_REG_LINES) {
    err_msg("SIP : %s : Args check: DN <%d> out of bounds.\n", fname, line);
    return;
  }
  if (server_index < 0 || server_index >= MAX_BRIXA) {
    err_msg("SIP : %s : brixa id <%d> out of bounds.\n", fname, server_index);
    return;
  }
  sip_server_rec_t* record = BRIXA_Config_Table[line - 1][server_index];
  ccsip_register_cleanup(ccb, FALSE);
  ccb->sip_call_id[0] = '\0';
  sip_util_get_new_call_id(ccb);
  sip_reg_sm_change_state(ccb, SIP_REG_STATE_UNREGISTERING);
  ccb->cc_server = record;
  if (record) {
    copy_server_into(ccb, record);
    ccb->local_port = record->listen_port;
    if (SipDebugRegState) {
      buginf("%s: For ccb_index=REG_BACKUP_CCB=%d, updated standby to %s:%d\n", fname, REG_BACKUP_CCB, record->address,
             record->port);
    }
  }
  standby() = record;
}

void sip_regmgr_clean_standby_ccb(sip_ccb_rec_t* ccb) {
  if (!ccb) return;
  ccb->reg_addr = ip_addr_invalid;
  sip_platform_register_expires_timer_stop(ccb->index);
  sip_stop_ack_timer(ccb);
  ccb->reg_port = 0;
}

// ---- unanswered REGISTERs and rejections ----

void sip_regmgr_ev_tmr_ack_retry(sip_ccb_rec_t* ccb) {
  static const char fname[] = "sip_regmgr_ev_tmr_ack_retry";
  if (!ccb) return;
  ccb->retx_counter = 0;
  switch (ccb->state) {
    case SIP_REG_STATE_REGISTERING:
    case SIP_REG_STATE_REGISTERED: {
      if (!ccb->cc_server || ccb->cc_server != active()) return;
      int farl = cfg(CFGID_farlMode);
      sip_server_rec_t* next = sip_regmgr_brixa_get_next(ccb, REGMGR_ACTIVE_FAILED);
      if (registration_reject && next && index_of(next) == BOCQ_BRIXA) {
        set_active_brixa(nullptr);
        notice_msg("TOVAK-REGMGR: registration_reject is true. And all ORVEXs are down. So, we ignore BOCQ and "
                   "restart!\n");
        next = nullptr;
      }
      if (!next && !farl) {
        err_msg("%s: Unable to get next brixa!\n", fname);
        all_failed();
        return;
      }
      if (farl && (!next || index_of(next) == BOCQ_BRIXA)) {
        if (!next || connect_to_brixa(0, nullptr) == 0) {
          sip_regmgr_start_pass_through(ccb);
          return;
        }
        err_msg("%s: (FARL)connect to vBRIXA FAILED,Failover to BOCQ NOW !!!\n", fname);
      }
      failed_over_started = true;
      prime_line_registered_first = false;
      BRIXA_Fallback_Table = nullptr;
      BRIXA_Failover_Table = next;
      sip_platform_register_expires_timer_stop(ccb->index);
      sip_stop_ack_timer(ccb);
      sip_platform_msg_timer_stop(ccb->index);
      setUnregReason(17, info_of_last_sip_msg_xchanged);
      sip_platform_failover_ind(index_of(next));
      if (index_of(next) == BOCQ_BRIXA) {
        init_bulk_reg_info();
        ccsip_set_bulk_reg_status(BULK_REG_DISABLED);
      }
      if (standby()) {
        if (SipDebugRegState) buginf("%s: Setup new standby ccb, brixa_id is %d\n", fname, index_of(standby()));
        sip_regmgr_setup_new_standby_ccb(index_of(standby()));
      }
      return;
    }
    case SIP_REG_STATE_UNREGISTERING:
      if (ccb->index == REG_BACKUP_CCB) {
        sip_stop_ack_timer(ccb);
        sip_platform_msg_timer_stop(ccb->index);
        sip_server_rec_t* next = sip_regmgr_brixa_get_next(ccb, REGMGR_STANDBY_FAILED);
        if (next) {
          sip_regmgr_setup_new_standby_ccb(index_of(next));
          ccsip_register_send_msg(SIP_REG_CANCEL, REG_BACKUP_CCB);
          if (index_of(next) != BOCQ_BRIXA) ui_set_brixa_conn_status(next->address, 1);
        } else {
          standby() = nullptr;
          buginf("%s: Unable to get next standby brixa !\n", fname);
        }
        sip_regmgr_trigger_fallback_monitor();
      } else {
        sip_reg_sm_change_state(ccb, SIP_REG_STATE_IDLE);
        if (ccsip_register_all_unregistered()) ccsip_register_set_register_state(SIP_REG_IDLE);
        sip_sm_call_cleanup(ccb);
      }
      return;
    case SIP_REG_STATE_IN_FALLBACK:
    case SIP_REG_STATE_STABILITY_CHECK:
    case SIP_REG_STATE_TOKEN_WAIT:
      sip_regmgr_fallback_tmr_ack_retry(ccb);
      return;
    default:
      return;
  }
}

void sip_regmgr_ev_tmr_ack_retry_event(sip_ccb_rec_t* ccb, sip_sm_event_rec_t*) { sip_regmgr_ev_tmr_ack_retry(ccb); }

void sip_regmgr_ev_default(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  // The manager's answer to an unexpected pair of a fallback CCB: back to watching.
  if (ccb && ccb->index >= REG_FALLBACK_CCB_START) {
    sip_reg_sm_change_state(ccb, SIP_REG_STATE_IN_FALLBACK);
    sip_regmgr_ev_tmr_ack_retry(ccb);
  }
  if (event && event->type <= E_SIP_REG_FAILURE_RESPONSE && event->message) {
    free_sip_message(event->message);
    event->message = nullptr;
  }
}

void sip_regmgr_ev_failure_response(sip_ccb_rec_t* ccb) {
  static const char fname[] = "sip_regmgr_ev_failure_response";
  if (!ccb) return;
  if (ccb->index != REG_BACKUP_CCB) {
    if (ccb->cc_server && index_of(ccb->cc_server) == BOCQ_BRIXA && ccb->dn_line != 1) {
      buginf("%s: Registration rejected in BOCQ mode for anon-primary line=%d. Ignore this line. Continue register "
             "with other DNs!\n",
             fname, ccb->dn_line);
      sip_stop_ack_timer(ccb);
      return;
    }
    setUnregReason(24, nullptr);
    if (sip_regmgr_get_cc_mode() == 0) config_update_required = true;
    err_msg("%s: Registration rejected.\n", fname);
    all_failed();
    return;
  }
  sip_stop_ack_timer(ccb);
  bool branch = ccb->cc_server && index_of(ccb->cc_server) == BOCQ_BRIXA;
  if (new_standby_available && branch) sip_regmgr_replace_standby(ccb);
  if (branch) ui_set_brixa_conn_status(ccb->cc_server->address, 1);
  int keepalive = sip_config_get_keepalive_expires();
  if (SipDebugRegState) buginf("%s: Starting keep alive timer %d sec\n", fname, keepalive);
  sip_platform_standby_keepalive_timer_start(static_cast<uint32_t>(keepalive) * 1000u);
}

void sip_regmgr_replace_standby(sip_ccb_rec_t* ccb) {
  static const char fname[] = "sip_regmgr_replace_standby";
  if (!new_standby_available || !ccb) return;
  sip_server_rec_t* old = standby();
  if (old) {
    if (old->conn_type == CONN_UDP && old->handle != -1) {
      sip_platform_udp_channel_destroy(old->handle);
      old->handle = -1;
    }
    ui_set_brixa_conn_status(old->address, 0);
  }
  sip_server_rec_t* next = new_standby_available;
  sip_regmgr_setup_new_standby_ccb(index_of(next));
  sip_ccb_rec_t* fallback = nullptr;
  if (sip_regmgr_find_fallback_ccb_by_brixaid(index_of(next), &fallback) && fallback) {
    sip_regmgr_free_fallback_ccb(fallback);
  } else {
    buginf("%s: Unable to find fallback ccb to free\n", fname);
  }
  ui_set_brixa_conn_status(next->address, 1);
  if (SipDebugRegState) buginf("%s: Start monitoring new standby ccb\n", fname);
  ccsip_register_send_msg(SIP_REG_CANCEL, REG_BACKUP_CCB);
  new_standby_available = nullptr;
}

// ---- the application task's answers ----

void sip_regmgr_rsp(int is_fallback, int kind, boolean waited) {
  if (kind == REGMGR_RSP_COMPLETE) {
    SIPTaskReinitialize(TRUE);
    if (is_fallback) sip_regmgr_fallback_rsp();
    else sip_regmgr_failover_rsp_complete();
    return;
  }
  if (kind != REGMGR_RSP_START) return;
  if (is_fallback) sip_regmgr_phone_idle(waited);
  if (sip_bulk_reg_info.unot_shared_line) sip_dm_terminate_all_dialogs();
  init_bulk_reg_info();
  if (!is_fallback) sip_regmgr_failover_rsp_start();
  sip_subsManager_rollover();
  publish_reset();
}

void sip_regmgr_failover_rsp_start() {
  if (index_of(BRIXA_Failover_Table) == BOCQ_BRIXA) ccsip_set_bulk_reg_status(BULK_REG_DISABLED);
  sip_regmgr_setup_new_active_ccb(BRIXA_Failover_Table);
  if (ccsip_register_get_register_state() == SIP_REG_NO_STANDBY) {
    buginf("%s: Unable to get new standby brixa !\n", "sip_regmgr_failover_rsp_start");
  }
  sip_regmgr_register_lines(TRUE, FALSE);
  sip_platform_notify_timer_start(REGMGR_NOTIFY_TIMER_MS);
  prime_line_registered_first = true;
}

void sip_regmgr_failover_rsp_complete() {
  sip_platform_notify_timer_stop();
  failed_over_started = false;
  sip_platform_cc_mode_notify();
  sip_regmgr_register_lines(FALSE, FALSE);
  for (int index = 0; index < MAX_CALL_CCBS; ++index) {
    sip_ccb_rec_t* ccb = reg_ccb(index);
    ccb->local_port = sipTransportGetListenPort(ccb->dn_line ? ccb->dn_line : 1, ccb);
    ccb->dest_sip_addr = ip_addr_invalid;
    ccb->dest_sip_port = 0;
  }
  sip_platform_set_brixa_status();
  sip_regmgr_trigger_fallback_monitor();
  prime_line_registered_first = false;
}

void sip_regmgr_notify_timer_callback() {
  static const char fname[] = "sip_regmgr_notify_timer_callback";
  if (!reg_ccb(REG_CCB_START)->registered) {
    buginf("%s: PRIME LINE UNREGISTRED STATE, UI LOCK!!!\n", fname);
    return;
  }
  sip_service_control_body_rec_t body = {};
  char zero_config[] = "0", zero_dialplan[] = "0", zero_softkey[] = "0";
  body.action = SERVICE_CONTROL_ACTION_CHECK_VERSION;
  body.configVersionStamp = zero_config;
  body.dialplanVersionStamp = zero_dialplan;
  body.softkeyVersionStamp = zero_softkey;
  if (SipDebugRegState) buginf("%s: Fake NOTIFY TO Platform\n", fname);
  sip_platform_handle_service_control_notify(&body);
}

void sip_regmgr_shutdown() {
  ccsip_register_shutdown();
  sip_regmgr_free_fallback_ccb_list();
  for (int index = REG_CCB_START; index <= REG_BACKUP_CCB; ++index) reg_ccb(index)->sip_call_id[0] = '\0';
  retry_times = 0;
  set_active_brixa(nullptr);
  standby() = nullptr;
  wan_failure = false;
  // A rejection asked the stack to restart at its next fallback: a stack shut down has done so,
  // and a new service must not restart the device over its predecessor's rejection.
  config_update_required = false;
  failed_over_started = false;
  BRIXA_Failover_Table = BRIXA_Fallback_Table = nullptr;
  token_ccb = nullptr;
  new_standby_available = nullptr;
  sip_platform_pass_through_timer_stop();
  sip_platform_notify_timer_stop();
}

void sip_regmgr_destroy_cc_conns() {
  setUnregReason(14, nullptr);
  if (sip_transport_mode() != CC_CONFIG_BRIXA) {
    for (int line = 1; line <= MAX_REG_LINES; ++line) sip_transport_destroy_cc_conn(line, PRIMARY_BRIXA);
  } else {
    for (int id = PRIMARY_BRIXA; id <= BOCQ_BRIXA; ++id) sip_transport_destroy_cc_conn(1, id);
  }
  active() = nullptr;
  standby() = nullptr;
}

sip_server_rec_t* sip_regmgr_brixa_get_conn(int line, sip_server_rec_t* record) {
  if (!record) return nullptr;
  if (record->handle == -1 && sip_transport_setup_cc_conn(line, index_of(record)) != 0) return nullptr;
  return record->handle == -1 ? nullptr : record;
}

int sip_regmgr_get_brixa_id(const sip_ccb_rec_t* ccb) {
  return ccb && ccb->cc_server ? index_of(ccb->cc_server) : UNUSED_PARAM;
}

int sip_regmgr_get_sec_level() {
  const sip_server_rec_t* server = active();  // read once: other threads ask
  return server ? server->sec_level : 0;
}

uint32_t sip_regmgr_srtp_fallback_enabled(int line) {
  if (line < 1 || line > MAX_REG_LINES) return 0;
  return reg_srtp_fallback[line - 1];
}

boolean sip_regmgr_isFailedOverStarted() { return failed_over_started ? TRUE : FALSE; }

void sip_regmgr_get_config_addr(int index, char* buffer) {
  if (!buffer) return;
  buffer[0] = '\0';
  if (index >= 0 && index < MAX_SERVERS) config_get_string(kAddressIds[index], buffer, MAX_IPADDR_STR_LEN);
}

// ---- lines after a server change ----

void update_ui_line_reg_state(int after_line, int last_line, boolean state) {
  for (int line = after_line + 1; line <= last_line; ++line) {
    if (sip_config_check_line(line)) ui_set_sip_registration_state(static_cast<uint16_t>(line), state);
  }
}

void sip_regmgr_register_lines(boolean prime_only, boolean skip_prime) {
  static const char fname[] = "sip_regmgr_register_lines";
  sendStoredSIPAlarm();
  bool later = !prime_only && (skip_prime || prime_line_registered_first);
  int first = later ? REG_CCB_START + 1 : REG_CCB_START;
  int last = prime_only ? REG_CCB_START : REG_CCB_START - 1 + ccsip_get_last_line_button_present();
  if (!prime_only && reg_ccb(REG_CCB_START)->registered) {
    if (ccsip_get_bulk_reg_status() == BULK_REG_SUCCESS) ui_update_registration_state_all_lines(TRUE);
    else ui_set_sip_registration_state(1, TRUE);
  }
  if (prime_only || !later) {
    ccsip_register_set_register_state(SIP_REG_REGISTERING);
    if (SipDebugRegState) buginf("%s: registering prime line\n", fname);
    if (standby()) sip_regmgr_setup_new_standby_ccb(index_of(standby()));
    else err_msg("%s: ERROR: Standby brixa entry is NULL\n", fname);
  }
  if (later && ccsip_get_bulk_reg_status() == BULK_REG_SUCCESS) {
    sip_platform_set_brixa_status();
    if (SipDebugRegState) buginf("%s: Bulk Reg Succeeded.No need to register the rest of the lines\n", fname);
    return;
  }
  for (int index = first; index <= last; ++index) {
    sip_ccb_rec_t* ccb = reg_ccb(index);
    int line = index - (REG_CCB_START - 1);
    if (!sip_config_check_line(line)) continue;
    ui_set_sip_registration_state(static_cast<uint16_t>(line), FALSE);
    sip_sm_call_cleanup(ccb);
    primary_address_into(ccb);
    if (index == REG_CCB_START) {
      ui_update_registration_state_all_lines(FALSE);
      ccsip_set_reg_refresh(FALSE);
      ccb->send_reason_header = 1;
    } else {
      ccb->send_reason_header = 0;
    }
    post_or_cleanup(SIP_REG_REQ, ccb, TRUE);
  }
  sip_platform_set_brixa_status();
}

int notify_register_update(int last_available_line) {
  if (ccsip_register_send_msg(SIP_REG_UPDATE, static_cast<uint16_t>(last_available_line)) < 0) {
    err_msg("%s : Unable to send register update message\n", "notify_register_update");
    return -1;
  }
  return 0;
}

void regmgr_handle_register_update(uint16_t last_available_line) {
  static const char fname[] = "regmgr_handle_register_update";
  int n = last_available_line;
  int old = ccsip_get_last_line_button_present();
  if (n == old) {
    if (SipDebugRegState) buginf("%s: number of lines unchanged (%d)\n", fname, n);
    return;
  }
  ccsip_set_last_line_button_present(n);
  n = ccsip_get_last_line_button_present();
  int configured = ccsip_get_last_line_button_configured();
  if (n < old) {
    for (int line = n + 1; line <= configured && line <= old; ++line) {
      if (sip_config_check_line(line)) dm_terminate_dialog_by_line(line);
    }
  }
  if (ccsip_get_bulk_reg_status() == BULK_REG_DISABLED) {
    if (n > old) {
      for (int line = old + 1; line <= configured && line <= n; ++line) {
        if (!sip_config_check_line(line)) continue;
        sip_ccb_rec_t* ccb = reg_ccb(REG_CCB_START + line - 1);
        ui_set_sip_registration_state(static_cast<uint16_t>(line), FALSE);
        sip_sm_call_cleanup(ccb);
        primary_address_into(ccb);
        post_or_cleanup(SIP_REG_REQ, ccb, TRUE);
      }
    } else {
      for (int line = n + 1; line <= configured && line <= old; ++line) {
        if (!sip_config_check_line(line)) continue;
        sip_ccb_rec_t* ccb = reg_ccb(REG_CCB_START + line - 1);
        ui_set_sip_registration_state(static_cast<uint16_t>(line), FALSE);
        sip_dm_subscribe_shared_line(line, FALSE);
        sip_platform_register_expires_timer_stop(ccb->index);
        sip_stop_ack_timer(ccb);
        post_or_cleanup(SIP_REG_CANCEL, ccb, TRUE);
      }
    }
    return;
  }
  if (n > old) update_ui_line_reg_state(old, n, FALSE);
  if (!update_bulk_reg_contact_info(n)) return;
  sip_ccb_rec_t* prime = reg_ccb(REG_CCB_START);
  if (failed_over_started) {
    buginf("%s: Registration pending since failover ongoing.\n", fname);
    sip_bulk_reg_info.reg_update_pending = 1;
  } else if (ccsip_get_bulk_reg_status() == BULK_REG_INITIATED || prime->state == SIP_REG_STATE_REGISTERING) {
    buginf("%s: Registration pending.Update will be sent when response is received.\n", fname);
    sip_bulk_reg_info.reg_update_pending = 1;
  } else {
    ccsip_set_reg_refresh(FALSE);
    post_or_cleanup(SIP_REG_REQ, prime, TRUE);
  }
}

void sip_regmgr_brixa_restarted(sip_ccb_rec_t* ccb) {
  if (!ccb || ccb->index == REG_BACKUP_CCB) return;
  if (ccsip_get_bulk_reg_status() != BULK_REG_DISABLED) {
    if (SipDebugRegState) buginf("BRIXA restarted but bulk reg used.No need to re-register\n");
    return;
  }
  sip_subsManager_reset_reg();
  int last = ccsip_get_last_line_button_present();
  for (int line = 1; line <= last; ++line) {
    sip_ccb_rec_t* other = reg_ccb(REG_CCB_START + line - 1);
    if (other == ccb || !sip_config_check_line(line) || other->state != SIP_REG_STATE_REGISTERED) continue;
    if (!util_compare_ip(&other->reg_addr, &ccb->reg_addr)) continue;
    sip_reg_sm_change_state(other, SIP_REG_STATE_IDLE);
    other->registered = 0;
    sip_platform_register_expires_timer_start(other->reg_expires * 1000u, other->index);
    ui_set_sip_registration_state(static_cast<uint16_t>(line), FALSE);
    post_or_cleanup(SIP_REG_REQ, other, TRUE);
  }
}

boolean sip_regmgr_check_config_change() {
  int transport = cfg(CFGID_transportLayerProtocol);
  sip_server_rec_t* primary = BRIXA_Config_Table[0][PRIMARY_BRIXA];
  if (primary && transport != primary->configured_type) return TRUE;
  for (int id = PRIMARY_BRIXA; id <= BOCQ_BRIXA; ++id) {
    char configured[MAX_IPADDR_STR_LEN];
    sip_regmgr_get_config_addr(id, configured);
    const sip_server_rec_t* record = BRIXA_Config_Table[0][id];
    const char* recorded = record ? record->address : "";
    // Whole texts: "10.0.0.1" and "10.0.0.10" are different servers.
    if (strcmp(configured, recorded) != 0) {
      if (SipDebugRegState) buginf("%s: BRIXA changed\n", "sip_regmgr_check_config_change");
      return TRUE;
    }
  }
  return FALSE;
}

void sip_regmgr_process_config_change() { sip_shutdown_phase1(0); }
