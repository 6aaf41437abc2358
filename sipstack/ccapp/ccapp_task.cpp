// The application task's minimal loop and the application interface calls the platform
// uses. Every definition here is weak: the full application task replaces them.

#include <cstring>
#include <initializer_list>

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

void free_texts(std::initializer_list<string_t> texts) {
  for (string_t text : texts) {
    if (text) strlib_free(text);
  }
}

// The references a posted record owns; released once its message has been handled.
void release_record_strings(int command, void* buffer) {
  if (!buffer) return;
  if (command == CCAPP_SESSION_UPDATE) {
    ccapp_session_update_t record;
    memcpy(&record, buffer, sizeof(record));
    switch (record.event_id) {
      case CALL_INFORMATION: {
        const ccapp_call_info_data_t& info = record.data.info;
        free_texts({info.calling_name, info.calling_number, info.calling_uri, info.alt_calling_number,
                    info.called_name, info.called_number, info.called_uri, info.orig_called_name,
                    info.orig_called_number, info.orig_called_uri, info.last_redirecting_name,
                    info.last_redirecting_number, info.last_redirecting_uri, info.hunt_group_name,
                    info.hunt_group_number, info.mlpp[0], info.mlpp[1], info.mlpp[2]});
        break;
      }
      case CALL_PLACED_INFO:
        free_texts({record.data.placed.called_number, record.data.placed.called_name, record.data.placed.called_uri});
        break;
      case CALL_STATUS:
      case CALL_AUTH_CHALLENGE:
        free_texts({record.data.status.text});
        break;
      case CALL_SELECT_FEATURE_SET:
        free_texts({record.data.feature_set.set_name});
        break;
      case CALL_PARKED:
      case CALL_RECV_INFO_LIST:
        free_texts({record.data.text});
        break;
      default:
        break;
    }
  } else if (command == CCAPP_FEATURE_UPDATE) {
    ccapp_feature_update_t record;
    memcpy(&record, buffer, sizeof(record));
    switch (record.feature_id) {
      case DEVICE_SYNC_CONFIG_VERSION:
        free_texts({record.data.cfg_versions.cfg_ver, record.data.cfg_versions.dp_ver,
                    record.data.cfg_versions.softkey_ver});
        break;
      case DEVICE_FEATURE_CFWD: free_texts({record.data.cfwd.number}); break;
      case DEVICE_NOTIFICATION: free_texts({record.data.notification.text}); break;
      case DEVICE_LABEL_N_SPEED:
        free_texts({record.data.label_n_speed.speed_dial, record.data.label_n_speed.display_name});
        break;
      case DEVICE_BRIXA_CONN_STATUS: free_texts({record.data.brixa_status.server}); break;
      case DEVICE_FEATURE_IDLE_PROMPT: free_texts({record.data.idle_prompt.text}); break;
      default: break;
    }
  } else if (command == CCAPP_SESSION_MGMT) {
    session_mgmt_t record;
    memcpy(&record, buffer, sizeof(record));
    if (record.func_id == SESSION_MGMT_APPLY_CONFIG) {
      const auto& data = record.data.apply_config;
      free_texts({data.cfg_ver, data.dp_ver, data.fcp_ver, data.server_result, data.load_id, data.inactive_load_id,
                  data.load_server, data.log_server});
    } else if (record.func_id == SESSION_MGMT_EXECUTE_URI) {
      free_texts({record.data.execute_uri.uri});
    } else if (record.func_id == SESSION_MGMT_YOXA_REQ) {
      free_texts({record.data.yoxa_req.feature_data, record.data.yoxa_req.xml});
    }
  } else if (command == CCAPP_RCVD_INFO) {
    ccapp_rcvd_info_t record;
    memcpy(&record, buffer, sizeof(record));
    free_texts({record.package, record.content_type, record.body});
  }
}

ccapp_listener_fn listener_for(int application_id) {
  if (application_id < 0 || application_id >= kMaxApplications) return nullptr;
  if (ccapp_lock) zprGetMutex(ccapp_lock);
  ccapp_listener_fn listener = listeners[application_id];
  if (ccapp_lock) zprReleaseMutex(ccapp_lock);
  return listener;
}

}  // namespace

ZPR_WEAK void ccapp_release_record_strings(int command, void* buffer) { release_record_strings(command, buffer); }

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
    } else if (ccapp_answer_registration_move(command)) {
      // Nobody else answers a failover or fallback: the plain answer goes to the SIP task.
    } else {
      buginf("TOVAK-%s: %s: Event[%d] doesn't have a dedicated listener.\n", "CCAPP", fname, command);
    }
    if (!unload) release_record_strings(command, buffer);
    if (header) zprReleaseSysHeader(header);
    if (buffer) zprReleaseBuffer(buffer);
    if (unload) break;
  }
  // Messages still queued give back their texts before the queue goes.
  for (;;) {
    zpr_msg_header_rec_t* header = nullptr;
    void* buffer = zprGetMessage(queue, 0, &header);
    if (!buffer && !header) break;
    if (header) release_record_strings(header->command, buffer);
    if (header) zprReleaseSysHeader(header);
    if (buffer) zprReleaseBuffer(buffer);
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
  if (zprSendCommand(ccapp_msgq, command, buffer, length,
                     reinterpret_cast<void*>(static_cast<intptr_t>(application_id))) != 0) {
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
