// Getters over device snapshots, feature buttons, call servers and services-interface
// snapshots, and the device's call and line lists.

#include "sipstack/ccapp/ccapi_device_info.h"

#include <cstring>
#include <mutex>

#include "sipstack/ccapp/ccapp_getter.h"
#include "sipstack/ccapp/ccapp_neighbours.h"
#include "sipstack/ccapp/ccapp_session.h"
#include "sipstack/ccapp/ccapp_tables.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/src-common/sip_config.h"

using Device = ccapi_device_snapshot_t;
using Yoxa = ccapi_yoxa_snapshot_t;

#define DEVICE_GETTER(type, name, fallback, expression) \
  type CCAPI_DeviceInfo_##name(cc_deviceinfo_ref_t ref) {  \
    return ccapp_get<type>(ref, "CCAPI_DeviceInfo_" #name, fallback, [](const Device& d) { return (expression); }); \
  }

DEVICE_GETTER(const char*, getDeviceName, nullptr, static_cast<const char*>(d.name))
DEVICE_GETTER(cc_service_state_t, getServiceState, CC_STATE_IDLE, static_cast<cc_service_state_t>(d.ins_state))
DEVICE_GETTER(cc_cause_t, getServiceCause, CC_CAUSE_NONE, static_cast<cc_cause_t>(d.ins_cause))
DEVICE_GETTER(cc_orvex_mode_t, getORVEXMode, CC_MODE_INVALID, static_cast<cc_orvex_mode_t>(d.ins_mode))
DEVICE_GETTER(int, getPrivacyState, 0, d.privacy)
DEVICE_GETTER(int, getDNDState, 0, d.dnd_state)
DEVICE_GETTER(int, getDNDType, 0, d.dnd_type)
DEVICE_GETTER(int, getHlogState, 1, d.hlog)
DEVICE_GETTER(int, getMWILampState, 0, d.mwi_lamp)
DEVICE_GETTER(const char*, getNotifyPrompt, nullptr, d.not_prompt)
DEVICE_GETTER(int, getNotifyPromptId, 0, d.not_prompt_id)
DEVICE_GETTER(int, getNotifyPromptPriority, 0, d.not_prompt_prio)
DEVICE_GETTER(int, getNotifyPromptProgress, 0, d.not_prompt_prog)
DEVICE_GETTER(int, getNotifyPromptDisplayTimeout, 0, d.not_prompt_timeout)
DEVICE_GETTER(const char*, getIdlePrompt, nullptr, d.idle_prompt)
#undef DEVICE_GETTER

cc_device_handle_t CCAPI_DeviceInfo_getDeviceHandle(cc_deviceinfo_ref_t) { return CC_DEVICE_ID; }
int64_t CCAPI_DeviceInfo_getRegTime(cc_deviceinfo_ref_t) { return ccsnap_get_reg_time(); }
boolean CCAPI_DeviceInfo_isVideoCapEnabled(cc_deviceinfo_ref_t) { return cc_media_isVideoCapEnabled(); }
boolean CCAPI_DeviceInfo_isCameraEnabled(cc_deviceinfo_ref_t) { return cc_media_isTxCapEnabled(); }

const char* CCAPI_DeviceInfo_getSignalingIPAddress(cc_deviceinfo_ref_t) {
  zpr_ip_addr_t address = {};
  sip_config_get_net_device_ipaddr(&address);
  char text[48] = "";
  ipaddr2dotted(text, &address);
  // The live record keeps the text; each caller gets a stable copy of its own.
  thread_local char copy[48];
  std::lock_guard<std::mutex> guard(ccapp_tables_lock());
  memcpy(g_deviceInfo.sig_ip_str, text, sizeof(text));
  memcpy(copy, text, sizeof(copy));
  return copy;
}

boolean CCAPI_DeviceInfo_isReceivedCallLoggingEnabled(cc_deviceinfo_ref_t) {
  return ccsnap_isReceivedCallLoggingEnabled();
}
boolean CCAPI_DeviceInfo_isPlacedCallLoggingEnabled(cc_deviceinfo_ref_t) { return ccsnap_isPlacedCallLoggingEnabled(); }
boolean CCAPI_DeviceInfo_isMissedCallLoggingEnabled(cc_deviceinfo_ref_t) { return ccsnap_isMissedCallLoggingEnabled(); }
boolean CCAPI_DeviceInfo_isPhoneIdle(cc_deviceinfo_ref_t) { return ccapp_sessions_idle(); }

namespace {

void finished(uint16_t written, const char* fname) {
  if (g_CCSnapshotDebug && written == 0) {
    buginf("TOVAK-%s: 0x%x, %s: Finished (no instances found) \n", "SIP_CC_PROV", 0, fname);
  }
}

}  // namespace

void CCAPI_DeviceInfo_getCalls(cc_deviceinfo_ref_t, cc_call_handle_t handles[], uint16_t* count) {
  if (!count) return;
  uint16_t written = 0;
  if (handles) {
    std::lock_guard<std::mutex> guard(ccapp_session_lock());
    hashItr_t iterator;
    hashItrInit(&iterator);
    while (ccapp_session_record_t* record = hashItrNext(&iterator)) {
      if (written >= *count) break;
      handles[written++] = CCAPP_HANDLE_OF(record->sessionID);
    }
  }
  finished(written, "CCAPI_DeviceInfo_getCalls");
  *count = written;
}

void CCAPI_DeviceInfo_getCallsByState(cc_deviceinfo_ref_t, cc_call_state_t state, cc_call_handle_t handles[],
                                      uint16_t* count) {
  if (!count) return;
  uint16_t written = 0;
  if (handles) {
    std::lock_guard<std::mutex> guard(ccapp_session_lock());
    hashItr_t iterator;
    hashItrInit(&iterator);
    while (ccapp_session_record_t* record = hashItrNext(&iterator)) {
      if (written >= *count) break;
      if (record->state == state) handles[written++] = CCAPP_HANDLE_OF(record->sessionID);
    }
  }
  finished(written, "CCAPI_DeviceInfo_getCallsByState");
  *count = written;
}

void CCAPI_DeviceInfo_getLines(cc_deviceinfo_ref_t, cc_lineid_t lines[], uint16_t* count) {
  static const char fname[] = "CCAPI_DeviceInfo_getLines";
  if (!count) return;
  uint16_t written = 0;
  if (lines) {
    std::lock_guard<std::mutex> guard(ccapp_tables_lock());
    for (int button = 1; button <= CCAPI_MAX_BUTTONS && written < *count; ++button) {
      if (ccsnap_getLineInfoFromBtn(button)) {
        lines[written++] = static_cast<cc_lineid_t>(button);
      } else if (g_CCSnapshotDebug) {
        buginf("TOVAK-%s: 0x%x, %s:  LINE(%d)  Not a line", "SIP_CC_PROV", 0, fname, button);
      }
    }
  }
  finished(written, fname);
  *count = written;
}

void CCAPI_DeviceInfo_getFeatures(cc_deviceinfo_ref_t, cc_featureinfo_ref_t features[], uint16_t* count) {
  if (!count) return;
  uint16_t written = 0;
  if (features) {
    std::lock_guard<std::mutex> guard(ccapp_tables_lock());
    for (int button = 1; button <= CCAPI_MAX_BUTTONS && written < *count; ++button) {
      if (ccapi_feature_snapshot_t* feature = ccsnap_getFeatureInfo(button)) features[written++] = feature;
    }
  }
  finished(written, "CCAPI_DeviceInfo_getFeatures");
  *count = written;
}

void CCAPI_DeviceInfo_getCallServers(cc_deviceinfo_ref_t, cc_callserver_ref_t servers[], uint16_t* count) {
  if (!count) return;
  uint16_t written = 0;
  if (servers) {
    std::lock_guard<std::mutex> guard(ccapp_tables_lock());
    for (ccapi_call_server_t* server : g_deviceInfo.servers) {
      if (written >= *count || written >= CCAPP_CALL_SERVERS) break;
      if (server && server->name && server->name[0]) servers[written++] = server;
    }
  }
  finished(written, "CCAPI_DeviceInfo_getCallServers");
  *count = written;
}

const char* CCAPI_DeviceInfo_getCallServerName(cc_callserver_ref_t server) {
  if (!server) {
    notice_msg("SNAPSHOT-failed: %s:  reference pointer=%p", "CCAPI_DeviceInfo_getCallServerName", nullptr);
    return nullptr;
  }
  return server->name;
}

cc_orvex_mode_t CCAPI_DeviceInfo_getCallServerMode(cc_callserver_ref_t server) {
  if (!server) {
    notice_msg("SNAPSHOT-failed: %s:  reference pointer=%p", "CCAPI_DeviceInfo_getCallServerMode", nullptr);
    return CC_MODE_INVALID;
  }
  return static_cast<cc_orvex_mode_t>(server->mode);
}

cc_brixa_status_t CCAPI_DeviceInfo_getCallServerStatus(cc_callserver_ref_t server) {
  if (!server) {
    notice_msg("SNAPSHOT-failed: %s:  reference pointer=%p", "CCAPI_DeviceInfo_getCallServerStatus", nullptr);
    return CC_BRIXA_STATUS_NONE;
  }
  return static_cast<cc_brixa_status_t>(server->status.load());
}

// ---- feature buttons ----

namespace {

bool have_feature(cc_featureinfo_ref_t feature, const char* fname) {
  if (feature) return true;
  if (g_CCAppDebug) buginf("TOVAK-%s: 0x%x, %s: No data found.\n", "SIP_CC_PROV", 0, fname);
  return false;
}

}  // namespace

int CCAPI_featureInfo_getFeatureID(cc_featureinfo_ref_t f) {
  return have_feature(f, "CCAPI_featureInfo_getFeatureID") ? f->feature_id : -1;
}
int CCAPI_featureInfo_getButton(cc_featureinfo_ref_t f) {
  return have_feature(f, "CCAPI_featureInfo_getButton") ? f->button : -1;
}
const char* CCAPI_featureInfo_getSpeedDialNumber(cc_featureinfo_ref_t f) {
  return have_feature(f, "CCAPI_featureInfo_getSpeedDialNumber") ? f->speed_dial_number : nullptr;
}
int CCAPI_featureInfo_getSpeedDialIndex(cc_featureinfo_ref_t f) {
  return have_feature(f, "CCAPI_featureInfo_getSpeedDialIndex") ? f->speed_dial_index : 0;
}
const char* CCAPI_featureInfo_getContact(cc_featureinfo_ref_t f) {
  return have_feature(f, "CCAPI_featureInfo_getContact") ? f->contact : nullptr;
}
const char* CCAPI_featureInfo_getRetrievalPrefix(cc_featureinfo_ref_t f) {
  return have_feature(f, "CCAPI_featureInfo_getRetrievalPrefix") ? f->retrieval_prefix : nullptr;
}
int CCAPI_featureInfo_getFeatureOptionMask(cc_featureinfo_ref_t f) {
  return have_feature(f, "CCAPI_featureInfo_getFeatureOptionMask") ? f->feature_option_mask : -1;
}
int CCAPI_featureInfo_getBLFState(cc_featureinfo_ref_t f) {
  return have_feature(f, "CCAPI_featureInfo_getBLFState") ? f->blf_state.load() : 0;
}
const char* CCAPI_featureInfo_getDisplayName(cc_featureinfo_ref_t f) {
  return have_feature(f, "CCAPI_featureInfo_getDisplayName") ? ccsnap_get_line_label(f->button) : nullptr;
}

// ---- services-interface snapshots ----

#define YOXA_GETTER(type, name, fallback, expression) \
  type CCAPI_YoxaInfo_##name(cc_yoxainfo_ref_t ref) {  \
    return ccapp_get<type>(ref, "CCAPI_YoxaInfo_" #name, fallback, [](const Yoxa& y) { return (expression); }); \
  }

YOXA_GETTER(cc_call_handle_t, getYOXAcallHandle, 0, y.call_handle)
YOXA_GETTER(int, getYOXAappID, 0, y.app_id)
YOXA_GETTER(int, getYOXAtransID, 0, y.trans_id)
YOXA_GETTER(int, getYOXAdisplayPriority, 0, y.display_priority)
YOXA_GETTER(int, getYOXAappInstance, 0, y.app_instance)
YOXA_GETTER(int, getYOXAroutID, 0, y.route_id)
YOXA_GETTER(int, getYOXAconfID, 0, y.conf_id)
YOXA_GETTER(const char*, getYOXAfeatureData, nullptr, y.feature_data)
YOXA_GETTER(int, getYOXAfeatureDataLen, 0, y.feature_data_len)
YOXA_GETTER(const char*, getYOXAxmlData, nullptr, y.xml_data)
YOXA_GETTER(int, getYOXAxmlDataLen, 0, y.xml_data_len)
YOXA_GETTER(const char*, getYOXAuri, nullptr, y.uri)
#undef YOXA_GETTER
