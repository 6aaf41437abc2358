// The application task's provider state and command dispatcher.

#include "sipstack/ccapp/ccapp_provider.h"

#include <cstring>

#include "sipstack/ccapp/ccapi_host.h"
#include "sipstack/ccapp/ccapp_alarm.h"
#include "sipstack/ccapp/ccapp_events.h"
#include "sipstack/ccapp/ccapp_failover.h"
#include "sipstack/ccapp/ccapp_features.h"
#include "sipstack/ccapp/ccapp_neighbours.h"
#include "sipstack/ccapp/ccapp_registration.h"
#include "sipstack/ccapp/ccapp_session.h"
#include "sipstack/ccapp/ccapp_tables.h"
#include "sipstack/ccapp/ccapp_vurl.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/sipstack/ccsip_reg_mgr.h"
#include "sipstack/sipstack/ccsip_transport_send.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/config_parser.h"

ccapp_provider_info_t gCCApp;

namespace {

constexpr const char kModule[] = "SIP_CC_PROV";

// The two apply-config versions the configuration layer reads (proposed feature policy and
// dial plan).
std::mutex apply_versions_lock;
char proposed_fcp_version[65] = "";
char proposed_dialplan_version[65] = "";

void close_session(uint32_t session_id) {
  uint16_t line = GET_LINE_ID(CCAPP_HANDLE_OF(session_id));
  uint16_t call_id = ccapp_callid_of_session(session_id);
  cc_int_feature(CC_SRC_UI, CC_SRC_GSM, call_id, line, CC_FEATURE_END_CALL, nullptr);
}

void invoke_feature(ccapp_invoke_feature_msg_t* msg) {
  cc_call_handle_t handle = CCAPP_HANDLE_OF(msg->session_id);
  processSessionEvent(GET_LINE_ID(handle), GET_CALL_ID(handle), msg->featureid, msg->video_pref, msg->dialed_type,
                      msg->data, msg->data2, msg->parameter);
}

void invoke_provider_feature(ccapp_invoke_feature_msg_t* msg) {
  cc_call_handle_t handle = CCAPP_HANDLE_OF(msg->session_id);
  processProviderEvent(GET_LINE_ID(handle), msg->featureid, static_cast<int32_t>(msg->video_pref), msg->parameter);
}

}  // namespace

void ccapp_set_proposed_versions(const char* fcp_version, const char* dialplan_version) {
  std::lock_guard<std::mutex> guard(apply_versions_lock);
  sstrncpy(proposed_fcp_version, fcp_version ? fcp_version : "", sizeof(proposed_fcp_version));
  sstrncpy(proposed_dialplan_version, dialplan_version ? dialplan_version : "", sizeof(proposed_dialplan_version));
}

const char* ccapp_proposed_fcp_version() {
  // The configuration layer reads it on its own thread; a stable copy per thread.
  thread_local char copy[65];
  std::lock_guard<std::mutex> guard(apply_versions_lock);
  sstrncpy(copy, proposed_fcp_version, sizeof(copy));
  return copy;
}

const char* ccapp_proposed_dialplan_version() {
  thread_local char copy[65];
  std::lock_guard<std::mutex> guard(apply_versions_lock);
  sstrncpy(copy, proposed_dialplan_version, sizeof(copy));
  return copy;
}

const char* fofb_kind_to_str(int kind) {
  switch (kind) {
    case FOFB_FAILOVER: return "FAILOVER";
    case FOFB_FALLBACK: return "FALLBACK";
    case FOFB_NO_ORVEX_BOCQ_AVAILABLE: return "NO_ORVEX_BOCQ_AVAILABLE";
    case FOFB_NONE: return "NONE";
    default: return "UNKNOWN";
  }
}

const char* ccpro_mgmt_cmd_to_str(int cmd) {
  switch (cmd) {
    case CMD_INIT: return "CMD_INIT";
    case CMD_INSERVICE: return "CMD_INSERVICE";
    case CMD_RESTART: return "CMD_RESTART";
    case CMD_SHUTDOWN: return "CMD_SHUTDOWN";
    case CMD_UNLOAD: return "CMD_UNLOAD";
    case CMD_PRE_INIT: return "CMD_PRE_INIT";
    case CMD_PRO_BASE: return "CMD_PRO_BASE";
    case CMD_UNREGISTER_ALL_LINES: return "CMD_UNREGISTER_ALL_LINES";
    case CMD_REGISTER_ALL_LINES: return "CMD_REGISTER_ALL_LINES";
    case CMD_BLF_INIT: return "CMD_BLF_INIT";
    default: return "CMD_INVALID";
  }
}

int ccapp_get_state() { return gCCApp.state.load(); }
int getServerMode() { return gCCApp.mode.load(); }

int mapProviderState(int state) {
  if (state == CCAPP_STATE_INSERVICE) return CC_STATE_INS;
  if (state == CCAPP_STATE_NOT_STARTED) return CC_STATE_IDLE;
  return CC_STATE_OOS;
}

void CCAppInit() {
  gCCApp.state = CCAPP_STATE_NOT_STARTED;
  gCCApp.cause = 0;
  gCCApp.regCause = CC_CAUSE_NOT_STARTED;
  gCCApp.mode = CC_MODE_INVALID;
  gCCApp.fofbKind = FOFB_NONE;
  gCCApp.inPreservation = false;
  addCcappListener(ccp_handler, CCAPP_CCPROVIDER);
  cc_media_set_vurl_h264_cap(0, nullptr);
  vurlInit();
  ccappInitDWXCapOpt();
  cc_media_set_presentation_preference(FALSE, 0);
}

void ccp_handler(void* payload, int command) {
  static const char fname[] = "ccp_handler";
  switch (command) {
    case CCAPP_SERVICE_CMD: {
      auto* msg = static_cast<ccapp_service_cmd_msg_t*>(payload);
      CCApp_processCmds(msg->cmd, msg->arg1, msg->arg2);
      break;
    }
    case CCAPP_CLOSE_SESSION: close_session(*static_cast<uint32_t*>(payload)); break;
    case CCAPP_INVOKE_FEATURE: invoke_feature(static_cast<ccapp_invoke_feature_msg_t*>(payload)); break;
    case CCAPP_SESSION_UPDATE: ccappUpdateSessionData(static_cast<ccapp_session_update_t*>(payload)); break;
    case CCAPP_FEATURE_UPDATE: ccappFeatureUpdated(static_cast<ccapp_feature_update_t*>(payload)); break;
    case CCAPP_UPDATELINES: notify_register_update(*static_cast<uint16_t*>(payload)); break;
    case CCAPP_FAILOVER_IND:
    case CCAPP_FALLBACK_IND:
    case CCAPP_MODE_NOTIFY:
    case CCAPP_SHUTDOWN_ACK:
    case CCAPP_REG_ALL_FAIL:
      ccappHandleRegStateUpdates(command, static_cast<ccapp_provider_event_t*>(payload));
      break;
    case CCAPP_INVOKEPROVIDER_FEATURE:
      invoke_provider_feature(static_cast<ccapp_invoke_feature_msg_t*>(payload));
      break;
    case CCAPP_SEND_INFO: ccapp_send_info(static_cast<ccapp_send_info_msg_t*>(payload)); break;
    case CCAPP_RCVD_INFO: ccappHandleReceivedInfo(static_cast<ccapp_rcvd_info_t*>(payload)); break;
    case CCAPP_THREAD_UNLOAD: CCApp_shutdown(); break;
    case CCAPP_SESSION_MGMT: ccapp_handle_session_mgmt(static_cast<session_mgmt_t*>(payload)); break;
    case CCAPP_REG_EVENT: registration_processEvent(*static_cast<int32_t*>(payload)); break;
    default:
      err_msg("CCApp_Task: Error: Unknown message %d msg =0x%x\n", command,
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(payload)));
      break;
  }
  (void)fname;
}

void CCApp_processCmds(int command, int arg1, int arg2) {
  static const char fname[] = "CCApp_processCmds";
  if (g_CCAppDebug) {
    buginf("TOVAK-%s: %s: command %s arg1 %d arg2 %d\n", kModule, fname, ccpro_mgmt_cmd_to_str(command), arg1, arg2);
  }
  switch (command) {
    case CMD_INSERVICE:
      ccsnap_device_init();
      ccsnap_line_init();
      gCCApp.state = CCAPP_STATE_REGISTERING;
      send_protocol_config_msg();
      break;
    case CMD_RESTART: SIPTaskPostRestart(TRUE); break;
    case CMD_SHUTDOWN:
    case CMD_UNREGISTER_ALL_LINES: SIPTaskPostShutdown(1, arg1, nullptr); break;
    case CMD_UNLOAD:
      if (g_CCAppDebug) buginf("TOVAK-%s: %s: ccappSendUnloadMsgs called..\n", kModule, fname);
      if (platform_initialized.load()) {
        send_task_unload_msg(CC_SRC_SIP);
        send_task_unload_msg(CC_SRC_GSM);
        send_task_unload_msg(CC_SRC_MISC_APP);
        platform_initialized.store(false);
      } else {
        if (g_CCAppDebug) buginf("TOVAK-%s: %s: NO-OP... System is already unloaded.\n", kModule, fname);
      }
      break;
    case CMD_BLF_INIT: pres_sub_handler_initialized(); break;
    default: err_msg("CCApp_processCmds: Error: Unknown message %d\n", command); break;
  }
}

void ccapp_send_info(ccapp_send_info_msg_t* msg) {
  static const char fname[] = "ccapp_send_info";
  uint16_t call_id = ccapp_callid_of_session(msg->session_id);
  if (gCCApp.inPreservation.load()) {
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: %s: Ignoring sending INFO msg as we are in local preservation mode callId=%d", kModule, fname,
             call_id);
    }
    return;
  }
  ccapp_session_record_t* record = findhash(msg->session_id);
  if (!record || record->state != CONNECTED) return;
  cc_int_info(CC_SRC_UI, CC_SRC_SIP, call_id, GET_LINE_ID(CCAPP_HANDLE_OF(msg->session_id)), msg->package,
              msg->content_type, msg->body);
}

void ccapp_handle_session_mgmt(session_mgmt_t* request) {
  switch (request->func_id) {
    case SESSION_MGMT_APPLY_CONFIG: {
      const auto& data = request->data.apply_config;
      ccapp_set_proposed_versions(data.fcp_ver, data.dp_ver);
      ccapp_reset_config_mismatch_count();
      if (pending_action_type.load() == CCAPP_ACTION_NONE) {
        configApplyConfigNotify(data.cfg_ver, data.dp_ver, data.fcp_ver, data.server_result, data.load_id,
                                data.inactive_load_id, data.load_server, data.log_server, data.ppid != 0);
      }
      break;
    }
    case SESSION_MGMT_SET_TIME: {
      // The time travels unsigned; it is the server's signed 32-bit value.
      int64_t seconds = static_cast<int32_t>(request->data.set_time.seconds);
      ccsnap_set_reg_time(seconds);
      platSetOrvexRegTime(seconds);
      break;
    }
    case SESSION_MGMT_SET_UNREG_REASON: {
      const auto& data = request->data.unreg_reason;
      ccapp_set_unreg_reason(data.reason, data.has_text ? data.text : info_of_last_sip_msg_xchanged);
      break;
    }
    case SESSION_MGMT_UPDATE_KPMLCONFIG: platSetKPMLConfig(request->data.kpml.value); break;
    case SESSION_MGMT_EXECUTE_URI:
      ccsnap_gen_yoxaEvent(CCAPI_DEVICE_EV_YOXA_EXEC_URI, 0, 0, 0, 0, 0, 0, 0, strlib_empty(), 0, strlib_empty(), 0,
                           request->data.execute_uri.uri);
      break;
    case SESSION_MGMT_YOXA_REQ: {
      const auto& req = request->data.yoxa_req;
      cc_call_handle_t handle = ((static_cast<uint32_t>(req.line) << 16) & 0x0FFFFFFFu) |
                                static_cast<uint16_t>(req.call_id);
      ccsnap_gen_yoxaEvent(CCAPI_DEVICE_EV_YOXA_REQUEST, handle, req.application_id, req.transaction_id,
                           req.display_priority, req.application_instance, req.routing_id, req.conference_id,
                           req.feature_data, req.feature_data_length, req.xml, req.xml_length, strlib_empty());
      break;
    }
    case SESSION_MGMT_SET_REG_STATUS: ccapp_report_reg_status(request->data.reg_status.cause); break;
    case SESSION_MGMT_REBUILD_TABLES:
      ccsnap_device_init();
      ccsnap_line_init();
      ccsnap_gen_deviceEvent(CCAPI_DEVICE_EV_CONFIG_CHANGED, CC_DEVICE_ID);
      break;
    case SESSION_MGMT_CONFIG_CHANGED: ccsnap_gen_deviceEvent(CCAPI_DEVICE_EV_CONFIG_CHANGED, CC_DEVICE_ID); break;
    default: break;
  }
}
