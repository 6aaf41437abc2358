// The stack as a whole: create, start, stop, re-register, destroy; and the internal service
// steps the registration machine runs.

#include "sipstack/ccapp/ccapi_service.h"

#include <cstdio>
#include <cstring>

#include "sipstack/ccapp/cc_device_feature.h"
#include "sipstack/ccapp/ccapi_device.h"
#include "sipstack/ccapp/ccapi_device_info.h"
#include "sipstack/ccapp/ccapi_host.h"
#include "sipstack/ccapp/ccapp_alarm.h"
#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/ccapp/ccapp_failover.h"
#include "sipstack/ccapp/ccapp_registration.h"
#include "sipstack/ccapp/ccapp_service.h"
#include "sipstack/ccapp/ccapp_session.h"
#include "sipstack/ccapp/ccapp_tables.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_thread.h"
#include "sipstack/sipstack/ccsip_alarm.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/config.h"

namespace {

constexpr const char kModule[] = "SIP_CC_PROV";
constexpr uint32_t kJoinForever = 0x7FFFFFFF;

int post_service_cmd(int cmd, int arg1, int arg2) {
  ccapp_service_cmd_msg_t msg = {1, cmd, arg1, arg2};
  if (ccappTaskPostMsg(CCAPP_SERVICE_CMD, &msg, sizeof(msg), CCAPP_CCPROVIDER) != 0) {
    if (g_CCAppDebug) buginf("TOVAK-%s: %s: failed to post %d\n", kModule, "CC_Service", cmd);
    return -1;
  }
  return 0;
}

// Joins one task thread; false when the join failed (the thread is then left alone).
bool join(zprThread_t* thread, const char* name) {
  static const char fname[] = "CCAPI_Service_destroy";
  if (!*thread) return true;
  if (zprTimedJoin(*thread, kJoinForever) != 0) {
    err_msg("%s: zprTimedJoin failed. %s", fname, name);
    return false;
  }
  zprDestroyThread(*thread);
  *thread = nullptr;
  if (g_CCAppDebug) buginf("TOVAK-%s: %s: Completed shutting down: %s\n", kModule, fname, name);
  return true;
}

}  // namespace

void dbg_init() {
  SipDebugMessage = 1;
  SipDebugRegState = 1;
  for (zpr_debug_flag_t* flag :
       {&SipDebugState, &SipDebugTask, &GSMDebug, &FIMDebug, &LSMDebug, &FSMDebugSM, &PLATDebug, &CCEVENTDebug,
        &CCDebug, &CCDebugMsg, &AuthDebug, &ConfigDebug, &DpintDebug, &g_rccDebug, &KpmlDebug, &g_dndAppDebug,
        &g_CCAppDebug, &g_CCLogDebug, &g_CCSnapshotDebug, &PELKDebug}) {
    *flag = 0;
  }
}

int CC_Service_create() {
  ccPreInit();
  dbg_init();
  if (!prot_cfg_block) prot_cfg_block = zpr_calloc(1, prot_cfg_block_size());
  protCfgTblInit(prot_cfg_table, prot_cfg_block);
  return 0;
}

int CC_Service_init() { return ccInit(); }

int CC_Service_destroy() {
  ccUnload();
  zpr_free(prot_cfg_block);
  prot_cfg_block = nullptr;
  return 0;
}

int CC_Service_start() { return post_service_cmd(CMD_INSERVICE, 0, 0); }
int CC_Service_restart() { return post_service_cmd(CMD_RESTART, 0, 0); }
int CC_Service_shutdown() { return post_service_cmd(CMD_SHUTDOWN, 0, 0); }
int CC_Service_unregisterAllLines(int arg1, int arg2) { return post_service_cmd(CMD_SHUTDOWN, arg1, arg2); }
int CC_Service_registerAllLines(int arg1, int arg2) { return post_service_cmd(CMD_REGISTER_ALL_LINES, arg1, arg2); }
void CC_Service_sendSIPAlarm(const char* alarm_xml) { sipSPISendAlarm(alarm_xml); }

int CCAPI_Service_create(const char* device_name) {
  static const char fname[] = "CCAPI_Service_create";
  if (g_CCAppDebug) notice_msg("CCAPI_Service_create - calling CCAPI_Service_create \n");
  // A service destroyed before starts from the machine's first state.
  if (ccapp_registration_state() != MGMT_STATE_IDLE) ccapp_registration_reset();
  registration_processEvent(EV_CC_CREATE);
  char name[32];
  if (!device_name || !device_name[0]) {
    uint8_t mac[6] = {};
    platGetMacAddr(reinterpret_cast<char*>(mac));
    snprintf(name, sizeof(name), "QNT%04X%04X%04X", (mac[0] << 8) | mac[1], (mac[2] << 8) | mac[3],
             (mac[4] << 8) | mac[5]);
    if (g_CCAppDebug) buginf("TOVAK-%s: %s: Setting default device name: %s\n", kModule, fname, name);
  } else {
    sstrncpy(name, device_name, sizeof(name));
  }
  config_set_string(prot_cfg_block, CFGID_deviceName, name);
  return 0;
}

int CCAPI_Service_start() {
  if (isServiceStartRequestPending.exchange(1) == 1) {
    if (g_CCAppDebug) notice_msg("CCAPI_Service_start request is already pending. Ignoring this.\n");
    return 0;
  }
  if (ccappTaskPostRegMsg(EV_CC_START) != 0) return -1;
  if (!ccapp_send_kept_alarm() && g_CCAppDebug) buginf("CCAPI_Service_start: No Stored Alarm Found\n");
  return 0;
}

int CCAPI_Service_stop() {
  if (is_action_to_be_deferred(CCAPP_ACTION_STOP)) return 0;
  sendResetUpdates = 0;
  isServiceStartRequestPending = 0;
  return ccappTaskPostRegMsg(EV_CC_STOP) == 0 ? 0 : -1;
}

int CCAPI_Service_reregister(int device_handle, const char* configuration, int from_memory) {
  err_msg("CCAPI_Service_reregister - initiate reregister \n");
  if (is_action_to_be_deferred(CCAPP_ACTION_REREGISTER)) return 0;
  if (pending_action_type.load() != CCAPP_ACTION_NONE) {
    err_msg("Reset/Restart is pending, reregister Ignored! \n");
    return -1;
  }
  if (!configuration || !configuration[0]) {
    err_msg("Reregister request with empty config.  Exiting.\n");
    return -1;
  }
  ccapp_store_config(device_handle, configuration, from_memory);
  // The configuration text can hold the line passwords: only its size is logged.
  if (g_CCAppDebug) buginf("CCAPI_Service_reregister - cfg [%zu bytes] \n", strlen(configuration));
  return ccappTaskPostRegMsg(EV_CC_RE_REGISTER) == 0 ? 0 : -1;
}

boolean CCAPI_Service_reset_request() {
  sendResetUpdates = 1;
  return CCAPI_DeviceInfo_isPhoneIdle(nullptr);
}

int CCAPI_Service_destroy() {
  static const char fname[] = "CCAPI_Service_destroy";
  if (g_CCAppDebug) notice_msg("CCAPI_Service_destroy - calling CCAPI_Service_destroy \n");
  sendResetUpdates = 0;
  isServiceStartRequestPending = 0;
  if (ccappTaskPostRegMsg(EV_CC_DESTROY) != 0) {
    err_msg("%s: ccappTaskPostRegMsg failed to send event EV_CC_DESTROY", fname);
    return -1;
  }
  bool failed = false;
  failed |= !join(&sip_thread, "SIP MAIN THREAD");
  failed |= !join(&gsm_thread, "GSM THREAD");
  failed |= !join(&misc_app_thread, "MISC APP THREAD");
  send_task_unload_msg(CC_SRC_CCAPP);
  failed |= !join(&ccapp_thread, "CCAPP THREAD");
  // The sessions, snapshots of the tables and the alarm records go with the service.
  ccapp_clear_session_table();
  ccsnap_free_tables();
  zpr_free(prot_cfg_block);
  prot_cfg_block = nullptr;
  if (platExit() == -1) {
    err_msg("%s: platExit failed to complete", fname);
    failed = true;
  }
  if (ccPostDestroy() == -1) failed = true;
  return failed ? -1 : 0;
}
