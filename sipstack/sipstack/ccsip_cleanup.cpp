// The end of a call's CCB, the retransmission control of the last message a CCB sent, and
// the start-up, restart and two-phase shutdown of the call machine layer.

#include <atomic>
#include <cstring>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_checks.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_reg_mgr.h"
#include "sipstack/sipstack/ccsip_register.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_request_senders.h"
#include "sipstack/sipstack/ccsip_response_senders.h"
#include "sipstack/sipstack/ccsip_sdp.h"
#include "sipstack/sipstack/ccsip_shared_line.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/httpish_reader.h"
#include "sipstack/sipstack/sip_platform_task.h"
#include "sipstack/sipstack/sip_platform_timers.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/sipstack/sip_tcp_conn.h"
#include "sipstack/sipstack/sip_udp_channel.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/sip_config.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

bool read_cseq_and_call_id(const sip_message_rec_t* message, uint32_t* number, int* method, const char** call_id) {
  if (sipGetMessageCSeq(message, number, method) != 0) return false;
  *call_id = httpish_msg_get_cached_header_val(message, CACHED_CALL_ID);
  return *call_id != nullptr;
}

}  // namespace

void sip_sm_call_cleanup(sip_ccb_rec_t* ccb) {
  static const char fname[] = "sip_sm_call_cleanup";
  if (!ccb) {
    if (SipDebugState) buginf("TOVAK-%s: %s: Null CCB passed into function.\n", "SIP_CALL", fname);
    return;
  }
  if (ccb->dn_line == 0) return;
  if (SipDebugState) buginf("TOVAK-%s: %d/%d, %s: Cleaning up the call\n", "SIP_CALL", ccb->dn_line, ccb->gsm_id, fname);
  uint16_t index = ccb->index;
  sip_dm_remove_local_dialog(ccb);
  submanager_update_ccb_addr(ccb);
  sip_platform_localexpires_timer_stop(index);
  if (index < MAX_CCBS) {
    // The kept message text goes; a timer still running only marks the CCB as waiting.
    if (!sip_platform_msg_timer_outstanding_get(index)) {
      zpr_free(sipPlatformUISMTimers[index].message_buffer);
      sipPlatformUISMTimers[index].message_buffer = nullptr;
      sipPlatformUISMTimers[index].message_buffer_len = 0;
    }
  }
  if (index < MAX_CALL_CCBS) {
    sip_platform_supervision_disconnect_timer_stop(index);
    sip_platform_expires_timer_stop(index);
    sip_platform_register_expires_timer_stop(index);
    sstrncpy(gCallHistory[index].last_call_id, ccb->sip_call_id, sizeof(gCallHistory[index].last_call_id));
  }
  uint16_t line = ccb->dn_line;
  sip_sm_ccb_free_contents(ccb);
  if (index >= MAX_CALL_CCBS) {
    sip_sm_ccb_init(ccb, index, line, SIP_REG_STATE_IDLE);
  } else if (sip_platform_msg_timer_outstanding_get(index)) {
    // The last message (a BYE or a final answer) keeps being retransmitted without a call.
    sip_sm_ccb_init(ccb, index, line, SIP_STATE_IDLE_MSG_TIMER_OUTSTANDING);
  } else {
    sip_sm_ccb_init(ccb, index, 1, SIP_STATE_IDLE);
  }
}

void sip_sm_check_retx_timers(sip_ccb_rec_t* ccb, sip_message_rec_t* message) {
  static const char fname[] = "sip_sm_check_retx_timers";
  if (!ccb) {
    err_msg("SIP : %s : CCB is NULL\n", fname);
    return;
  }
  if (ccb->index >= MAX_CCBS) {
    err_msg("TOVAK-LINE_NUM: %s: Error: Line number (%d) is invalid\n", fname, ccb->index);
    return;
  }
  sip_msg_timer_rec_t& slot = sipPlatformUISMTimers[ccb->index];
  if (slot.message_buffer_len == 0 || !slot.message_buffer) return;
  uint32_t number = 0;
  int method = 0;
  const char* call_id = nullptr;
  if (!message || !read_cseq_and_call_id(message, &number, &method, &call_id)) return;
  bool is_request = httpish_msg_is_request(message, "SIP/", 4) != 0;
  int code = 0;
  if (!is_request && sipGetResponseCode(message, &code) != 0) return;

  sip_message_rec_t* kept = nullptr;
  const char* cursor = slot.message_buffer;
  uint32_t remaining = static_cast<uint32_t>(slot.message_buffer_len);
  if (ccsip_process_network_message(&kept, &cursor, &remaining, nullptr, FALSE) != 0 || !kept) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sippmh_process_network_message()");
    if (kept) httpish_msg_free(kept);
    return;
  }
  uint32_t kept_number = 0;
  int kept_method = 0;
  const char* kept_call_id = nullptr;
  bool ok = read_cseq_and_call_id(kept, &kept_number, &kept_method, &kept_call_id);
  bool match = ok && kept_number == number && strcmp(kept_call_id, call_id) == 0 &&
               (kept_method == method || (method == sipMethodAck && kept_method == sipMethodInvite));
  httpish_msg_free(kept);
  if (!match) {
    if (SipDebugState) buginf("TOVAK-%s: %s: CSeq mismatch; Not stopping retx timer\n", "SIP_TIMER", fname);
    return;
  }
  if (SipDebugState) buginf("TOVAK-%s: %s: Stopping reTx timer.\n", "SIP_TIMER", fname);
  sip_platform_msg_timer_stop(ccb->index);
  if (ccb->state == SIP_STATE_IDLE_MSG_TIMER_OUTSTANDING && code != 401 && code != 407 &&
      (is_request || code >= 200)) {
    sip_platform_msg_timer_outstanding_set(ccb->index, FALSE);
    ccb->state = SIP_STATE_IDLE;
    sip_sm_call_cleanup(ccb);
  }
}

int ccsip_restart_reTx_timer(sip_ccb_rec_t* ccb, int method) {
  static const char fname[] = "ccsip_restart_reTx_timer";
  uint32_t interval = static_cast<uint32_t>(sip_config_timer_t1()) << (ccb->retx_counter & 0x1f);
  uint32_t t2 = static_cast<uint32_t>(sip_config_timer_t2());
  // Requests other than INVITE back off up to T2 (RFC 3261 17.1.2.2).
  if (method != sipMethodInvite && interval > t2) interval = t2;
  if (SipDebugState) {
    buginf("TOVAK-%s: %d/%d, %s: %d: Restarting timer (%d msec) (msg is %s)\n", "SIP_TIMER", ccb->dn_line, ccb->gsm_id,
           fname, ccb->index, interval, sipGetMethodString(method));
  }
  ccb->retx_restarted = 1;
  sip_msg_timer_rec_t& slot = sipPlatformUISMTimers[ccb->index];
  int result = sip_platform_msg_timer_start(interval, reinterpret_cast<void*>(static_cast<uintptr_t>(ccb->index)),
                                            ccb->index, slot.message_buffer, slot.message_buffer_len,
                                            slot.message_type, &slot.ipaddr, slot.port, FALSE);
  if (result != 0) {
    err_msg("TOVAK-FUNC_CALL: LINE %d/%d: %-35s: Error: %s returned error.\n", ccb->dn_line, ccb->gsm_id, fname,
            "sip_platform_msg_timer_start()");
    ccb->retx_restarted = 0;
  }
  return result;
}

bool ccsip_resend_last_message(sip_ccb_rec_t* ccb, int method, const char* caller) {
  if (!sipSPISendLastMessage(ccb)) return false;
  if (SipDebugState) {
    buginf("TOVAK-%s: %d/%d, %s: %d:  Resent message: #%d\n", "SIP_STATE", ccb->dn_line, ccb->gsm_id, caller,
           ccb->index, ccb->retx_counter);
  }
  if (ccb->state == SIP_STATE_RELEASE) sip_platform_supervision_disconnect_timer_stop(ccb->index);
  ccsip_restart_reTx_timer(ccb, method);
  return true;
}

int sip_sm_init() {
  static const char fname[] = "sip_sm_init";
  if (ccsip_info_package_handler_init() != 0) {
    err_msg("SIP : %s : info package initialization failed\n", fname);
    return -1;
  }
  // Timers of a previous start are replaced, not leaked.
  if (sipPlatformUISMTimers[0].timer) sip_platform_timers_shutdown();
  if (sip_platform_timers_init() != 0) {
    err_msg("SIP : %s : timer initialization failed\n", fname);
    return -1;
  }
  if (ccsip_register_init() != 0) {
    err_msg("SIP : %s : registration initialization failed\n", fname);
    return -1;
  }
  // The dialog manager registers with the subscription manager: it starts first. Without it,
  // shared lines still work by unsolicited NOTIFYs; only the server's hook-state subscription
  // cannot come in.
  if (sip_subsManager_init() != 0) err_msg("SIP : %s : subscription manager failed to start\n", fname);
  if (sip_dm_init() != 0) err_msg("SIP : %s : dialog manager registration failed\n", fname);
  if (sipTransportInit() != 0) {
    err_msg("SIP : %s : SIP_REG_FAILURE_CANNOT_ESTABLISH_CONNECTION_WITH_ZPX\n", fname);
    ccsip_update_last_reg_fail_reason(SIP_REG_FAILURE_CANNOT_ESTABLISH_CONNECTION_WITH_ZPX);
    return -1;
  }
  zpr_ip_addr_t server = ip_addr_invalid;
  sipTransportGetServerAddress(&server, 1, 0);
  uint16_t port = sipTransportGetPrimServerPort(1);
  for (uint16_t i = 0; i < MAX_CCBS; ++i) {
    sip_ccb_rec_t* ccb = &gGlobInfo.ccbs[i];
    if (ccb->dn_line != 0) sip_sm_ccb_free_contents(ccb);
    sip_sm_ccb_init(ccb, i, 1, i < MAX_CALL_CCBS ? SIP_STATE_IDLE : SIP_REG_STATE_IDLE);
    ccb->dest_sip_addr = server;
    ccb->dest_sip_port = port;
  }
  sip_platform_msg_timers_init();
  if (!ccsip_sdp_config && sip_sdp_init() == 0) {
    err_msg("SIP : %s : SDP initialization failed\n", fname);
    return -1;
  }
  return 0;
}

namespace {
// The last start of the call machine failed: the SIP task's gate stays shut until a start
// succeeds.
std::atomic<bool> start_failed{false};
}  // namespace

void sip_report_start_failure() {
  // Opening the gate over machines that did not start would run every command on half-made
  // state; the application is told instead that registration failed everywhere (the failure
  // reason says why), and asks for a shutdown or a restart.
  start_failed = true;
  sip.taskInited.store(false);
  ui_reg_all_failed();
}

boolean sip_start_failed() { return start_failed.load() ? TRUE : FALSE; }

void sip_report_start_success() { start_failed = false; }

void sip_restart() {
  if (sip_sm_init() == 0) {
    sip_report_start_success();
    sip_platform_init();
    sip.taskInited.store(true);
    sip_mode_quiet = FALSE;
    cc_int_fail_fallback(CC_SRC_SIP, CC_SRC_GSM, 2, 0, FALSE);
  } else {
    err_msg("SIP : %s : sip_sm_init failed\n", "sip_restart");
    sip_report_start_failure();
  }
}

void ccsip_handle_sip_shutdown() {
  for (uint16_t i = 0; i < MAX_CALL_CCBS; ++i) {
    sip_ccb_rec_t* ccb = &gGlobInfo.ccbs[i];
    switch (ccb->state) {
      case SIP_STATE_IDLE:
      case SIP_STATE_IDLE_MSG_TIMER_OUTSTANDING:
        continue;
      case SIP_STATE_SENT_INVITE:
        sipSPISendCancel(ccb);
        sip_cc_release_complete(ccb->gsm_id, ccb->dn_line, CC_CAUSE_FACILITY_REJECTED);
        break;
      case SIP_STATE_RECV_INVITE:
      case SIP_STATE_RECV_INVITE_PROCEEDING:
      case SIP_STATE_RECV_INVITE_ALERTING:
        sipSPISendInviteResponse(ccb, 500, "Internal Server Error", 0, nullptr, FALSE, FALSE);
        ccb->error_ack_pending = 0;
        sip_cc_release_complete(ccb->gsm_id, ccb->dn_line, CC_CAUSE_FACILITY_REJECTED);
        break;
      case SIP_STATE_RELEASE:
        sip_cc_release_complete(ccb->gsm_id, ccb->dn_line, CC_CAUSE_FACILITY_REJECTED);
        break;
      default:
        if (ccb->state == SIP_STATE_SENT_INVITE_CONNECTED && !sipSPISendAck(ccb, ccb->last_recv_request)) {
          err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", "ccsip_handle_sip_shutdown", "sipSPISendAck");
        }
        sipSPISendBye(ccb, nullptr, nullptr);
        sip_cc_release(ccb->gsm_id, ccb->dn_line, CC_CAUSE_ERROR, nullptr);
        break;
    }
    sip_sm_change_state(ccb, SIP_STATE_IDLE);
    sip_platform_msg_timer_outstanding_set(ccb->index, FALSE);
    sip_sm_call_cleanup(ccb);
  }
}

void sip_shutdown() {
  notice_msg("TOVAK-%s: %s: SIP Shutting down...\n", "SIP_TASK", "sip_shutdown");
  if (!sip.taskInited.load()) return;
  sip.taskInited.store(false);
  int state = PHNGetState();
  if (state == STATE_CONNECTED || state == 15 || state == 4) {
    ccsip_handle_sip_shutdown();
    sip_regmgr_shutdown();
    sip_subsManager_shut();
    publish_reset();
    sip_dm_shut();
    sip_platform_timers_shutdown();
    sipTransportShutdown();
    sip_tcp_purge_all();
    int none = -1;
    sip_platform_udp_channel_close(&none);
    ccsip_remove_wlan_classifiers();
    for (auto& ccb : gGlobInfo.ccbs) sip_sm_ccb_free_contents(&ccb);
  }
  ccsip_info_package_handler_shutdown();
}

void sip_shutdown_phase1(int action) {
  ccsip_register_cancel(TRUE, TRUE);
  if (sip_platform_unregistration_timer_start(SIP_UNREGISTRATION_MS, static_cast<uint8_t>(action)) != 0) {
    sip_shutdown_phase2(action);
  }
}

void sip_shutdown_phase2(int action) {
  sip.taskInited.store(true);
  sip_shutdown();
  if (action == 1 || action == 2) shutdownCCAck();
  else if (action == 0) sip_restart();
}
