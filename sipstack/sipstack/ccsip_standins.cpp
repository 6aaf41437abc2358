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

// ---- incoming message dispatch ----
ZPR_WEAK void SIPTaskProcessUDPMessage(void* buffer, uint16_t, const struct sockaddr_storage*) {
  if (buffer) zprReleaseBuffer(buffer);
}
ZPR_WEAK void SIPTaskProcessTCPMessage(sip_message_rec_t* message, const struct sockaddr_storage*) {
  if (message) httpish_msg_free(message);
}

// ---- call machine ----
ZPR_WEAK int sip_sm_process_event(sip_sm_event_rec_t*) { return 0; }
ZPR_WEAK int sip_sm_process_cc_event(void* cc_message) {
  if (cc_message) zprReleaseBuffer(cc_message);
  return 0;
}

ZPR_WEAK int sip_sm_init() {
  // Timers of a previous start are replaced, not leaked.
  if (sipPlatformUISMTimers[0].timer) sip_platform_timers_shutdown();
  if (sip_platform_timers_init() != 0) {
    err_msg("SIP : %s : timer initialization failed\n", "sip_sm_init");
    return -1;
  }
  if (sipTransportInit() != 0) {
    err_msg("SIP : %s : SIP_REG_FAILURE_CANNOT_ESTABLISH_CONNECTION_WITH_ZPX\n", "sip_sm_init");
    return -1;
  }
  zpr_ip_addr_t server = ip_addr_invalid;
  sipTransportGetServerAddress(&server, 1, 0);
  uint16_t port = sipTransportGetPrimServerPort(1);
  for (uint16_t i = 0; i < MAX_CCBS; ++i) {
    sip_sm_ccb_init(&gGlobInfo.ccbs[i], i, 1, SIP_STATE_IDLE);
    gGlobInfo.ccbs[i].dest_sip_addr = server;
    gGlobInfo.ccbs[i].dest_sip_port = port;
  }
  sip_platform_msg_timers_init();
  return 0;
}

ZPR_WEAK void sip_shutdown() {
  if (!sip.taskInited.load()) return;
  sip.taskInited.store(false);
  int state = PHNGetState();
  if (state == STATE_CONNECTED || state == 15 || state == 4) {
    sip_platform_timers_shutdown();
    sipTransportShutdown();
    sip_tcp_purge_all();
    int none = -1;
    sip_platform_udp_channel_close(&none);
    ccsip_remove_wlan_classifiers();
    for (auto& ccb : gGlobInfo.ccbs) sip_sm_ccb_free_contents(&ccb);
  }
}

ZPR_WEAK void sip_restart() {
  if (sip_sm_init() == 0) sip_platform_init();
  sip.taskInited.store(true);
  sip_mode_quiet = FALSE;
}

ZPR_WEAK void sip_shutdown_phase1(int action) {
  ccsip_register_cancel(TRUE, TRUE);
  if (sip_platform_unregistration_timer_start(SIP_UNREGISTRATION_MS, static_cast<uint8_t>(action)) != 0) {
    sip_shutdown_phase2(action);
  }
}

ZPR_WEAK void sip_shutdown_phase2(int action) {
  sip.taskInited.store(true);
  sip_shutdown();
  if (action == 1 || action == 2) shutdownCCAck();
  else if (action == 0) sip_restart();
}

ZPR_WEAK void sip_sm_call_cleanup(sip_ccb_rec_t* ccb) {
  if (!ccb) return;
  sip_sm_ccb_free_contents(ccb);
  sip_sm_ccb_init(ccb, ccb->index, ccb->index >= REG_CCB_START ? ccb->dn_line : 1, SIP_STATE_IDLE);
}

ZPR_WEAK const char* get_sip_error_string(int code) {
  switch (code) {
    case 100:
      return "Trying";
    case 180:
      return "Ringing";
    case 183:
      return "Session Progress";
    case 200:
      return "OK";
    case 202:
      return "Accepted";
    case 404:
      return "Not Found";
    case 486:
      return "Busy Here";
    case 487:
      return "Request Terminated";
    case 503:
      return "Service Unavailable";
    default:
      return code < 300 ? "OK" : "Error";
  }
}
ZPR_WEAK void sip_sm_util_normalize_name(sip_ccb_rec_t*, const char*) {}

// ---- Call-Info and INFO packages ----
ZPR_WEAK int sippmh_add_call_info(sip_message_rec_t*, const void*) { return 0; }
ZPR_WEAK void ccsip_free_call_info(void* call_info) { zpr_free(call_info); }
ZPR_WEAK const char* ccsip_registered_info_package(int) { return nullptr; }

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
ZPR_WEAK int cc_cp_msg_body_parts(cc_msg_body_info_t* destination, const cc_msg_body_info_t* source) {
  if (!destination || !source) return 1;
  memset(destination, 0, sizeof(*destination));
  for (uint32_t i = 0; i < source->num_parts && i < CC_MAX_BODY_PARTS; ++i) {
    const cc_msg_body_t& from = source->parts[i];
    cc_msg_body_t& to = destination->parts[i];
    to = from;
    to.body = nullptr;
    to.content_id = nullptr;
    if (from.body) {
      to.body = static_cast<char*>(zpr_malloc(from.body_length + 1));
      if (!to.body) {
        cc_free_msg_body_parts(destination);
        return 1;
      }
      memcpy(to.body, from.body, from.body_length);
      to.body[from.body_length] = '\0';
    }
    if (from.content_id) to.content_id = zpr_strdup(from.content_id);
    destination->num_parts = i + 1;
  }
  return 0;
}
ZPR_WEAK void cc_free_msg_body_parts(cc_msg_body_info_t* list) {
  if (!list) return;
  for (auto& part : list->parts) {
    zpr_free(part.body);
    zpr_free(part.content_id);
    part.body = nullptr;
    part.content_id = nullptr;
    part.body_length = 0;
  }
  list->num_parts = 0;
}
ZPR_WEAK void cc_mv_msg_body_parts(cc_msg_body_info_t* destination, cc_msg_body_info_t* source) {
  if (!destination || !source) return;
  cc_free_msg_body_parts(destination);
  *destination = *source;
  memset(source, 0, sizeof(*source));
}
ZPR_WEAK void cc_int_fail_fallback(int, int, int, int, boolean) {}
ZPR_WEAK uint16_t cc_get_new_call_id() {
  static uint16_t counter = 0;
  if (++counter == 0) ++counter;
  return counter;
}
ZPR_WEAK boolean gsm_is_idle() { return TRUE; }
ZPR_WEAK const char* cc_feature_name(int) { return "FEATURE"; }
ZPR_WEAK boolean cc_media_isCapableOfReceivingVideo() { return FALSE; }
ZPR_WEAK boolean cc_media_isPresentationSupported() { return FALSE; }
ZPR_WEAK void cc_media_updatePresentationCapTbl() {}

// ---- application task ----
ZPR_WEAK void setUnregReason(int reason, const char*) { buginf("setUnregReason: %d\n", reason); }
ZPR_WEAK void setRegStatus(int) {}
ZPR_WEAK void CCAPI_Service_stop() {}
ZPR_WEAK void ccappInitDWXCapOpt() {}
ZPR_WEAK void ccappSetDWXB2Bconf(boolean) {}
