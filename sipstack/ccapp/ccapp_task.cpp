// The application task's minimal loop and the application interface calls the platform
// uses. Every definition here is weak: the full application task replaces them.

#include <cstring>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_mutex.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_thread.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/config.h"

#define ZPR_WEAK __attribute__((weak))

namespace {

constexpr int kMaxApplications = 8;
zprMutex_t ccapp_lock = nullptr;
ccapp_listener_fn listeners[kMaxApplications] = {};

ccapp_listener_fn listener_for(int application_id) {
  if (application_id < 0 || application_id >= kMaxApplications) return nullptr;
  if (ccapp_lock) zprGetMutex(ccapp_lock);
  ccapp_listener_fn listener = listeners[application_id];
  if (ccapp_lock) zprReleaseMutex(ccapp_lock);
  return listener;
}

}  // namespace

ZPR_WEAK void ccapp_sll_init() {
  if (!ccapp_lock) ccapp_lock = zprCreateMutex("ccapp sll lock");
}

ZPR_WEAK void addCcappListener(ccapp_listener_fn listener, int application_id) {
  if (application_id < 0 || application_id >= kMaxApplications) return;
  if (ccapp_lock) zprGetMutex(ccapp_lock);
  listeners[application_id] = listener;
  if (ccapp_lock) zprReleaseMutex(ccapp_lock);
}

ZPR_WEAK void* CCApp_task(void* argument) {
  static const char fname[] = "CCApp_task";
  zprMsgQueue_t queue = static_cast<zprMsgQueue_t>(argument);
  platThreadInit();
  zprAdjustRelativeThreadPriority(0);
  for (;;) {
    zpr_msg_header_rec_t* header = nullptr;
    void* buffer = zprGetMessage(queue, 1, &header);
    int command = header ? header->command : 0;
    int application_id = header ? static_cast<int>(reinterpret_cast<intptr_t>(header->usr_ptr)) : 0;
    bool unload = command == CCAPP_THREAD_UNLOAD;
    if (unload) {
      buginf("TOVAK-%s: %s: received CCAPP_THREAD_UNLOAD\n", "CCAPP", fname);
    } else if (command == CCAPP_SERVICE_CMD && buffer) {
      int32_t sub_command = 0;
      memcpy(&sub_command, buffer, sizeof(sub_command));
      if (sub_command == CCAPP_SERVICE_CMD_START) send_protocol_config_msg();
    } else if (ccapp_listener_fn listener = listener_for(application_id)) {
      listener(buffer, command);
    } else {
      buginf("TOVAK-%s: %s: Event[%d] doesn't have a dedicated listener.\n", "CCAPP", fname, command);
    }
    if (header) zprReleaseSysHeader(header);
    if (buffer) zprReleaseBuffer(buffer);
    if (unload) break;
  }
  zprDestroyMessageQueue(queue);
  zprExitThread(ccapp_thread);
  return nullptr;
}

ZPR_WEAK int ccappTaskPostMsg(unsigned int command, const void* record, uint16_t length, int application_id) {
  static const char fname[] = "ccappTaskPostMsg";
  void* buffer = zprGetBuffer(length ? length : 1);
  if (!buffer) {
    err_msg("TOVAK-%s: %s: failed to allocate message.\n", "CCAPP", fname);
    return 1;
  }
  if (record && length) memcpy(buffer, record, length);
  zpr_msg_header_rec_t* header = zprGetSysHeader(buffer);
  if (!header) {
    zprReleaseBuffer(buffer);
    return 1;
  }
  fillInSysHeader(header, command, length, reinterpret_cast<void*>(static_cast<intptr_t>(application_id)));
  if (zprSendMessage(ccapp_msgq, buffer, &header) != 0) {
    zprReleaseSysHeader(header);
    zprReleaseBuffer(buffer);
    return 1;
  }
  return 0;
}

ZPR_WEAK uint32_t createSessionId(uint16_t line, uint16_t call_id) {
  return 0x10000000u + (static_cast<uint32_t>(line) << 16) + call_id;
}

ZPR_WEAK int ccappSyncSessionMgmt(session_mgmt_t* request) {
  if (!request) return 1;
  switch (request->func_id) {
    case SESSION_MGMT_GET_PHRASE_TEXT:
      request->data.phrase.result =
          platGetPhraseText(request->data.phrase.index, request->data.phrase.buffer, request->data.phrase.size);
      return request->data.phrase.result;
    case SESSION_MGMT_GET_YOXA_VERSION:
      if (request->data.version.buffer && request->data.version.size > 0) request->data.version.buffer[0] = '\0';
      return 0;
    case SESSION_MGMT_LINE_HAS_MWI_ACTIVE:
      request->data.mwi.flag = 0;
      return 0;
    default:
      return 1;
  }
}

ZPR_WEAK void setAlarmBrixaIdPort(int, int) {}
ZPR_WEAK void resetDndOnReg() {}

ZPR_WEAK int CC_BLF_subscribe(int, int, const char*, const char*, int, int) { return 0; }
ZPR_WEAK void CC_BLF_init() {}
ZPR_WEAK int CC_BLF_unsubscribe_All() { return 0; }
ZPR_WEAK int ccsnap_gen_blfFeatureEvent(int, int) { return 0; }

ZPR_WEAK void CC_Config_setDialPlan(const char*, int) {}
ZPR_WEAK void CC_Config_setFcp(const char*) {}

ZPR_WEAK void CCAPI_Device_setDigestNamePasswd(int, const char* name, const char* password, boolean) {
  for (int line = 0; line < MAX_CONFIG_LINES; ++line) {
    config_set_string(prot_cfg_block, CFGID_LINE_AuthName + line, name);
    config_set_string(prot_cfg_block, CFGID_LINE_Passwd + line, password);
  }
}

ZPR_WEAK void calllogger_setMissedCallLoggingConfig(const char*) {}
ZPR_WEAK void ccsnap_set_phone_services_provisioning(boolean, boolean, boolean) {}
ZPR_WEAK void ccsnap_set_line_label(int, const char*) {}
ZPR_WEAK boolean ccapp_host_enabled_video() { return FALSE; }
ZPR_WEAK const char* ccapp_signaling_ip() { return ""; }
ZPR_WEAK const char* ccapp_media_ip() { return ""; }
ZPR_WEAK const char* ccapp_proposed_dialplan_version() { return ""; }
ZPR_WEAK const char* ccapp_dialplan_version() { return ""; }
ZPR_WEAK const char* ccapp_proposed_fcp_version() { return ""; }
ZPR_WEAK const char* ccapp_fcp_version() { return ""; }
