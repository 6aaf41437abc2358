// The feature layer under the call API: one feature request per call action.

#include "sipstack/ccapp/cc_call_feature.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/ccapp/ccapp_features.h"
#include "sipstack/ccapp/ccapp_neighbours.h"
#include "sipstack/ccapp/ccapp_provider.h"
#include "sipstack/ccapp/ccapp_service.h"
#include "sipstack/ccapp/ccapp_session.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/src-common/plat_functions.h"

namespace {

constexpr const char kModule[] = "SIP_CC_SES";
constexpr uint32_t kNoPreference = CC_SDP_DIRECTION_NO_PREFERENCE;

// The conference flag (low word) and the call whose conference set it (high word), changed
// together: the task clears the flag when that call ends while host threads set and test it.
std::atomic<uint64_t> conf_state{0};

constexpr uint64_t conf_word(int flag, cc_call_handle_t handle) {
  return (static_cast<uint64_t>(handle) << 32) | static_cast<uint32_t>(flag);
}

bool carries_text(uint32_t feature) {
  switch (feature) {
    case CC_FEATURE_HOLD:
    case CC_FEATURE_KEYPRESS:
    case CC_FEATURE_XFER:
    case CC_FEATURE_END_CALL:
    case CC_FEATURE_CONF:
    case CC_FEATURE_INTERCOM:
    case CC_FEATURE_SPEEDDIAL:
    case CC_FEATURE_ABBRDIAL:
    case CC_FEATURE_BLIND_XFER_WITH_DIALSTRING:
    case CC_FEATURE_DIALSTR:
    case CC_FEATURE_B2BCONF:
    case CC_FEATURE_SEND_GENERIC_SOFTKEY_EVENT: return true;
    default: return false;
  }
}

string_t copy_text(const char* text) {
  if (!text) return nullptr;
  return text[0] ? strlib_malloc(text, -1, __FILE__, __LINE__) : strlib_empty();
}

void trace(const char* fname, cc_call_handle_t handle) {
  if (g_CCAppDebug) {
    buginf("TOVAK-%s: line:%d/call:%d, handle:%ld, %s: \n", kModule, GET_LINE_ID(handle), GET_CALL_ID(handle),
           static_cast<long>(handle), fname);
  }
}

// The target's session id in decimal ("%d", at most 9 digits), or the empty text.
std::string target_text(cc_call_handle_t target) {
  if (target == 0) return "";
  char text[16];
  snprintf(text, sizeof(text), "%d", static_cast<int>(target + CCAPP_SESSION_ID_BASE));
  return text;
}

}  // namespace

int cc_invokeFeature(uint32_t feature_id, cc_call_handle_t handle, uint32_t video_pref, const char* data,
                     const cc_feature_data_param_t* feature_data, uint32_t dialed_type) {
  static const char fname[] = "cc_invokeFeature";
  ccapp_invoke_feature_msg_t msg = {};
  msg.session_id = handle + CCAPP_SESSION_ID_BASE;
  msg.featureid = feature_id;
  msg.video_pref = video_pref;
  msg.dialed_type = dialed_type;
  if (g_CCAppDebug) {
    // Keys and credentials never reach the log.
    const char* shown = feature_id == CC_FEATURE_KEYPRESS ? "..." : feature_id == CC_FEATURE_AUTH_INFO ? "<hidden>"
                                                                                                       : (data ? data : "NULL");
    buginf("TOVAK-%s: line:%d/call:%d, handle:%ld, %s: session %x feature %s video %d dialed %d data %s param %d "
           "info %s\n",
           kModule, GET_LINE_ID(handle), GET_CALL_ID(handle), static_cast<long>(handle), fname, msg.session_id,
           group_cc_feature_t_conversion(static_cast<int>(feature_id)), video_pref, dialed_type, shown,
           feature_data ? feature_data->int_param : -1,
           feature_data && feature_data->info ? feature_data->info : "NULL");
  }
  if (carries_text(feature_id)) {
    msg.data = copy_text(data);
  } else if (feature_id == CC_FEATURE_AUTH_INFO) {
    if (!data) {
      err_msg("TOVAK-%s: line:%d/call:%d, handle:%ld, %s: No Auth data available to send\n", kModule,
              GET_LINE_ID(handle), GET_CALL_ID(handle), static_cast<long>(handle), fname);
    } else {
      // "user password": the first token is the data, the second the second data; a text
      // that starts with a blank carries only the second.
      std::string tokens[2];
      int count = 0;
      bool leading_blank = data[0] == ' ';
      for (const char* c = data; *c && count < 2;) {
        while (*c == ' ') ++c;
        const char* start = c;
        while (*c && *c != ' ') ++c;
        if (c > start) tokens[count++] = std::string(start, static_cast<size_t>(c - start));
      }
      if (leading_blank) {
        if (count > 0) msg.data2 = copy_text(tokens[0].c_str());
      } else {
        if (count > 0) msg.data = copy_text(tokens[0].c_str());
        if (count > 1) msg.data2 = copy_text(tokens[1].c_str());
      }
    }
  }
  if (feature_id == CC_FEATURE_UPD_MEDIA_BANDWIDTH) msg.parameter = feature_data ? feature_data->int_param : 0;
  if (feature_id == CC_FEATURE_GENERAL_UPD_MEDIA_CAP) msg.parameter = feature_data ? feature_data->int_param : -1;
  if (ccappTaskPostMsg(CCAPP_INVOKE_FEATURE, &msg, sizeof(msg), CCAPP_CCPROVIDER) != 0) {
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: line:%d/call:%d, handle:%ld, %s: ccappTaskSendMsg failed\n", kModule, GET_LINE_ID(handle),
             GET_CALL_ID(handle), static_cast<long>(handle), fname);
    }
    if (msg.data) strlib_free(msg.data);
    if (msg.data2) strlib_free(msg.data2);
    return -1;
  }
  return 0;
}

cc_call_handle_t cc_createCallHandle(uint16_t line, uint16_t call_id) {
  return ((static_cast<uint32_t>(line) << 16) & 0x0FFFFFFFu) | call_id;
}

void cc_getLineIdAndCallId(uint16_t* line, uint16_t* call_id) {
  if (*line == 0 || *line == 255) *line = static_cast<uint16_t>(lsm_get_available_line(FALSE));
  if (*call_id == 0) *call_id = cc_get_new_call_id();
}

cc_call_handle_t CC_createCall(uint16_t line) {
  static const char fname[] = "CC_createCall";
  if (gCCApp.state.load() != CCAPP_STATE_INSERVICE) {
    err_msg("TOVAK-%s: %s: CC not in service\n", kModule, fname);
    return 0;
  }
  if (line == 0 || line == 255) line = static_cast<uint16_t>(lsm_get_available_line(FALSE));
  uint16_t call_id = cc_get_new_call_id();
  if (line == 0) {
    lsm_ui_display_notify_str_index(149);
    return 0;
  }
  return cc_createCallHandle(line, call_id);
}

int CC_Info_sendInfo(cc_call_handle_t handle, const char* info_package, const char* content_type, const char* body) {
  static const char fname[] = "CC_Info_sendInfo";
  ccapp_send_info_msg_t msg = {};
  msg.session_id = handle + CCAPP_SESSION_ID_BASE;
  msg.package = info_package && info_package[0] ? strlib_malloc(info_package, -1, __FILE__, __LINE__) : strlib_empty();
  msg.content_type =
      content_type && content_type[0] ? strlib_malloc(content_type, -1, __FILE__, __LINE__) : strlib_empty();
  msg.body = body && body[0] ? strlib_malloc(body, -1, __FILE__, __LINE__) : strlib_empty();
  if (ccappTaskPostMsg(CCAPP_SEND_INFO, &msg, sizeof(msg), CCAPP_CCPROVIDER) != 0) {
    err_msg("TOVAK-%s: %s: ccappTaskPostMsg failed\n", kModule, fname);
    for (string_t text : {msg.package, msg.content_type, msg.body}) {
      if (text) strlib_free(text);
    }
    return -1;
  }
  return 0;
}

#define SIMPLE_FEATURE(function, feature, video)           \
  int function(cc_call_handle_t handle) {                  \
    trace(#function, handle);                              \
    return cc_invokeFeature(feature, handle, video, nullptr, nullptr, 0); \
  }
#define VIDEO_FEATURE(function, feature)                      \
  int function(cc_call_handle_t handle, uint32_t vp) {        \
    trace(#function, handle);                                 \
    return cc_invokeFeature(feature, handle, vp, nullptr, nullptr, 0); \
  }

VIDEO_FEATURE(CC_CallFeature_originateCall, CC_FEATURE_OFFHOOK)
SIMPLE_FEATURE(CC_CallFeature_terminateCall, CC_FEATURE_ONHOOK, kNoPreference)
VIDEO_FEATURE(CC_CallFeature_resume, CC_FEATURE_RESUME)
VIDEO_FEATURE(CC_CallFeature_redial, CC_FEATURE_REDIAL)
SIMPLE_FEATURE(CC_CallFeature_backSpace, CC_FEATURE_BSPACE, kNoPreference)
SIMPLE_FEATURE(CC_CallFeature_callForwardAll, CC_FEATURE_CFWD_ALL, kNoPreference)
SIMPLE_FEATURE(CC_CallFeature_cancelXfrerCnf, CC_FEATURE_CANCEL, kNoPreference)
SIMPLE_FEATURE(CC_CallFeature_b2bJoin, CC_FEATURE_B2BJOIN, kNoPreference)
VIDEO_FEATURE(CC_CallFeature_meetmeConference, CC_FEATURE_MEETME)
SIMPLE_FEATURE(CC_CallFeature_confList, CC_FEATURE_CONFLIST, kNoPreference)
SIMPLE_FEATURE(CC_CallFeature_removeLastConfParticipant, CC_FEATURE_RMLIST, kNoPreference)
SIMPLE_FEATURE(CC_CallFeature_select, CC_FEATURE_SELECT, kNoPreference)
SIMPLE_FEATURE(CC_CallFeature_callPark, CC_FEATURE_CALL_PARK, kNoPreference)
VIDEO_FEATURE(CC_CallFeature_callPickup, CC_FEATURE_CALL_PICKUP)
VIDEO_FEATURE(CC_CallFeature_groupCallPickup, CC_FEATURE_GRP_CALL_PICKUP)
VIDEO_FEATURE(CC_CallFeature_otherCallPickup, CC_FEATURE_LST_CALL_PICKUP)
SIMPLE_FEATURE(CC_CallFeature_barge, CC_FEATURE_BARGE, kNoPreference)
VIDEO_FEATURE(CC_CallFeature_cBarge, CC_FEATURE_CBARGE)
SIMPLE_FEATURE(CC_CallFeature_callRecord, CC_FEATURE_RECORD, kNoPreference)
SIMPLE_FEATURE(CC_CallFeature_stopRecord, CC_FEATURE_STOP_RECORD, kNoPreference)
SIMPLE_FEATURE(CC_CallFeature_mcid, CC_FEATURE_MCID, kNoPreference)
SIMPLE_FEATURE(CC_CallFeature_callBack, CC_FEATURE_CALLBACK, kNoPreference)
SIMPLE_FEATURE(CC_CallFeature_wamb, CC_FEATURE_WAMB, kNoPreference)
SIMPLE_FEATURE(CC_CallFeature_iDivert, CC_FEATURE_IMM_DIVERT, kNoPreference)
VIDEO_FEATURE(CC_CallFeature_updateCallMediaCapability, CC_FEATURE_UPD_SESSION_MEDIA_CAP)
SIMPLE_FEATURE(CC_CallFeature_MLPP_start, CC_FEATURE_MLPP_CALL, kNoPreference)
#undef SIMPLE_FEATURE
#undef VIDEO_FEATURE

int CC_CallFeature_dial(cc_call_handle_t handle, uint32_t vp, const char* number, uint32_t dialed_type) {
  trace("CC_CallFeature_dial", handle);
  if (number && zpr_strcasecmp(number, "DIAL") == 0) {
    return cc_invokeFeature(CC_FEATURE_DIAL, handle, vp, nullptr, nullptr, dialed_type);
  }
  return cc_invokeFeature(CC_FEATURE_DIALSTR, handle, vp, number, nullptr, dialed_type);
}

int CC_CallFeature_answerCall(cc_call_handle_t handle, uint32_t vp) {
  trace("CC_CallFeature_answerCall", handle);
  return cc_invokeFeature(CC_FEATURE_ANSWER, handle, vp, nullptr, nullptr, CC_DIALED_TYPE_DN);
}

int CC_CallFeature_holdCall(cc_call_handle_t handle, int reason) {
  trace("CC_CallFeature_holdCall", handle);
  const char* text = reason == CC_HOLD_REASON_XFER ? "TRANSFER" : reason == CC_HOLD_REASON_CONF ? "CONFERENCE"
                                                     : reason == CC_HOLD_REASON_SWAP ? "SWAP" : "";
  return cc_invokeFeature(CC_FEATURE_HOLD, handle, kNoPreference, text, nullptr, 0);
}

int CC_CallFeature_sendDigit(cc_call_handle_t handle, char digit) {
  trace("CC_CallFeature_sendDigit", handle);
  char text[2] = {digit, '\0'};
  return cc_invokeFeature(CC_FEATURE_KEYPRESS, handle, kNoPreference, text, nullptr, 0);
}

int CC_CallFeature_speedDial(cc_call_handle_t handle, uint32_t vp, const char* number, uint32_t dialed_type) {
  trace("CC_CallFeature_speedDial", handle);
  return cc_invokeFeature(CC_FEATURE_SPEEDDIAL, handle, vp, number, nullptr, dialed_type);
}

int CC_CallFeature_abbreviateDial(cc_call_handle_t handle, uint32_t vp, const char* number, uint32_t dialed_type) {
  trace("CC_CallFeature_abbreviateDial", handle);
  return cc_invokeFeature(CC_FEATURE_ABBRDIAL, handle, vp, number, nullptr, dialed_type);
}

int CC_CallFeature_endConsultativeCall(cc_call_handle_t handle) {
  trace("CC_CallFeature_endConsultativeCall", handle);
  return cc_invokeFeature(CC_FEATURE_END_CALL, handle, kNoPreference, "ACTIVECALLS", nullptr, 0);
}

int CC_CallFeature_transfer(cc_call_handle_t handle, cc_call_handle_t target, uint32_t vp) {
  trace("CC_CallFeature_transfer", handle);
  std::string text = target_text(target);
  return cc_invokeFeature(CC_FEATURE_XFER, handle, vp, text.c_str(), nullptr, 0);
}

int CC_CallFeature_directTransfer(cc_call_handle_t handle, cc_call_handle_t target) {
  if (target == 0) {
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: line:%d/call:%d, handle:%ld, %s: target call handle is empty.\n", kModule, GET_LINE_ID(handle),
             GET_CALL_ID(handle), static_cast<long>(handle), "CC_CallFeature_directTransfer");
    }
    return -1;
  }
  return CC_CallFeature_transfer(handle, target, kNoPreference);
}

int CC_CallFeature_conference(cc_call_handle_t handle, boolean local, cc_call_handle_t target, uint32_t vp) {
  trace("CC_CallFeature_conference", handle);
  std::string text = target_text(target);
  return cc_invokeFeature(local ? CC_FEATURE_CONF : CC_FEATURE_B2BCONF, handle, vp, text.c_str(), nullptr, 0);
}

int CC_CallFeature_joinAcrossLine(cc_call_handle_t handle, cc_call_handle_t target) {
  if (target == 0) {
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: line:%d/call:%d, handle:%ld, %s: target call handle is empty.\n", kModule, GET_LINE_ID(handle),
             GET_CALL_ID(handle), static_cast<long>(handle), "CC_CallFeature_joinAcrossLine");
    }
    return -1;
  }
  return CC_CallFeature_conference(handle, TRUE, target, kNoPreference);
}

int CC_CallFeature_directedCallPark(cc_call_handle_t handle, const char* park_slot) {
  trace("CC_CallFeature_directedCallPark", handle);
  std::string text = std::string("x-kestrava-serviceuri-dpark-") + (park_slot ? park_slot : "");
  return cc_invokeFeature(CC_FEATURE_BLIND_XFER_WITH_DIALSTRING, handle, kNoPreference, text.c_str(), nullptr, 0);
}

int CC_CallFeature_blfCallPickup(cc_call_handle_t handle, uint32_t vp, const char* target) {
  trace("CC_CallFeature_blfCallPickup", handle);
  std::string text = std::string("x-kestrava-serviceuri-blfpickup-") + (target ? target : "");
  return cc_invokeFeature(CC_FEATURE_SPEEDDIAL, handle, vp, text.c_str(), nullptr, 0);
}

int CC_CallFeature_interCom(cc_call_handle_t handle, const char* code) {
  trace("CC_CallFeature_interCom", handle);
  return cc_invokeFeature(CC_FEATURE_INTERCOM, handle, kNoPreference, code, nullptr, 0);
}

int CC_CallFeature_updateCallMediaBandwidth(cc_call_handle_t handle, int cap_index, int bandwidth) {
  trace("CC_CallFeature_updateCallMediaBandwidth", handle);
  cc_feature_data_param_t data = {bandwidth, nullptr};
  return cc_invokeFeature(CC_FEATURE_UPD_MEDIA_BANDWIDTH, handle, static_cast<uint32_t>(cap_index), nullptr, &data, 0);
}

int CC_CallFeature_generalUpdateCallMediaCapability(cc_call_handle_t handle, int reason, int cap_index) {
  trace("CC_CallFeature_generalUpdateCallMediaCapability", handle);
  cc_feature_data_param_t data = {cap_index, nullptr};
  return cc_invokeFeature(CC_FEATURE_GENERAL_UPD_MEDIA_CAP, handle, static_cast<uint32_t>(reason), nullptr, &data, 0);
}

int CC_CallFeature_MLPP_level(cc_call_handle_t handle, uint32_t feature_id) {
  trace("CC_CallFeature_MLPP_level", handle);
  return cc_invokeFeature(feature_id, handle, kNoPreference, nullptr, nullptr, 0);
}

int CC_CallFeature_Auth_Info(cc_call_handle_t handle, const char* text) {
  if (g_CCAppDebug) {
    buginf("TOVAK-%s: line:%d/call:%d, handle:%ld, %s: User data: <hidden>\n", kModule, GET_LINE_ID(handle),
           GET_CALL_ID(handle), static_cast<long>(handle), "CC_CallFeature_Auth_Info");
  }
  return cc_invokeFeature(CC_FEATURE_AUTH_INFO, handle, kNoPreference, text, nullptr, 0);
}

cc_call_handle_t CC_CallFeature_getConnectedCall() { return ccappGetConnectedCall(); }

int CC_CallFeature_speaker(cc_call_handle_t, int value) {
  vurlSpeakerMode();
  return static_cast<uint8_t>(value);
}

int CC_CallFeature_mute(cc_call_handle_t, int value) {
  vurlAudioMuteMode();
  return static_cast<uint8_t>(value);
}

void updateDialString(const char* text, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  buffer[0] = '\0';
  if (!text || !text[0]) return;
  sstrncpy(buffer, text, size);
  std::string domain = ccapp_default_domain();
  if (domain.empty()) return;
  const char* at = strchr(text, '@');
  if (at) {
    if (at[1] == '\0') snprintf(buffer, size, "%s%s", text, domain.c_str());
    return;
  }
  for (const char* c = text; *c; ++c) {
    if (!isdigit(static_cast<unsigned char>(*c)) && *c != '*' && *c != '#' && *c != '+') {
      snprintf(buffer, size, "%s@%s", text, domain.c_str());
      return;
    }
  }
}

uint32_t ccapp_dialed_type_of(const char* text) {
  if (!text) return CC_DIALED_TYPE_DN;
  for (const char* c = text; *c; ++c) {
    if (!isdigit(static_cast<unsigned char>(*c)) && *c != '*' && *c != '#' && *c != '+') return CC_DIALED_TYPE_URI;
  }
  return CC_DIALED_TYPE_DN;
}

int ccapp_conference_flag() { return static_cast<int32_t>(conf_state.load() & 0xffffffffu); }

int ccapp_conference_flag_exchange(int value) {
  return static_cast<int32_t>(conf_state.exchange(conf_word(value, 0)) & 0xffffffffu);
}

void ccapp_conference_started(cc_call_handle_t handle) { conf_state.store(conf_word(1, handle)); }

void ccapp_conference_call_ended(cc_call_handle_t handle) {
  uint64_t expected = conf_word(1, handle);
  conf_state.compare_exchange_strong(expected, 0);
}
