// Weak stand-ins for the parts of the stack that sit on top of the SIP transport and are
// built later: the incoming-message dispatch, the call and registration machines, the
// registration manager, the dialog manager, the subscription manager, and what the SIP
// layer asks of the call state machines and the application task. Each does the least the
// transport needs; the real modules replace them by defining the same functions.

#include <cstring>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/sipstack/ccsip_alarm.h"
#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/ccsip_response_senders.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/sip_platform_task.h"
#include "sipstack/sipstack/sip_platform_timers.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/sipstack/sip_tcp_conn.h"
#include "sipstack/sipstack/sip_udp_channel.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/plat_functions.h"

#define ZPR_WEAK __attribute__((weak))

// ---- incoming message dispatch, call machine: ccsip_task_recv, ccsip_dispatch, ccsip_core ----

// ---- Call-Info and INFO packages ----
ZPR_WEAK int sippmh_add_call_info(sip_message_rec_t*, const void*) { return 0; }
ZPR_WEAK void ccsip_free_call_info(void* call_info) { zpr_free(call_info); }

// ---- registration machine ----
ZPR_WEAK sip_bulk_reg_info_t sip_bulk_reg_info;
ZPR_WEAK int sip_reg_sm_process_event(sip_sm_event_rec_t*) { return 0; }
ZPR_WEAK void ccsip_register_cancel(boolean, boolean) {}
ZPR_WEAK void ccsip_register_reset_proxy() {}
ZPR_WEAK void ccsip_register_all_lines() {}
ZPR_WEAK int ccsip_register_send_msg(uint32_t command, uint16_t ccb_index) {
  struct {
    uint32_t index;
    int32_t server_id;
  } record = {ccb_index, UNUSED_PARAM};
  sip_ccb_rec_t* ccb = sip_sm_get_ccb_by_index(ccb_index);
  if (ccb && ccb->cc_server) record.server_id = static_cast<int32_t>(ccb->cc_server->server_index);
  void* buffer = SIPTaskGetBuffer(sizeof(record));
  if (!buffer) return 1;
  memcpy(buffer, &record, sizeof(record));
  if (SIPTaskSendMsg(command, buffer, sizeof(record), nullptr) != 0) {
    zprReleaseBuffer(buffer);
    return 1;
  }
  return 0;
}
ZPR_WEAK void ccsip_register_cleanup(sip_ccb_rec_t*, boolean) {}
ZPR_WEAK void ccsip_register_timeout_retry(void*) {}
ZPR_WEAK void ccsip_register_commit() {}
ZPR_WEAK void ccsip_backup_register_commit() {}
ZPR_WEAK int ccsip_get_last_line_button_present() { return MAX_REG_LINES; }
ZPR_WEAK void ccsip_set_bulk_reg_status(int) {}
ZPR_WEAK boolean ccsip_get_brixa_date(char*) { return FALSE; }
ZPR_WEAK void ccsip_update_last_reg_fail_reason(int) {}

// ---- registration manager: the primary is active, the next reachable server stands by ----
ZPR_WEAK int sip_regmgr_init() {
  BRIXA_Active_Standby_Table.active = nullptr;
  BRIXA_Active_Standby_Table.standby = nullptr;
  if (sip_transport_mode() != CC_CONFIG_BRIXA) {
    for (int line = 1; line <= MAX_REG_LINES; ++line) {
      // A connection kept across the rebuild of the tables is replaced, not leaked.
      sip_server_rec_t& record = DAXO_Config_Table[line - 1];
      if (record.handle != -1) sip_platform_udp_channel_destroy(record.handle);
      record.handle = -1;
      sip_transport_setup_cc_conn(line, PRIMARY_BRIXA);
    }
    return 0;
  }
  sip_transport_destroy_cc_conn(1, PRIMARY_BRIXA);
  for (int index = PRIMARY_BRIXA; index < MAX_SERVERS; ++index) {
    sip_server_rec_t* server = &BRIXA_Device_Specific_Config_Table[index];
    if (!server->is_valid || sip_transport_setup_cc_conn(1, index) != 0) continue;
    if (!BRIXA_Active_Standby_Table.active) {
      BRIXA_Active_Standby_Table.active = server;
    } else {
      BRIXA_Active_Standby_Table.standby = server;
      break;
    }
  }
  return 0;
}
ZPR_WEAK void sip_regmgr_destroy_cc_conns() {
  if (sip_transport_mode() != CC_CONFIG_BRIXA) {
    for (int line = 1; line <= MAX_REG_LINES; ++line) sip_transport_destroy_cc_conn(line, PRIMARY_BRIXA);
  } else {
    sip_transport_destroy_cc_conn(1, PRIMARY_BRIXA);
  }
  BRIXA_Active_Standby_Table.active = nullptr;
  BRIXA_Active_Standby_Table.standby = nullptr;
}
ZPR_WEAK void sip_regmgr_get_config_addr(int index, char* buffer) {
  static const int kIds[MAX_SERVERS] = {CFGID_brixa1_address, CFGID_brixa2_address, CFGID_brixa3_address,
                                        CFGID_brixaBocqIpAddr};
  if (!buffer) return;
  buffer[0] = '\0';
  if (index >= 0 && index < MAX_SERVERS) config_get_string(kIds[index], buffer, MAX_IPADDR_STR_LEN);
}
ZPR_WEAK sip_ccb_rec_t* sip_regmgr_find_fallback_ccb_by_addr_port(const zpr_ip_addr_t*, uint16_t,
                                                                  sip_server_rec_t** server) {
  if (server) *server = nullptr;
  return nullptr;
}
ZPR_WEAK sip_ccb_rec_t* sip_regmgr_get_fallback_ccb_by_index(int) { return nullptr; }
ZPR_WEAK void sip_regmgr_rsp(int, int, boolean) {}
ZPR_WEAK void sip_regmgr_wait_timeout_expire(void*) {}
ZPR_WEAK void sip_regmgr_retry_timeout_expire(void*) {}
ZPR_WEAK void sip_regmgr_regallfail_timer_callback() {}
ZPR_WEAK void sip_regmgr_notify_timer_callback() {}
ZPR_WEAK void sip_regmgr_passthrough_timer_callback() {}
ZPR_WEAK boolean sip_regmgr_check_config_change() { return FALSE; }
ZPR_WEAK void sip_regmgr_process_config_change() {}
ZPR_WEAK int sip_regmgr_get_sec_level() {
  return BRIXA_Active_Standby_Table.active ? BRIXA_Active_Standby_Table.active->sec_level : 0;
}
ZPR_WEAK int sip_regmgr_get_cc_mode() {
  if (sip_transport_mode() != CC_CONFIG_BRIXA || !BRIXA_Active_Standby_Table.active) return 2;
  return BRIXA_Active_Standby_Table.active->server_index == BOCQ_BRIXA ? 1 : 0;
}
ZPR_WEAK void regmgr_handle_register_update(uint16_t) {}

// ---- dialog manager ----
ZPR_WEAK void sip_dm_shr_scb_timer_expires(void*) {}
ZPR_WEAK void sip_dm_shr_dm_upd_timer_expires() {}
ZPR_WEAK void sip_dm_config_update() {}
ZPR_WEAK boolean sip_dm_get_remote_dialog(uint16_t, const char** call_id, const char** local_tag,
                                          const char** remote_tag) {
  if (call_id) *call_id = nullptr;
  if (local_tag) *local_tag = nullptr;
  if (remote_tag) *remote_tag = nullptr;
  return FALSE;
}

// ---- subscription manager and PUBLISH ----
ZPR_WEAK int subsmanager_handle_ev_app_subscribe_register(void*) { return -1; }
ZPR_WEAK int subsmanager_handle_ev_app_subscribe(void*) { return -1; }
ZPR_WEAK int subsmanager_handle_ev_app_subscribe_response(void*) { return -1; }
ZPR_WEAK int subsmanager_handle_ev_app_notify(void*) { return -1; }
ZPR_WEAK int subsmanager_handle_ev_app_notify_response(void*) { return -1; }
ZPR_WEAK int subsmanager_handle_ev_app_subscription_terminated(void*) { return -1; }
ZPR_WEAK int publish_handle_ev_app_publish(void*) { return -1; }
ZPR_WEAK int subsmanager_handle_retry_timer_expire(void*) { return 0; }
ZPR_WEAK int subsmanager_handle_periodic_timer_expire() { return 0; }
ZPR_WEAK int subsmanager_unsolicited_notify_timeout(void*) { return 0; }
ZPR_WEAK int publish_handle_retry_timer_expire(void*) { return 0; }
ZPR_WEAK int publish_handle_periodic_timer_expire() { return 0; }
/// Without a subscription manager nothing is posted; the caller keeps (and frees) the body.
ZPR_WEAK int sub_int_subscribe(const sip_sub_request_t*) { return 1; }

// ---- call state machines and media capabilities ----
ZPR_WEAK boolean gsm_is_idle() { return TRUE; }
ZPR_WEAK boolean cc_media_isCapableOfReceivingVideo() { return FALSE; }
ZPR_WEAK boolean cc_media_isPresentationSupported() { return FALSE; }
ZPR_WEAK void cc_media_updatePresentationCapTbl() {}

// ---- application task ----
ZPR_WEAK void setUnregReason(int reason, const char*) { buginf("setUnregReason: %d\n", reason); }
ZPR_WEAK void setRegStatus(int) {}
ZPR_WEAK void CCAPI_Service_stop() {}
ZPR_WEAK void ccappInitDWXCapOpt() {}
ZPR_WEAK void ccappSetDWXB2Bconf(boolean) {}

// ---- what the dispatch hands the subscription layer, and call control's transfer records ----
ZPR_WEAK int subsmanager_handle_ev_sip_subscribe(sip_message_rec_t* message, int, int) {
  // No subscription manager: the request is refused as not supported.
  if (message) sipSPISendErrorResponse(message, 489, "Bad Event", 0, nullptr, nullptr);
  return -1;
}
ZPR_WEAK int subsmanager_handle_ev_sip_subscribe_notify(sip_message_rec_t* message) {
  if (message) sipSPISendErrorResponse(message, 481, "Call Leg/Transaction Does Not Exist", 0, nullptr, nullptr);
  return -1;
}
ZPR_WEAK int subsmanager_handle_ev_sip_response(sip_message_rec_t*) { return -1; }
ZPR_WEAK int subsmanager_handle_ev_sip_unsolicited_notify_response(sip_message_rec_t*, void*) { return -1; }
ZPR_WEAK int publish_handle_ev_sip_response(sip_message_rec_t*) { return -1; }
ZPR_WEAK int SIPTaskProcessRemoteCC(sip_message_rec_t*, int, int) { return -1; }
ZPR_WEAK void* find_scb_by_callid(const char*, int* index) {
  if (index) *index = -1;
  return nullptr;
}
ZPR_WEAK void* find_tcb_by_sip_callid(const char*) { return nullptr; }
ZPR_WEAK void* fsmxfr_get_xcb_by_call_id(uint16_t) { return nullptr; }
ZPR_WEAK int fsmxfr_get_xfr_type(uint16_t) { return 2; }
