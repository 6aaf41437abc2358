// The listener events and the printable names of their sets.

#include "sipstack/ccapp/ccapp_events.h"

#include "sipstack/ccapp/ccapi_call.h"
#include "sipstack/ccapp/ccapi_call_info.h"
#include "sipstack/ccapp/ccapi_device.h"
#include "sipstack/ccapp/ccapi_host.h"
#include "sipstack/ccapp/ccapi_line.h"
#include "sipstack/ccapp/ccapp_provider.h"
#include "sipstack/ccapp/ccapp_snapshot.h"
#include "sipstack/ccapp/ccapp_tables.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"

namespace {

constexpr const char kModule[] = "SIP_CC_PROV";

template <size_t N>
const char* name_of(const char* const (&names)[N], int value) {
  return value >= 0 && value < static_cast<int>(N) ? names[value] : "UNKNOWN";
}

const char* const kCallEvents[] = {
    "CREATED", "STATE", "CALLINFO", "ATTR", "SECURITY", "LOG_DISP", "PLACED_CALLINFO", "STATUS", "SELECT",
    "LAST_DIGIT_DELETED", "PRIVACY", "GCID", "XFR_OR_CNF_CANCELLED", "PRESERVATION", "CAPABILITY", "VIDEO_AVAIL",
    "VIDEO_OFFERED", "RECEIVED_INFO", "RINGER_STATE", "RECORD_STATE", "CONF_PARTICIPANT_INFO",
    "MEDIA_INTERFACE_UPDATE_BEGIN", "MEDIA_INTERFACE_UPDATE_SUCCESSFUL", "MEDIA_INTERFACE_UPDATE_FAIL",
    "INTERDIGIT_TIMEOUT", "MLPP_AUTH_CHALLENGE", "FAC_CMC_REQ"};
static_assert(ZPR_ARRAY_SIZE(kCallEvents) == CCAPI_CALL_EV_FAC_CMC_REQ + 1, "one name per call event");

const char* const kLineEvents[] = {"CONFIG_CHANGED", "REG_STATE", "CAPSET_CHANGED", "CFWDALL", "RECORD", "MWI"};
static_assert(ZPR_ARRAY_SIZE(kLineEvents) == CCAPI_LINE_EV_MWI + 1, "one name per line event");

const char* const kDeviceEvents[] = {
    "CONFIG_CHANGED", "STATE", "HLOG", "PRIVACY", "IDEL_SET", "MWI_LAMP", "NOTIFYPROMPT", "BOCQ_IDLE_PROMPT", "DND",
    "SERVER_STATUS", "YOXA_REQUEST", "YOXA_EXEC_URI", "BLF", "CAMERA_ADMIN_CONFIG_CHANGED",
    "VIDEO_CAP_ADMIN_CONFIG_CHANGED", "FCP_CAPSET_CHANGE"};
static_assert(ZPR_ARRAY_SIZE(kDeviceEvents) == CCAPI_DEVICE_EV_FCP_CAPSET_CHANGED + 1, "one name per device event");

const char* const kCapabilities[] = {
    "NEWCALL", "ANSWER", "IDIVERT", "ENDCALL", "HOLD", "RESUME", "CALLFWD", "DIAL", "BACKSPACE", "SENDDIGIT",
    "TRANSFER", "CONFERENCE", "SWAP", "MOBILITY", "PICKUP", "OTHER_PICKUP", "GROUP_PICKUP", "PARK", "BARGE",
    "REDIAL", "ABRDIAL", "CALLBACK", "WAMB", "MCID", "JOIN", "RECORD", "CNFLIST", "MEETME", "CAP_MAX"};
static_assert(ZPR_ARRAY_SIZE(kCapabilities) == CCAPI_CALL_CAP_MAX + 1, "one name per capability and CAP_MAX");

const char* const kCallStates[] = {
    "OFFHOOK", "ONHOOK", "RINGOUT", "RINGIN", "PROCEED", "CONNECTED", "HOLD", "REMHOLD", "RESUME", "BUSY",
    "REORDER", "CONFERENCE", "DIALING", "REMINUSE", "HOLDREVERT", "WHISPER", "PARKED", "PARKREVERT",
    "PARKRETRIEVED", "PRESERVATION", "", "WAITINGFORDIGITS", "SPOOF_RINGOUT", "REMCONNECTED", "MAX_CALL_STATES"};
static_assert(ZPR_ARRAY_SIZE(kCallStates) == MAX_CALL_STATES + 1, "one name per call state");

const char* const kServiceStates[] = {"CC_STATE_IDLE", "CC_STATE_INS", "CC_STATE_OOS", "CC_STATE_PRO_BASE"};
const char* const kServiceCauses[] = {"CC_CAUSE_NONE",
                                      "CC_CAUSE_REGISTERING",
                                      "CC_CAUSE_WAITING_FOR_CONFIG_FILE",
                                      "CC_CAUSE_NOT_STARTED",
                                      "CC_CAUSE_NO_NETWORK",
                                      "CC_CAUSE_FAILOVER",
                                      "CC_CAUSE_FALLBACK",
                                      "CC_CAUSE_REG_ALL_FAILED",
                                      "CC_CAUSE_SHUTDOWN",
                                      "CC_CAUSE_LOGOUT_RESET",
                                      "CC_CAUSE_CANNOT_ESTABLISH_CONNECTION_WITH_ZPX",
                                      "CC_CAUSE_POSSIBLE_PROBLEM_WITH_DEVICE_CONFIG_ON_ZPX",
                                      "CC_CAUSE_REG_REJECT_REG_ELSEWHERE",
                                      "CC_CAUSE_REG_TERMINATED_OVERRIDDEN"};
const char* const kModes[] = {"CC_MODE_BRIXA", "CC_MODE_BOCQ", "CC_MODE_NONBRIXA"};

void print_call_info(cc_callinfo_ref_t info, cc_call_handle_t handle) {
  const ccapp_session_record_t& r = *info;
  buginf("TOVAK-%s: %s: ref_count=%d sess_id=%x line=%d call_id=%d inst=%d state=%s privacy=%d attr=%d type=%d "
         "security=%d policy=%d selected=%d log_disp=%u\n",
         kModule, "printCallInfo", r.ref_count, r.sessionID, r.line, GET_CALL_ID(handle), r.inst,
         cc_call_state_conversion(r.state), r.privacy, r.attr, r.type, r.security, r.policy, r.isSelected, r.log_disp);
  buginf("TOVAK-%s: %s: calling=%s/%s/%s called=%s/%s/%s orig=%s/%s last_redir=%s/%s placed=%s/%s status=%s "
         "gcid=%s park=%s cause=%d video=%d/%d far_video=%d conf=%d ringer=%d/%d/%d\n",
         kModule, "printCallInfo", r.clg_name, r.clg_number, r.clg_uri, r.cld_name, r.cld_number, r.cld_uri,
         r.orig_called_name, r.orig_called_number, r.last_redir_name, r.last_redir_number, r.plcd_name, r.plcd_number,
         r.status, r.gci, r.park_slot, r.cause, r.vid_dir, r.vid_offer, r.far_video, r.is_conf, r.ringer_start,
         r.ringer_mode, r.ringer_once);
  for (int cap = 0; cap < CCAPI_CALL_CAP_MAX; ++cap) {
    if (r.allowed_features[cap]) buginf("TOVAK-%s: %s: allowed %s\n", kModule, "printCallInfo", kCapabilities[cap]);
  }
}

}  // namespace

const char* ccapi_call_event_conversion(int event) { return name_of(kCallEvents, event); }
const char* ccapi_line_event_conversion(int event) { return name_of(kLineEvents, event); }
const char* ccapi_device_event_conversion(int event) { return name_of(kDeviceEvents, event); }
const char* ccapi_call_capability_conversion(int capability) { return name_of(kCapabilities, capability); }
const char* cc_call_state_conversion(int state) { return name_of(kCallStates, state); }

const char* service_state_to_str(int state) {
  return state >= 0 && state < 4 ? kServiceStates[state] : "CC_STATE_INVALID";
}
const char* service_cause_to_str(int cause) {
  return cause >= 0 && cause < static_cast<int>(ZPR_ARRAY_SIZE(kServiceCauses)) ? kServiceCauses[cause]
                                                                                 : "CC_CAUSE_INVALID";
}
const char* orvex_mode_to_str(int mode) { return mode >= 0 && mode < 3 ? kModes[mode] : "CC_MODE_INVALID"; }

boolean allowedFeature(int feature_id) {
  if (gCCApp.mode.load() != CC_MODE_BOCQ) return TRUE;
  switch (feature_id) {
    case CC_LINE_FEATURE_REDIAL:
    case CC_LINE_FEATURE_SPEEDDIAL:
    case CC_LINE_FEATURE_DN:
    case CC_LINE_FEATURE_SPEEDDIALBLF:
    case CC_LINE_FEATURE_DND:
    case CC_LINE_FEATURE_ALLCALLS: return TRUE;
    default: return FALSE;
  }
}

void ccsnap_gen_callEvent(int event, cc_call_handle_t handle) {
  static const char fname[] = "ccsnap_gen_callEvent";
  cc_callinfo_ref_t info = CCAPI_Call_getCallInfo(handle);
  if (!info) {
    // No session (or no memory for its copy): the program still hears of the call.
    info = getDeepCopyOfSessionData(nullptr);
    if (!info) return;
    if (!ccapp_snapshot_register(info, CCAPP_LABEL_CALL)) {
      cleanSessionData(info);
      zpr_free(info);
      return;
    }
  }
  if (g_CCAppDebug) {
    print_call_info(info, handle);
    buginf("TOVAK-%s: %s: CallEvent=%s, CallState=%s\n", kModule, fname, ccapi_call_event_conversion(event),
           cc_call_state_conversion(info->state));
  }
  CCAPI_CallListener_onCallEvent(static_cast<ccapi_call_event_e>(event), handle, info);
  CCAPI_Call_releaseCallInfo(info);
}

void ccsnap_gen_lineEvent(int event, cc_lineid_t button) {
  cc_lineinfo_ref_t info = CCAPI_Line_getLineInfo(button);
  if (!info) return;
  if (g_CCAppDebug) {
    buginf("TOVAK-%s: %s: LineEvent=%s button=%d\n", kModule, "ccsnap_gen_lineEvent", ccapi_line_event_conversion(event),
           button);
  }
  CCAPI_LineListener_onLineEvent(static_cast<ccapi_line_event_e>(event), button, info);
  CCAPI_Line_releaseLineInfo(info);
}

void ccsnap_gen_deviceEvent(int event, cc_device_handle_t handle) {
  cc_deviceinfo_ref_t info = CCAPI_Device_getDeviceInfo(handle);
  if (!info) return;
  if (event == CCAPI_DEVICE_EV_STATE && info->ins_state == CC_STATE_INS && info->ins_mode == CC_MODE_BOCQ) {
    ccsnap_resetIntercomLineInfo();
  }
  if (g_CCAppDebug) {
    buginf("TOVAK-%s: %s: DeviceEvent=%s state=%s cause=%s\n", kModule, "ccsnap_gen_deviceEvent",
           ccapi_device_event_conversion(event), service_state_to_str(info->ins_state),
           service_cause_to_str(info->ins_cause));
  }
  CCAPI_DeviceListener_onDeviceEvent(static_cast<ccapi_device_event_e>(event), CC_DEVICE_ID, info);
  CCAPI_Device_releaseDeviceInfo(info);
}

void ccsnap_gen_featureEvent(int device_event) {
  int feature_id;
  switch (device_event) {
    case CCAPI_DEVICE_EV_HLOG: feature_id = CC_LINE_FEATURE_HUNTGROUPLOGOUT; break;
    case CCAPI_DEVICE_EV_PRIVACY: feature_id = CC_LINE_FEATURE_PRIVACY; break;
    case CCAPI_DEVICE_EV_DND: feature_id = CC_LINE_FEATURE_DND; break;
    default: return;
  }
  ccapi_feature_snapshot_t* feature = nullptr;
  {
    std::lock_guard<std::mutex> guard(ccapp_tables_lock());
    for (int button = 1; button <= CCAPI_MAX_BUTTONS && !feature; ++button) {
      ccapi_feature_snapshot_t* entry = featureInfo[button - 1];
      if (entry && entry->feature_id == feature_id && entry->button == button) feature = entry;
    }
  }
  if (!feature || !allowedFeature(feature_id)) return;
  CCAPI_DeviceListener_onFeatureEvent(static_cast<ccapi_device_event_e>(device_event), CC_DEVICE_ID, feature);
}

void ccsnap_gen_yoxaEvent(int event, cc_call_handle_t handle, int app_id, int trans_id, int display_priority,
                          int app_instance, int route_id, int conf_id, string_t feature_data, int feature_data_len,
                          string_t xml_data, int xml_data_len, string_t uri) {
  auto* yoxa = static_cast<ccapi_yoxa_snapshot_t*>(zpr_calloc(1, sizeof(ccapi_yoxa_snapshot_t)));
  if (!yoxa) return;
  yoxa->ref_count = 1;
  yoxa->call_handle = handle;
  yoxa->app_id = app_id;
  yoxa->trans_id = trans_id;
  yoxa->display_priority = display_priority;
  yoxa->app_instance = app_instance;
  yoxa->route_id = route_id;
  yoxa->conf_id = conf_id;
  yoxa->feature_data = feature_data ? strlib_copy(feature_data) : strlib_empty();
  yoxa->feature_data_len = feature_data_len;
  yoxa->xml_data = xml_data ? strlib_copy(xml_data) : strlib_empty();
  yoxa->xml_data_len = xml_data_len;
  yoxa->uri = uri ? strlib_copy(uri) : strlib_empty();
  if (!ccapp_snapshot_register(yoxa, CCAPP_LABEL_YOXA)) {
    for (string_t text : {yoxa->feature_data, yoxa->xml_data, yoxa->uri}) strlib_free(text);
    zpr_free(yoxa);
    return;
  }
  CCAPI_DeviceListener_onYoxaEvent(static_cast<ccapi_device_event_e>(event), CC_DEVICE_ID, yoxa);
  CCAPI_Device_releaseYoxaInfo(yoxa);
}
