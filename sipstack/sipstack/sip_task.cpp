// The SIP task: posting, the command dispatcher with its gate, start, restart,
// configuration changes, shutdown and the thread's end.

#include <cstring>
#include <mutex>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_thread.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/ccsip_platform_notify.h"
#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/sip_platform_task.h"
#include "sipstack/sipstack/sip_platform_timers.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/sip_config.h"

sip_global_t sip;
boolean sip_mode_quiet = FALSE;
char sipHeaderUserAgent[80];
char sipHeaderServer[80];
char sipPhoneModelNumber[32];
boolean sipTwoLineModel = FALSE;
std::atomic<bool> twoLineModel{false};

namespace {

// Written by the task that posts a shutdown, read by the SIP task.
std::mutex unregister_reason_lock;
char sipUnregisterReason[64];

struct shutdown_request_t {
  int32_t kind;
  int32_t action;
  int32_t reason;
};

struct ccb_index_record_t {
  uint32_t index;
  int32_t server_id;
};

// Model table: prefix of the host's model text, token, numeric code, two lines. The first
// row is the default.
struct model_row_t {
  const char* prefix;
  const char* token;
  const char* code;
  bool two_lines;
};
const model_row_t kModels[] = {
    {"Soft client model 1", "SC1", "30016", false},
    {"Soft client model 2", "SC2", "30017", false},
    {"Model 503", "M503", "503", false},
    {"Model 502", "M502", "502", true},
};

const char* const kTimerLabels[] = {"other_timer", "SIP_MSG_TIMER", "SIP_EXPIRES_TIMER", "SIP_LOCAL_EXPIRES_TIMER",
                                    "SIP_SUPERVISION_TIMER"};

uint32_t read_word(const void* buffer) {
  uint32_t word = 0;
  if (buffer) memcpy(&word, buffer, sizeof(word));
  return word;
}

void release(void* buffer) {
  if (buffer) zprReleaseBuffer(buffer);
}

int config_int(int id) {
  int value = 0;
  config_get_value(id, &value, sizeof(value));
  return value;
}

void call_event(int event, sip_ccb_rec_t* ccb, const zpr_ip_addr_t* address = nullptr) {
  sip_sm_event_rec_t record = {};
  record.type = event;
  record.ccb = ccb;
  record.address = address ? *address : ip_addr_invalid;
  if (sip_sm_process_event(&record) < 0) {
    err_msg("TOVAK-SM: %s: Error: sip_sm_process_event() returned error processing %d\n", "SIPTaskProcessListEvent",
            event);
  }
}

void reg_event(int event, sip_ccb_rec_t* ccb) {
  sip_sm_event_rec_t record = {};
  record.type = event;
  record.ccb = ccb;
  record.address = ip_addr_invalid;
  if (sip_reg_sm_process_event(&record) < 0) {
    err_msg("TOVAK-SM: %s: Error: sip_reg_sm_process_event() returned error processing %d\n",
            "SIPTaskProcessListEvent", event);
  }
}

sip_ccb_rec_t* ccb_of_data(void* data) {
  uintptr_t value = reinterpret_cast<uintptr_t>(data);
  // Registration timers of the fallback CCBs carry their indexes above the table.
  return value < REG_FALLBACK_CCB_START + 3 ? sip_sm_get_ccb_by_index(static_cast<int>(value)) : nullptr;
}

void handle_icmp(void* buffer, void* usr_ptr) {
  static const char fname[] = "SIPTaskProcessListEvent";
  uint32_t index = read_word(buffer);
  release(buffer);
  sip_ccb_rec_t* ccb = sip_sm_get_ccb_by_index(static_cast<int>(index));
  if (!ccb) {
    err_msg("TOVAK-%s: %s: event does not point to valid ccb SIP_ICMP_UNREACHABLE event.\n", "SIP_TASK", fname);
    return;
  }
  if (ccb->index > REG_BACKUP_CCB) return;
  int method = sip_platform_msg_timer_messageType_get(ccb->index);
  sip_platform_msg_timer_stop(ccb->index);
  if (method == sipMethodInvite) {
    int retx = config_int(CFGID_sipInviteRetx);
    ccb->retx_counter = static_cast<uint32_t>(retx >= 7 ? 6 : retx);
  } else {
    int retx = config_int(CFGID_sipRetx);
    ccb->retx_counter = static_cast<uint32_t>(retx >= 11 ? 10 : retx);
  }
  if (method == sipMethodRegister) reg_event(E_SIP_REG_TMR_RETRY, ccb);
  else call_event(E_SIP_ICMP_UNREACHABLE, ccb, static_cast<const zpr_ip_addr_t*>(usr_ptr));
}

void handle_timer(void* buffer) {
  static const char fname[] = "SIPTaskProcessListEvent";
  zpr_timer_expiry_msg_rec_t expiry = {};
  if (buffer) memcpy(&expiry, buffer, sizeof(expiry));
  release(buffer);
  int id = expiry.application_timer_id;
  if (TMRDebug) {
    int label = id == SIP_MSG_TIMER ? 1 : id == SIP_EXPIRES_TIMER ? 2 : id == SIP_LOCAL_EXPIRES_TIMER ? 3
                : id == SIP_SUPERVISION_TIMER ? 4 : 0;
    buginf("TOVAK-%s: %s: Timer %s expired. Id is %d ccb-idx=%d  %s\n", "SIP_TIMER", fname,
           expiry.timer_name ? expiry.timer_name : "", id,
           label ? static_cast<int>(reinterpret_cast<intptr_t>(expiry.user_data)) : 0, kTimerLabels[label]);
  }
  if (!sip.taskInited.load() && id != SIP_REG_ALL_FAIL_TIMER) return;
  void* data = expiry.user_data;
  switch (id) {
    case SIP_ACK_TIMER:
      reg_event(E_SIP_REG_TMR_ACK, ccb_of_data(data));
      break;
    case SIP_WAIT_TIMER:
      sip_regmgr_wait_timeout_expire(data);
      break;
    case SIP_RETRY_TIMER:
      sip_regmgr_retry_timeout_expire(data);
      break;
    case SIP_MSG_TIMER:
      call_event(E_SIP_TIMER, ccb_of_data(data));
      break;
    case SIP_EXPIRES_TIMER:
      if (sip_ccb_rec_t* ccb = ccb_of_data(data)) call_event(E_SIP_INV_EXPIRES_TIMER, ccb);
      break;
    case SIP_REG_TIMEOUT_TIMER:
      ccsip_register_timeout_retry(data);
      break;
    case SIP_REG_EXPIRES_TIMER:
      reg_event(E_SIP_REG_TMR_EXPIRE, ccb_of_data(data));
      break;
    case SIP_LOCAL_EXPIRES_TIMER:
      if (sip_ccb_rec_t* ccb = ccb_of_data(data)) call_event(E_SIP_INV_LOCALEXPIRES_TIMER, ccb);
      break;
    case SIP_SUPERVISION_TIMER:
      if (sip_ccb_rec_t* ccb = ccb_of_data(data)) call_event(E_SIP_SUPERVISION_DISCONNECT_TIMER, ccb);
      break;
    case SIP_GLARE_AVOIDANCE_TIMER:
      call_event(E_SIP_GLARE_AVOIDANCE_TIMER, ccb_of_data(data));
      break;
    case SIP_KEEPALIVE_TIMER:
      reg_event(E_SIP_REG_TMR_WAIT, sip_sm_get_ccb_by_index(REG_BACKUP_CCB));
      break;
    case SIP_SUBNOT_TIMER:
      if (subsmanager_handle_retry_timer_expire(static_cast<int>(reinterpret_cast<intptr_t>(data))) < 0) {
        err_msg("SIP : %s : subsmanager_handle_retry_timer_expire() returned error.\n", fname);
      }
      break;
    case SIP_SUBNOT_PERIODIC_TIMER:
      sip_platform_subnot_periodic_timer_callback(data);
      break;
    case SIP_PUBLISH_RETRY_TIMER:
      if (publish_handle_retry_timer_expire(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data))) < 0) {
        err_msg("SIP : %s : publish_handle_retry_timer_expire() returned error.\n", fname);
      }
      break;
    case SIP_UNSOLICITED_TRANSACTION_TIMER:
      subsmanager_unsolicited_notify_timeout(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)));
      break;
    case SIP_DM_SUBNOT_TIMER:
      sip_dm_shr_scb_timer_expires(data);
      break;
    case SIP_DM_UPDATE_TIMER:
      sip_dm_shr_dm_upd_timer_expires();
      break;
    case SIP_UNREGISTRATION_TIMER:
      sip_platform_unregistration_callback(data);
      break;
    case SIP_REG_ALL_FAIL_TIMER:
      sip_regmgr_regallfail_timer_callback();
      break;
    case SIP_NOTIFY_TIMER:
      sip_regmgr_notify_timer_callback();
      break;
    case SIP_PASSTHROUGH_TIMER:
      err_msg("%s: Pass Through Timer fired ! \n", fname);
      sip_regmgr_passthrough_timer_callback();
      break;
    default:
      err_msg("%s: unknown timer %s\n", fname, expiry.timer_name ? expiry.timer_name : "");
      break;
  }
}

bool passes_gate(uint32_t command, const void* buffer) {
  switch (command) {
    case SIP_TMR_EXPIRED:
    case TCP_DONE:
    case SIP_SHUTDOWN:
    case SIP_TMR_SHUTDOWN_PHASE2:
    case SIP_RESTART:
    case SIP_THREAD_UNLOAD:
      return true;
    default:
      return is_alarm_msg(command, buffer);
  }
}

}  // namespace

void sip_get_unregister_reason(char* out, int size) {
  if (!out || size <= 0) return;
  std::lock_guard<std::mutex> guard(unregister_reason_lock);
  sstrncpy(out, sipUnregisterReason, static_cast<size_t>(size));
}

void sip_set_unregister_reason(const char* text) {
  std::lock_guard<std::mutex> guard(unregister_reason_lock);
  sstrncpy(sipUnregisterReason, text ? text : "", sizeof(sipUnregisterReason));
}

void* SIPTaskGetBuffer(uint16_t length) { return zprGetBuffer(length); }

int SIPTaskSendMsg(uint32_t command, void* buffer, uint16_t length, void* usr_ptr) {
  return zprSendCommand(sip_msgq, command, buffer, length, usr_ptr) == 0 ? 0 : 1;
}

int SIPTaskPostShutdown(int action, int reason, const char* reason_text) {
  if (reason_text) {
    std::lock_guard<std::mutex> guard(unregister_reason_lock);
    sstrncpy(sipUnregisterReason, reason_text, sizeof(sipUnregisterReason));
  }
  auto* request = static_cast<shutdown_request_t*>(SIPTaskGetBuffer(sizeof(shutdown_request_t)));
  if (!request) {
    err_msg("SIP : %s : failed to allocate IPC msg SIP_SHUTDOWN_REQ_SHUT\n", "SIPTaskPostShutdown");
    return 1;
  }
  request->kind = 1;
  request->action = action;
  request->reason = reason;
  if (SIPTaskSendMsg(SIP_SHUTDOWN, request, sizeof(shutdown_request_t), nullptr) != 0) {
    zprReleaseBuffer(request);
    return 1;
  }
  return 0;
}

int SIPTaskPostRestart(boolean restart) {
  void* buffer = SIPTaskGetBuffer(4);
  if (!buffer) {
    err_msg("SIP : %s : failed to allocate IPC msg ccip_restart_req\n", "SIPTaskPostRestart");
    return 1;
  }
  uint32_t command = restart ? 1 : 2;
  memcpy(buffer, &command, sizeof(command));
  if (SIPTaskSendMsg(SIP_RESTART, buffer, 4, nullptr) != 0) {
    zprReleaseBuffer(buffer);
    return 1;
  }
  return 0;
}

boolean is_alarm_msg(uint32_t command, const void* buffer) {
  if (command != SIP_SUB_REQ || !buffer) return FALSE;
  int32_t words[2] = {};
  memcpy(words, buffer, sizeof(words));
  // The subscription request's event package is its second word (the first is its kind).
  return words[0] == 9 || words[1] == 9;
}

void SIPTaskInit() {
  sipHeaderUserAgent[0] = sipHeaderServer[0] = sipPhoneModelNumber[0] = '\0';
  sstrncpy(sipHeaderUserAgent, "Kestrava-", sizeof(sipHeaderUserAgent));
  const char* model = platGetModel();
  const model_row_t* row = &kModels[0];
  if (!model || !model[0]) {
    err_msg("SIP : %s : could not obtain model information\n", "SIPTaskInit");
  } else {
    bool found = false;
    for (const auto& candidate : kModels) {
      if (strncmp(model, candidate.prefix, strlen(candidate.prefix)) == 0) {
        row = &candidate;
        found = true;
        break;
      }
    }
    if (!found) err_msg("SIP : %s : unknown model \"%s\", using %s\n", "SIPTaskInit", model, kModels[0].prefix);
  }
  sstrncat(sipHeaderUserAgent, row->token, sizeof(sipHeaderUserAgent));
  sstrncpy(sipPhoneModelNumber, row->code, sizeof(sipPhoneModelNumber));
  sipTwoLineModel = row->two_lines;
  twoLineModel.store(row->two_lines);
  char active[61];
  char inactive[61];
  int first_active = platGetActiveInactivePhoneLoadName(active, inactive, sizeof(active));
  char release[64] = "";
  if (!platExtractReleaseNumFromPhoneLoadName(first_active == 1 ? active : inactive, release, sizeof(release)) ||
      !release[0]) {
    sstrncpy(release, "9.3.2", sizeof(release));
  }
  sstrncat(sipHeaderUserAgent, "/", sizeof(sipHeaderUserAgent));
  sstrncat(sipHeaderUserAgent, release, sizeof(sipHeaderUserAgent));
  sstrncpy(sipHeaderServer, sipHeaderUserAgent, sizeof(sipHeaderServer));
}

void SIPTaskReinitialize(boolean only_if_changed) {
  cc_int_fail_fallback(CC_SRC_SIP, CC_SRC_GSM, 2, 0, FALSE);
  if (!only_if_changed || sip_regmgr_check_config_change()) {
    buginf("TOVAK-%s: %s: Config change detected: Restarting\n", "SIP_TASK", "SIPTaskReinitialize");
    sip_regmgr_process_config_change();
  } else {
    buginf("TOVAK-%s: %s: No config change detected\n", "SIP_TASK", "SIPTaskReinitialize");
    sip_dm_config_update();
  }
}

int SIPTaskProcessConfigChangeNotify(int kind) {
  if (kind & 0x02) {
    if (PHNGetState() == STATE_CONNECTED || PHNGetState() == STATE_UNPROVISIONED) {
      sipTransportInit();
      ccsip_register_cancel(FALSE, TRUE);
      ccsip_register_reset_proxy();
      sip_platform_ui_restart();
    } else {
      err_msg("SIP : %s : PHNGetState() is not in STATE_CONNECTED, bypassing restart\n",
              "SIPTaskProcessConfigChangeNotify");
    }
  } else if (kind & 0x04) {
    ccsip_register_commit();
  } else if (kind & 0x40) {
    sipTransportInit();
    ccsip_backup_register_commit();
  }
  return 0;
}

void SIPTaskProcessListEvent(uint32_t command, void* buffer, void* usr_ptr, uint16_t length) {
  static const char fname[] = "SIPTaskProcessListEvent";
  if (!sip.taskInited.load() && !passes_gate(command, buffer)) {
    if (g_DEFDebug) {
      notice_msg("TOVAK-%s: %s:  !!!sip.taskInited  is false. So not executing cmd=0x%x\n", "SIP_TASK", fname,
                 command);
    }
    release(buffer);
    return;
  }
  if (SipDebugTask) buginf("TOVAK-%s: %s: command %u\n", "SIP_TASK", fname, command);
  switch (command) {
    case SIP_TMR_EXPIRED:
      handle_timer(buffer);
      return;
    case TCP_DONE:
      release(buffer);
      if (sip_sm_init() != 0) {
        err_msg("SIP : %s : sip_sm_init() failed ", fname);
        sip_report_start_failure();
        return;
      }
      sip_report_start_success();
      sip_mode_quiet = FALSE;
      sip_platform_init();
      err_msg("SIP : %s : sip.taskInited is set to true ", fname);
      sip.taskInited.store(true);
      return;
    case SIP_CC_MSG:
      if (sip_sm_process_cc_event(buffer) != 0) err_msg("SIP : %s : sip_sm_process_cc_event() failed.\n", fname);
      return;
    case SIP_REG_REQ: {
      ccb_index_record_t record = {};
      if (buffer) memcpy(&record, buffer, sizeof(record));
      release(buffer);
      sip_ccb_rec_t* ccb = sip_sm_get_ccb_by_index(static_cast<int>(record.index));
      if (!ccb) {
        err_msg("TOVAK-%s: %s: event data does not point to a valid ccbSIP_REG_REQ event.\n", "SIP_TASK", fname);
        return;
      }
      sip_sm_ccb_init(ccb, ccb->index, ccb->index, SIP_REG_STATE_IDLE);
      ccb->state = SIP_REG_STATE_IDLE;
      reg_event(E_SIP_REG_REG_REQ, ccb);
      return;
    }
    case SIP_REG_CANCEL:
    case SIP_TMR_REG_WAIT:
    case SIP_REG_CLEANUP: {
      ccb_index_record_t record = {};
      if (buffer) memcpy(&record, buffer, sizeof(record));
      release(buffer);
      int event = command == SIP_REG_CANCEL ? E_SIP_REG_CANCEL
                  : command == SIP_TMR_REG_WAIT ? E_SIP_REG_TMR_WAIT
                                                : E_SIP_REG_CLEANUP;
      reg_event(event, sip_sm_get_ccb_by_index(static_cast<int>(record.index)));
      return;
    }
    case SIP_TMR_REG_RETRY: {
      ccb_index_record_t record = {0, UNUSED_PARAM};
      if (buffer) memcpy(&record, buffer, sizeof(record));
      release(buffer);
      sip_ccb_rec_t* ccb = sip_sm_get_ccb_by_brixa_id_and_index(record.server_id, static_cast<int>(record.index));
      if (!ccb) {
        err_msg("TOVAK-SM: %s: Error: sip_reg_sm_process_event() returned error processing %d\n", fname,
                E_SIP_REG_TMR_RETRY);
        return;
      }
      reg_event(E_SIP_REG_TMR_RETRY, ccb);
      return;
    }
    case SIP_TMR_REG_ACK:
    case SIP_TMR_REG_EXPIRE: {
      uint32_t index = read_word(buffer);
      release(buffer);
      reg_event(command == SIP_TMR_REG_ACK ? E_SIP_REG_TMR_ACK : E_SIP_REG_TMR_EXPIRE,
                sip_sm_get_ccb_by_index(static_cast<int>(index)));
      return;
    }
    case SIP_TMR_INV_LOCALEXPIRE:
    case SIP_TMR_INV_EXPIRE:
    case SIP_TMR_MSG_RETRY:
    case SIP_TMR_SUPERVISION_DISCONNECT:
    case SIP_TMR_GLARE_AVOIDANCE: {
      uint32_t index = read_word(buffer);
      release(buffer);
      sip_ccb_rec_t* ccb = index < MAX_CCBS ? sip_sm_get_ccb_by_index(static_cast<int>(index)) : nullptr;
      int event = command == SIP_TMR_INV_LOCALEXPIRE      ? E_SIP_INV_LOCALEXPIRES_TIMER
                  : command == SIP_TMR_INV_EXPIRE         ? E_SIP_INV_EXPIRES_TIMER
                  : command == SIP_TMR_MSG_RETRY          ? E_SIP_TIMER
                  : command == SIP_TMR_SUPERVISION_DISCONNECT ? E_SIP_SUPERVISION_DISCONNECT_TIMER
                                                          : E_SIP_GLARE_AVOIDANCE_TIMER;
      if (!ccb) {
        err_msg("TOVAK-%s: %s: usrData does not point to a valid ccb discarding timer event %u.\n", "SIP_TASK",
                fname, command);
        return;
      }
      call_event(event, ccb);
      return;
    }
    case SIP_ICMP_UNREACHABLE:
      handle_icmp(buffer, usr_ptr);
      return;
    case SIP_TMR_SUB_RETRY: {
      uintptr_t data = 0;
      if (buffer) memcpy(&data, buffer, sizeof(data));
      if (subsmanager_handle_retry_timer_expire(static_cast<int>(data)) < 0) {
        err_msg("SIP : %s : subsmanager_handle_retry_timer_expire() returned error.\n", fname);
      }
      release(buffer);
      return;
    }
    case SIP_TMR_SUB_PERIODIC:
      release(buffer);
      subsmanager_handle_periodic_timer_expire();
      publish_handle_periodic_timer_expire();
      return;
    case SIP_SUB_REG:
    case SIP_SUB_REQ:
    case SIP_SUB_RESP:
    case SIP_SUB_NOTIFY:
    case SIP_SUB_NOTIFY_RESP:
    case SIP_SUB_TERMINATE: {
      static int (*const handlers[])(sub_request_msg_t*) = {
          subsmanager_handle_ev_app_subscribe_register, subsmanager_handle_ev_app_subscribe,
          subsmanager_handle_ev_app_subscribe_response, subsmanager_handle_ev_app_notify,
          subsmanager_handle_ev_app_notify_response,    subsmanager_handle_ev_app_subscription_terminated};
      // A record shorter than its type is not read (only the stack's own builders post these).
      int result = buffer && length >= sizeof(sub_request_msg_t)
                       ? handlers[command - SIP_SUB_REG](static_cast<sub_request_msg_t*>(buffer))
                       : -1;
      if (result < 0 && SipDebugMessage) {
        if (command == SIP_SUB_NOTIFY && result == -2) {
          buginf("SIP : %s : subsmanager_handle_ev_app_notify() deferred request.\n", fname);
        } else {
          buginf("SIP : %s : subscription request %u returned error.\n", fname, command);
        }
      }
      release(buffer);
      return;
    }
    case SIP_PUBLISH_REQ:
      if (!buffer || length < sizeof(pub_req_msg_t) ||
          publish_handle_ev_app_publish(static_cast<pub_req_msg_t*>(buffer)) < 0) {
        err_msg("SIP : %s : publish_handle_ev_app_publish() returned error.\n", fname);
      }
      release(buffer);
      return;
    case SIP_FAILOVER_FALLBACK_RSP: {
      int32_t words[4] = {};
      uint8_t waited = 0;
      if (buffer) {
        memcpy(words, buffer, sizeof(words));
        memcpy(&waited, static_cast<uint8_t*>(buffer) + sizeof(words), 1);
      }
      sip_regmgr_rsp(words[3], words[2], waited != 0);
      release(buffer);
      return;
    }
    case SIP_TMR_STANDBY_KEEPALIVE:
      release(buffer);
      reg_event(E_SIP_REG_TMR_WAIT, sip_sm_get_ccb_by_index(REG_BACKUP_CCB));
      return;
    case SIP_TMR_DM_SCB: {
      uintptr_t data = 0;
      if (buffer) memcpy(&data, buffer, sizeof(data));
      sip_dm_shr_scb_timer_expires(reinterpret_cast<void*>(data));
      release(buffer);
      return;
    }
    case SIP_TMR_DM_UPDATE:
      sip_dm_shr_dm_upd_timer_expires();
      release(buffer);
      return;
    case SIP_SHUTDOWN: {
      shutdown_request_t request = {};
      if (buffer) memcpy(&request, buffer, sizeof(request));
      release(buffer);
      buginf("TOVAK-%s: %s: Received SIP_SHUTDOWN message\n", "SIP_TASK", fname);
      if (!sip.taskInited.load()) {
        buginf("TOVAK-%s: %s: Ignoring shutdown request.  Service is already shutdown\n", "SIP_TASK", fname);
        // After a failed start nothing is registered to undo, but the one who asks waits for
        // the acknowledgement (or the restart) that the second phase gives.
        if (sip_start_failed()) sip_shutdown_phase2(request.action);
        return;
      }
      buginf("TOVAK-%s: %s: Starting Shutdown Process\n", "SIP_TASK", fname);
      sip_mode_quiet = TRUE;
      sip_shutdown_phase1(request.action);
      return;
    }
    case SIP_TMR_SHUTDOWN_PHASE2: {
      uintptr_t action = 0;
      if (buffer) memcpy(&action, buffer, sizeof(uint32_t));
      release(buffer);
      sip_shutdown_phase2(static_cast<int>(action));
      return;
    }
    case SIP_RESTART: {
      uint32_t restart = read_word(buffer);
      release(buffer);
      if (restart == 2) {
        buginf("TOVAK-%s: %s: Starting Re-init Process\n", "SIP_TASK", fname);
        SIPTaskReinitialize(FALSE);
        sip_mode_quiet = FALSE;
      } else if (restart == 1) {
        buginf("TOVAK-%s: %s: Starting Restart Process\n", "SIP_TASK", fname);
        sip_restart();
      }
      return;
    }
    case SIP_REG_UPDATE: {
      ccb_index_record_t record = {};
      if (buffer) memcpy(&record, buffer, sizeof(record));
      release(buffer);
      regmgr_handle_register_update(static_cast<uint16_t>(record.index));
      return;
    }
    case SIP_THREAD_UNLOAD:
      release(buffer);
      sip_platform_task_shutdown();
      return;
    default:
      release(buffer);
      err_msg("SIP : %s : Unknown message\n", fname);
      return;
  }
}

void* destroy_sip_thread() {
  if (g_DEFDebug) buginf("TOVAK-%s: %s: Unloading SIP and destroying sip thread\n", "SIP_TASK", "destroy_sip_thread");
  platThreadExit();
  if (sip_msgq) {
    zprDestroyMessageQueue(sip_msgq);
    sip_msgq = nullptr;
  }
  zprExitThread(sip_thread);
  return nullptr;
}
