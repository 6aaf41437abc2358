// Failover, fallback and deferred actions.

#include "sipstack/ccapp/ccapp_failover.h"

#include <mutex>
#include <vector>

#include "sipstack/ccapp/ccapi_device.h"
#include "sipstack/ccapp/ccapi_device_info.h"
#include "sipstack/ccapp/ccapi_host.h"
#include "sipstack/ccapp/ccapi_service.h"
#include "sipstack/ccapp/capability_set.h"
#include "sipstack/ccapp/ccapp_events.h"
#include "sipstack/ccapp/ccapp_neighbours.h"
#include "sipstack/ccapp/ccapp_provider.h"
#include "sipstack/ccapp/ccapp_registration.h"
#include "sipstack/ccapp/ccapp_service.h"
#include "sipstack/ccapp/ccapp_session.h"
#include "sipstack/ccapp/ccapp_tables.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/ui_notify.h"

std::atomic<int32_t> pending_action_type{CCAPP_ACTION_NONE};
std::atomic<int32_t> reset_type{0};

namespace {

constexpr const char kModule[] = "SIP_CC_PROV";
constexpr int kRspStart = 1;
constexpr int kRspComplete = 2;
constexpr int kFailoverRsp = 0;
constexpr int kFallbackRsp = 1;

void respond(int type, int id, boolean waited) { cc_int_fail_fallback(CC_SRC_UI, CC_SRC_SIP, type, id, waited); }

void notice_deferred(int action) {
  if (g_CCAppDebug) notice_msg("CCAPP -> GSM: Action deferred=%d", action);
}

struct SessionRef {
  uint32_t session_id;
  uint16_t line;
  int state;
};

std::vector<SessionRef> sessions() {
  std::vector<SessionRef> list;
  std::lock_guard<std::mutex> guard(ccapp_session_lock());
  hashItr_t iterator;
  hashItrInit(&iterator);
  while (ccapp_session_record_t* record = hashItrNext(&iterator)) {
    list.push_back({record->sessionID, record->line, record->state});
  }
  return list;
}

void onhook(const SessionRef& session) {
  // As a user hanging up (held calls end too), each call on its own.
  cc_int_onhook(CC_SRC_UI, CC_SRC_GSM, 0, 0, ccapp_callid_of_session(session.session_id), session.line, TRUE, 0);
}

}  // namespace

void ccpro_handleInsToOos() {
  int expected = CCAPP_STATE_INSERVICE;
  gCCApp.state.compare_exchange_strong(expected, CCAPP_STATE_LEAVING_SERVICE);
}

void ccpro_handleINS() { registration_processEvent(EV_CC_INSERVICE); }

void resetDndOnReg() {
  if (gCCApp.state.load() != CCAPP_STATE_INSERVICE) dnd_reset_state();
}

void ccappHandleRegStateUpdates(int command, ccapp_provider_event_t* msg) {
  static const char fname[] = "ccappHandleRegStateUpdates";
  gCCApp.cause = 0;
  // The logout/reset request travels as a fallback indication with its own id.
  int indication = command == CCAPP_FALLBACK_IND && msg->event_id == CCAPP_LOGOUT_RESET ? CCAPP_LOGOUT_RESET : command;
  switch (indication) {
    case CCAPP_FAILOVER_IND: {
      gCCApp.state = CCAPP_STATE_FAILOVER;
      gCCApp.fofbKind = FOFB_FAILOVER;
      gCCApp.cause = CC_CAUSE_FAILOVER;
      int mode = msg->value == 3 ? CC_MODE_NONBRIXA : msg->value == 1 ? CC_MODE_BRIXA : CC_MODE_BOCQ;
      gCCApp.mode = mode;
      if (mode == CC_MODE_BOCQ) {
        // The branch server knows nothing of the lines' messages or forwarding.
        std::vector<int> buttons;
        {
          std::lock_guard<std::mutex> guard(ccapp_tables_lock());
          for (const auto& line : lineInfo) {
            if (line.line_id < CCAPI_NO_LINE_ID && line.button >= 1) buttons.push_back(line.button);
          }
        }
        for (int button : buttons) {
          ui_set_mwi(static_cast<uint16_t>(button), FALSE, 1, 0, 0, 0, 0);
          ui_cfwd_status(static_cast<uint16_t>(button), FALSE, "", FALSE);
        }
      }
      if (!ccappPreserveCall()) {
        gCCApp.state = CCAPP_STATE_REGISTERING;
        respond(kRspStart, kFailoverRsp, FALSE);
      }
      break;
    }
    case CCAPP_FALLBACK_IND:
      gCCApp.fofbKind = FOFB_FALLBACK;
      gCCApp.mode = msg->value == 1 ? CC_MODE_BRIXA : CC_MODE_BOCQ;
      if (isNoCallExist()) {
        gCCApp.state = CCAPP_STATE_REGISTERING;
        gCCApp.cause = CC_CAUSE_FALLBACK;
        respond(kRspStart, kFallbackRsp, FALSE);
      }
      break;
    case CCAPP_MODE_NOTIFY: {
      int mode = msg->value;
      if ((mode == CC_MODE_BOCQ) != (gCCApp.mode.load() == CC_MODE_BOCQ)) {
        ccsnap_set_device_mode(mode);
        ccsnap_gen_deviceEvent(CCAPI_DEVICE_EV_CONFIG_CHANGED, CC_DEVICE_ID);
      }
      gCCApp.mode = mode;
      if (g_CCAppDebug) {
        buginf("TOVAK-%s: %s: CCAPP -> GSM:  gCCApp.mode= %d gCCApp.state=%d. Returning\n", kModule, fname,
               gCCApp.mode.load(), gCCApp.state.load());
      }
      return;
    }
    case CCAPP_SHUTDOWN_ACK:
      gCCApp.state = CCAPP_STATE_OUT_OF_SERVICE;
      gCCApp.fofbKind = FOFB_NONE;
      gCCApp.inPreservation = false;
      gCCApp.cause = CC_CAUSE_SHUTDOWN;
      break;
    case CCAPP_REG_ALL_FAIL:
      gCCApp.state = CCAPP_STATE_OUT_OF_SERVICE;
      gCCApp.fofbKind = FOFB_NO_ORVEX_BOCQ_AVAILABLE;
      gCCApp.inPreservation = false;
      ccappPreserveCall();
      gCCApp.cause = CC_CAUSE_REG_ALL_FAILED;
      break;
    case CCAPP_LOGOUT_RESET:
      gCCApp.state = CCAPP_STATE_OUT_OF_SERVICE;
      gCCApp.fofbKind = FOFB_NONE;
      gCCApp.inPreservation = false;
      gCCApp.cause = CC_CAUSE_LOGOUT_RESET;
      break;
    default: break;
  }
  if (g_CCAppDebug) {
    buginf("TOVAK-%s: %s: CCAPP -> GSM:  service_state=%d, mode=%d, cause=%d\n", kModule, fname, gCCApp.state.load(),
           gCCApp.mode.load(), gCCApp.cause.load());
  }
  switch (gCCApp.state.load()) {
    case CCAPP_STATE_NOT_STARTED: break;
    case CCAPP_STATE_INSERVICE: registration_processEvent(EV_CC_INSERVICE); break;
    default: ccpro_handleOOS(); break;
  }
}

void ccpro_handleOOS() {
  switch (gCCApp.cause.load()) {
    case CC_CAUSE_FAILOVER: registration_processEvent(EV_CC_OOS_FAILOVER); break;
    case CC_CAUSE_FALLBACK: registration_processEvent(EV_CC_OOS_FALLBACK); break;
    case CC_CAUSE_REG_ALL_FAILED:
      if (gCCApp.inPreservation.load()) {
        if (g_CCAppDebug) notice_msg("Ignoring REG_ALL_FAILED_EVENT as we are preserving call");
        ccapp_report_reg_status(CC_CAUSE_REG_ALL_FAILED);
      } else {
        registration_processEvent(EV_CC_OOS_REG_ALL_FAILED);
      }
      break;
    case CC_CAUSE_SHUTDOWN: registration_processEvent(EV_CC_OOS_SHUTDOWN_ACK); break;
    default: break;
  }
}

void proceedWithFOFB() {
  static const char fname[] = "proceedWithFOFB";
  if (g_CCAppDebug) {
    buginf("TOVAK-%s: %s: CCAPP -> GSM: preservation=%d in orvex mode=%s \n", kModule, fname,
           gCCApp.inPreservation.load() ? 1 : 0, fofb_kind_to_str(gCCApp.fofbKind.load()));
  }
  gCCApp.state = CCAPP_STATE_REGISTERING;
  switch (gCCApp.fofbKind.load()) {
    case FOFB_NO_ORVEX_BOCQ_AVAILABLE:
      gCCApp.cause = CC_CAUSE_REG_ALL_FAILED;
      gCCApp.state = CCAPP_STATE_OUT_OF_SERVICE;
      ccpro_handleOOS();
      break;
    case FOFB_FALLBACK:
      respond(kRspStart, kFallbackRsp, TRUE);
      gCCApp.cause = CC_CAUSE_FALLBACK;
      ccpro_handleOOS();
      break;
    case FOFB_FAILOVER:
      respond(kRspStart, kFailoverRsp, TRUE);
      gCCApp.cause = CC_CAUSE_FAILOVER;
      ccpro_handleOOS();
      break;
    default: ccpro_handleOOS(); break;
  }
}

void ccapp_back_in_service() {
  static const char fname[] = "ccapp_back_in_service";
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t additional = 0;
  char name[64] = "";
  platGetSISProtocolVer(&major, &minor, &additional, name);
  if (g_CCAppDebug) {
    buginf("TOVAK-%s: %s: services-interface protocol %u.%u.%u %s\n", kModule, fname, major, minor, additional, name);
  }
  gCCApp.state = CCAPP_STATE_INSERVICE;
  gCCApp.cause = 0;
  registration_processEvent(EV_CC_INSERVICE);
  int kind = gCCApp.fofbKind.load();
  if (kind == FOFB_FAILOVER) respond(kRspComplete, kFailoverRsp, FALSE);
  if (kind == FOFB_FALLBACK) respond(kRspComplete, kFallbackRsp, FALSE);
  gCCApp.fofbKind = FOFB_NONE;
}

boolean ccappPreserveCall() {
  static const char fname[] = "ccappPreserveCall";
  if (g_CCAppDebug) buginf("TOVAK-%s: %s: CCAPP -> GSM: \n", kModule, fname);
  bool preserved = false;
  std::vector<uint32_t> preserved_sessions;
  std::vector<SessionRef> others;
  {
    std::lock_guard<std::mutex> guard(ccapp_session_lock());
    hashItr_t iterator;
    hashItrInit(&iterator);
    while (ccapp_session_record_t* record = hashItrNext(&iterator)) {
      if (record->state == CONNECTED || record->state == PRESERVATION) {
        gCCApp.inPreservation = true;
        preserved = true;
        if (g_CCAppDebug) buginf("TOVAK-%s: %s:  CCAPP -> GSM: inPreservation = true\n", kModule, fname);
        capset_get_allowed_features(gCCApp.mode.load(), PRESERVATION, record->allowed_features);
        preserved_sessions.push_back(record->sessionID);
      } else {
        others.push_back({record->sessionID, record->line, record->state});
      }
    }
  }
  for (uint32_t session : preserved_sessions) {
    ccsnap_gen_callEvent(CCAPI_CALL_EV_PRESERVATION, CCAPP_HANDLE_OF(session));
  }
  for (const SessionRef& session : others) onhook(session);
  return preserved;
}

void ccappClearAllCalls() {
  static const char fname[] = "ccappClearAllCalls";
  if (g_CCAppDebug) notice_msg("TOVAK-%s: %s: called\n", kModule, fname);
  for (const SessionRef& session : sessions()) {
    if (g_CCAppDebug) notice_msg("TOVAK-%s: %s: ending call %x\n", kModule, fname, session.session_id);
    char phrase[256] = "";
    if (platGetPhraseText(1248, phrase, sizeof(phrase)) == 0) platLogStatusMessage(phrase);
    onhook(session);
  }
}

void ccpro_handleserviceControlNotify() {
  int type = reset_type.load();
  int action = CCAPP_ACTION_NONE;
  if (type == 1) {
    CCAPI_Device_setUnregisterReason(CC_DEVICE_ID, CC_UNREG_REASON_RESET_RESET);
    action = CCAPP_ACTION_RESET;
  } else if (type == 2) {
    CCAPI_Device_setUnregisterReason(CC_DEVICE_ID, CC_UNREG_REASON_RESET_RESTART);
    action = CCAPP_ACTION_RESTART;
  }
  if (type != 5 && !CCAPI_DeviceInfo_isPhoneIdle(nullptr)) {
    pending_action_type = action;
    notice_deferred(action);
    return;
  }
  if (type == 2 || type == 5) {
    ccapp_set_proposed_versions("", "");
    registration_processEvent(EV_CC_DO_SOFT_RESET);
  }
}

boolean is_action_to_be_deferred(int action) {
  if (CCAPI_DeviceInfo_isPhoneIdle(nullptr)) return FALSE;
  pending_action_type = action;
  notice_deferred(action);
  return TRUE;
}

void perform_deferred_action() {
  int action = pending_action_type.load();
  if (action == CCAPP_ACTION_NONE) return;
  if (!CCAPI_DeviceInfo_isPhoneIdle(nullptr)) {
    notice_deferred(action);
    return;
  }
  pending_action_type = CCAPP_ACTION_NONE;
  if (g_CCAppDebug) notice_msg("CCAPP -> GSM: Perform deferred action=%d", action);
  switch (action) {
    case CCAPP_ACTION_RESET:
    case CCAPP_ACTION_RESTART: ccpro_handleserviceControlNotify(); break;
    case CCAPP_ACTION_REREGISTER: {
      ccapp_stored_config_t config = ccapp_stored_config();
      CCAPI_Service_reregister(config.device_handle, config.text.c_str(), config.from_memory);
      break;
    }
    case CCAPP_ACTION_STOP:
      CCAPI_Device_setUnregisterReason(CC_DEVICE_ID, CC_UNREG_REASON_APPLICATION_REQUESTED_STOP);
      CCAPI_Service_stop();
      break;
    default: break;
  }
}
