// Call and device feature invocation.

#include "sipstack/ccapp/ccapp_features.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "sipstack/ccapp/ccapi_host.h"
#include "sipstack/ccapp/ccapp_events.h"
#include "sipstack/ccapp/ccapp_neighbours.h"
#include "sipstack/ccapp/ccapp_provider.h"
#include "sipstack/ccapp/ccapp_session.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/cc_media.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/ui_notify.h"

// The call machines' video preference of the next call and the default one.
void set_default_video_pref(uint32_t direction);
void set_next_sess_video_pref(uint32_t direction);

namespace {

constexpr const char kModule[] = "SIP_CC_PROV";
constexpr uint32_t kNoPreference = CC_SDP_DIRECTION_NO_PREFERENCE;
constexpr const char kBlfPickupUri[] = "x-kestrava-serviceuri-blfpickup";
constexpr int kNoLineNotification = 149;
constexpr int kNoPickupLineNotification = 198;

const char* text_of(string_t value) { return value ? value : ""; }

void send_feature(uint16_t line, uint16_t call_id, uint32_t feature, cc_feature_data_t* data = nullptr) {
  cc_int_feature(CC_SRC_UI, CC_SRC_GSM, call_id, line, feature, data);
}

void send_onhook(uint16_t line, uint16_t call_id, bool all_calls) {
  cc_int_onhook(CC_SRC_UI, CC_SRC_GSM, 0, 0, call_id, line, TRUE, all_calls ? 1 : 0);
}

void send_media_cap_update(uint16_t line, uint16_t call_id, uint32_t video_pref) {
  cc_feature_data_t data = {};
  data.media_cap.video_pref = video_pref;
  send_feature(line, call_id, CC_FEATURE_UPD_SESSION_MEDIA_CAP, &data);
}

void default_line_and_call(uint16_t* line, uint16_t* call_id) {
  if (*line == 0 || *line == 255) *line = static_cast<uint16_t>(lsm_get_available_line(FALSE));
  if (*call_id == 0) *call_id = cc_get_new_call_id();
}

void dial_at_once(uint16_t line, uint16_t call_id, const char* digits) {
  dp_int_init_dialing_data(line, call_id);
  dp_int_dial_immediate(line, call_id, TRUE, digits, nullptr, 0);
}

// The session's state, or -1 when the call has no session.
int session_state(uint16_t line, uint16_t call_id, std::string* park_slot = nullptr, bool* recording = nullptr) {
  std::lock_guard<std::mutex> guard(ccapp_session_lock());
  ccapp_session_record_t* record = findhash(createSessionId(line, call_id));
  if (!record) return -1;
  if (park_slot) *park_slot = text_of(record->park_slot);
  if (recording) *recording = record->recording != 0;
  return record->state;
}

void update_video_preference(uint16_t line, uint16_t call_id, uint32_t feature, uint32_t video_pref) {
  static const char fname[] = "processSessionEvent";
  switch (feature) {
    case CC_FEATURE_REDIAL:
    case CC_FEATURE_DIAL:
    case CC_FEATURE_MEETME:
    case CC_FEATURE_CALL_PICKUP:
    case CC_FEATURE_LST_CALL_PICKUP:
    case CC_FEATURE_GRP_CALL_PICKUP:
    case CC_FEATURE_SPEEDDIAL:
    case CC_FEATURE_ABBRDIAL:
    case CC_FEATURE_DIALSTR:
      if (call_id) {
        if (g_CCAppDebug) {
          notice_msg("TOVAK-%s: %d/%d, %s: CCAPP -> GSM: updating to %d video capability %s", kModule, line, call_id,
                     fname, video_pref, video_pref != CC_SDP_DIRECTION_INACTIVE ? "enabled" : "disabled");
        }
        send_media_cap_update(line, call_id, video_pref);
      } else {
        set_next_sess_video_pref(video_pref);
      }
      break;
    case CC_FEATURE_OFFHOOK:
    case CC_FEATURE_NEW_CALL:
    case CC_FEATURE_XFER:
    case CC_FEATURE_CONF:
    case CC_FEATURE_B2BCONF: set_next_sess_video_pref(video_pref); break;
    case CC_FEATURE_RESUME:
    case CC_FEATURE_ANSWER:
    case CC_FEATURE_CBARGE: send_media_cap_update(line, call_id, video_pref); break;
    case CC_FEATURE_UPD_SESSION_MEDIA_CAP:
      if (call_id) send_media_cap_update(line, call_id, video_pref);
      break;
    default:
      if (g_CCAppDebug) {
        buginf("TOVAK-%s: %d/%d, %s: CCAPP -> GSM: event=%d. update to %d not supported", kModule, line, call_id,
               fname, feature, video_pref);
      }
      break;
  }
}

void update_dialed_type(uint16_t line, uint16_t call_id, uint32_t feature, uint32_t dialed_type) {
  if (feature == CC_FEATURE_ANSWER || feature == CC_FEATURE_SPEEDDIAL || feature == CC_FEATURE_ABBRDIAL ||
      feature == CC_FEATURE_DIALSTR) {
    dp_update_dialed_type(line, call_id, dialed_type);
  } else if (g_CCAppDebug) {
    buginf("TOVAK-%s: %d/%d, %s: CCAPP -> GSM: update dialed to %d doesn't support for event %d\n", kModule, line,
           call_id, "processSessionEvent", dialed_type, feature);
  }
}

void resume_or_answer(uint16_t line, uint16_t call_id, uint32_t feature) {
  std::string park_slot;
  int state = session_state(line, call_id, &park_slot);
  if (state < 0) return;
  if (state == PARKED || state == PARKREVERT) {
    cc_int_dialstring(CC_SRC_UI, CC_SRC_GSM, call_id, line, park_slot.c_str(), nullptr, 0, CC_DIALED_TYPE_DN);
  } else if (state == HOLD || state == REMHOLD || state == HOLDREVERT) {
    send_feature(line, call_id, CC_FEATURE_RESUME);
  } else {
    send_feature(line, call_id, feature);
  }
}

void transfer_or_conference(uint16_t line, uint16_t call_id, uint32_t feature, const char* data) {
  static const char fname[] = "processSessionEvent";
  if (feature == CC_FEATURE_CONF && gCCApp.mode.load() == CC_MODE_BRIXA && ccappGetFeatureAllowed(0)) {
    feature = CC_FEATURE_B2BCONF;
  }
  char digits[CC_MAX_DIALSTRING_LEN];
  getDigits(data, digits, sizeof(digits));
  if (digits[0]) {
    if (g_CCAppDebug) buginf("TOVAK-%s: %s: CCAPP -> GSM: conf: sid=%s.\n", kModule, fname, digits);
    // The other call's session id in decimal: its low 16 bits are the target call id.
    auto target = static_cast<uint16_t>(strtoul(digits, nullptr, 10) & 0xFFFF);
    cc_feature_data_t feature_data = {};
    if (feature == CC_FEATURE_XFER) {
      feature_data.xfer.target_call_id = call_id;
    } else {
      feature_data.cnf.target_call_id = call_id;
      feature_data.cnf.call_id = call_id;
    }
    send_feature(line, target, feature, &feature_data);
  } else {
    if (g_CCAppDebug) buginf("TOVAK-%s: %s: CCAPP -> GSM: conf: no sid.\n", kModule, fname);
    send_feature(line, call_id, feature);
  }
}

void speed_dial(uint16_t line, uint16_t call_id, const char* data) {
  if (strncmp(data, kBlfPickupUri, strlen(kBlfPickupUri)) == 0) {
    int32_t auto_pickup = 0;
    config_get_value(CFGID_autoPickupEnable, &auto_pickup, sizeof(auto_pickup));
    if (line && call_id && !lsm_is_line_available(line, FALSE)) {
      // The call that asked cannot go on: it ends here, and the user hears why.
      ccapp_session_update_t onhook = {};
      onhook.session_id = createSessionId(line, call_id);
      onhook.event_id = CALL_STATE;
      onhook.data.state.state = ONHOOK;
      onhook.data.state.line = line;
      onhook.data.state.cause = CC_CAUSE_NORMAL;
      ccappUpdateSessionData(&onhook);
      lsm_ui_display_notify_str_index(kNoPickupLineNotification);
      return;
    }
    if (!line || !lsm_is_line_available(line, auto_pickup != 0)) {
      line = static_cast<uint16_t>(lsm_get_available_line(auto_pickup != 0));
      if (!line) {
        lsm_ui_display_notify_str_index(kNoPickupLineNotification);
        return;
      }
    }
    if (!call_id) call_id = cc_get_new_call_id();
  } else if (!CheckAndGetAvailableLine(&line, &call_id)) {
    return;
  }
  char digits[CC_MAX_DIALSTRING_LEN];
  getDigits(data, digits, sizeof(digits));
  dial_at_once(line, call_id, digits);
}

void abbreviated_dial(uint16_t line, uint16_t call_id, const char* data) {
  static const char fname[] = "processSessionEvent";
  if (!CheckAndGetAvailableLine(&line, &call_id)) return;
  int state = session_state(line, call_id);
  if (state >= 0 && state != ONHOOK && strcmp(data, "ABBRDIAL") == 0) {
    send_feature(line, call_id, CC_FEATURE_OFFHOOK_ABBRDIAL);
    return;
  }
  char digits[CC_MAX_DIALSTRING_LEN];
  getDigits(data, digits, sizeof(digits));
  long index = strtol(digits + (digits[0] == '+' ? 1 : 0), nullptr, 10);
  cc_feature_data_t feature_data = {};
  feature_data.abbrdial.index = static_cast<uint16_t>(index);
  if (g_CCAppDebug) {
    buginf("TOVAK-%s: %s: abbr dial index string= %s dial_string=%s long=%ld dial_index=%d, call_id=%d\n", kModule,
           fname, digits, data, index, feature_data.abbrdial.index, call_id);
  }
  send_feature(line, call_id, CC_FEATURE_ABBRDIAL, &feature_data);
}

void intercom(uint16_t line, uint16_t call_id, const char* data) {
  if (line == 0) {
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: %s: CCAPP -> GSM: CC_FEATURE_INTERCOM called with line == 0 \n", kModule,
             "processSessionEvent");
    }
    return;
  }
  if (call_id == 0) call_id = cc_get_new_call_id();
  set_next_sess_video_pref(CC_SDP_DIRECTION_INACTIVE);
  cc_feature_data_t feature_data = {};
  sstrncpy(feature_data.newcall.dialstring, data, sizeof(feature_data.newcall.dialstring));
  if (data[0]) {
    dp_int_init_dialing_data(line, call_id);
    dp_int_store_digit_string(line, call_id, feature_data.newcall.dialstring);
  }
  send_feature(line, call_id, CC_FEATURE_INTERCOM, &feature_data);
}

void messages(uint16_t line, uint16_t call_id, const char* data) {
  char digits[CC_MAX_DIALSTRING_LEN];
  getDigits(data, digits, sizeof(digits));
  if (!digits[0]) {
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: %s: CCAPP -> GSM: invalid voicemail number (empty string)", kModule, "processSessionEvent");
    }
    return;
  }
  if (line == 0) line = 1;
  if (call_id == 0) {
    if (!lsm_is_line_available(line, FALSE)) {
      lsm_ui_display_notify_str_index(kNoLineNotification);
      return;
    }
    call_id = cc_get_new_call_id();
  }
  dial_at_once(line, call_id, digits);
}

void media_cap_update(uint16_t line, uint16_t call_id, uint32_t feature, uint32_t video_word, int32_t parameter) {
  static const char fname[] = "processSessionEvent";
  if (gCCApp.inPreservation.load()) {
    if (g_CCAppDebug) {
      notice_msg(feature == CC_FEATURE_UPD_MEDIA_BANDWIDTH
                     ? "TOVAK-%s: %s: Ignoring bandwidth update as we are in local preservation callId=%d"
                     : "TOVAK-%s: %s: Ignoring media_cap update as we are in local preservation callId=%d",
                 kModule, fname, call_id);
    }
    return;
  }
  cc_feature_data_t data = {};
  if (feature == CC_FEATURE_UPD_MEDIA_BANDWIDTH) {
    data.media_cap.cap_index = video_word;
    data.media_cap.update_reason = 1;
    data.media_cap.bandwidth = static_cast<uint32_t>(parameter);
  } else {
    data.media_cap.cap_index = static_cast<uint32_t>(parameter);
    data.media_cap.update_reason = static_cast<int32_t>(video_word);
  }
  send_feature(line, call_id, CC_FEATURE_UPD_MEDIA_CAP, &data);
}

// The host's pickup phrases, fetched once.
std::once_flag pickup_once;
bool pickup_phrases_ok = false;
char pickup_phrases[3][129];

}  // namespace

void getDigits(const char* text, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = '\0';
  if (!text || !text[0]) return;
  const char* end = strchr(text, ';');
  if (end) {
    const char* at = strchr(end, '@');
    if (at) end = strchr(at, ';');
  }
  size_t length = end ? static_cast<size_t>(end - text) : strlen(text);
  if (length >= size) length = size - 1;
  memcpy(out, text, length);
  out[length] = '\0';
}

void getAbbrdialNumber(const char* text, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = '\0';
  if (!text) return;
  const char* open = strchr(text, '[');
  const char* close = strchr(text, ']');
  if (!open || !close || close < open) return;
  size_t length = static_cast<size_t>(close - open - 1);
  if (length >= size) length = size - 1;
  memcpy(out, open + 1, length);
  out[length] = '\0';
}

int getVideoPref(const char* text) {
  if (!text) return CC_SDP_DIRECTION_NO_PREFERENCE;
  if (strstr(text, "video=sendrecv")) return CC_SDP_DIRECTION_SENDRECV;
  if (strstr(text, "video=sendonly")) return CC_SDP_DIRECTION_SENDONLY;
  if (strstr(text, "video=recvonly")) return CC_SDP_DIRECTION_RECVONLY;
  if (strstr(text, "video=none")) return CC_SDP_DIRECTION_INACTIVE;
  return CC_SDP_DIRECTION_NO_PREFERENCE;
}

boolean ccappCldNumIsPickupString(const char* number) {
  if (!number) return FALSE;
  if (strncmp(number, kBlfPickupUri, strlen(kBlfPickupUri)) == 0) return TRUE;
  std::call_once(pickup_once, [] {
    const int phrases[] = {117, 47, 49};
    pickup_phrases_ok = true;
    for (int i = 0; i < 3; ++i) {
      if (platGetPhraseText(phrases[i], pickup_phrases[i], sizeof(pickup_phrases[i])) != 0) pickup_phrases_ok = false;
    }
  });
  if (!pickup_phrases_ok) return FALSE;
  for (const auto& phrase : pickup_phrases) {
    if (strncmp(number, phrase, 128) == 0) return TRUE;
  }
  return FALSE;
}

boolean ccappIsDWX() {
  char name[64] = "";
  platGetSISProtocolVer(nullptr, nullptr, nullptr, name);
  return strncmp(name, "X-kestrava-dwx-sis-", strlen("X-kestrava-dwx-sis-")) == 0;
}

boolean ccappGetFeatureAllowed(int feature) {
  if (feature == 0 && ccappIsDWX()) return ccappIsDWXB2Bconf();
  return platGetFeatureAllowed(feature) != 0;
}

const char* cc_sis_feature_id_conversion(int feature) {
  static const char* const names[] = {"B2B_CONF", "SWAP", "CFWD_ANY_LINE", "ABBR_DIAL"};
  return feature >= 0 && feature < 4 ? names[feature] : "UNKNOWN";
}

boolean CheckAndGetAvailableLine(uint16_t* line, uint16_t* call_id) {
  if (*line) {
    if (*call_id == 0) {
      if (!lsm_is_line_available(*line, FALSE)) {
        lsm_ui_display_notify_str_index(kNoLineNotification);
        log_msg(1169);
        return FALSE;
      }
      *call_id = cc_get_new_call_id();
    }
    return TRUE;
  }
  *line = static_cast<uint16_t>(lsm_get_available_line(FALSE));
  if (*line == 0) {
    lsm_ui_display_notify_str_index(kNoLineNotification);
    log_msg(1169);
    return FALSE;
  }
  if (*call_id == 0) *call_id = cc_get_new_call_id();
  return TRUE;
}

void processSessionEvent(uint16_t line, uint16_t call_id, uint32_t feature, uint32_t video_pref,
                         uint32_t dialed_type, string_t data, string_t data2, int32_t parameter) {
  static const char fname[] = "processSessionEvent";
  const char* text = text_of(data);
  if (g_CCAppDebug) {
    buginf("TOVAK-%s: %d/%d, %s: feature=%s video=%d dialed=%d\n", kModule, line, call_id, fname,
           group_cc_feature_t_conversion(static_cast<int>(feature)), video_pref, dialed_type);
  }
  if (video_pref != kNoPreference && feature != CC_FEATURE_UPD_MEDIA_BANDWIDTH &&
      feature != CC_FEATURE_GENERAL_UPD_MEDIA_CAP) {
    update_video_preference(line, call_id, feature, video_pref);
  }
  if (dialed_type != 0) update_dialed_type(line, call_id, feature, dialed_type);

  switch (feature) {
    case CC_FEATURE_HOLD: {
      cc_feature_data_t hold = {};
      hold.hold.call_info.purpose = CC_CALLINFO_HOLD;
      bool swap = strcmp(text, "TRANSFER") == 0 || strcmp(text, "CONFERENCE") == 0 || strcmp(text, "SWAP") == 0;
      hold.hold.call_info.flags = swap ? CC_HOLD_REASON_SWAP : CC_HOLD_REASON_NONE;
      send_feature(line, call_id, CC_FEATURE_HOLD, &hold);
      break;
    }
    case CC_FEATURE_RESUME:
    case CC_FEATURE_ANSWER: resume_or_answer(line, call_id, feature); break;
    case CC_FEATURE_OFFHOOK:
    case CC_FEATURE_NEW_CALL:
      if (line == 0 || !lsm_is_line_available(line, FALSE)) {
        if (g_CCAppDebug) buginf("TOVAK-%s: %s: CCAPP -> GSM: CC_FEATURE_OFFHOOK: no available line.\n", kModule, fname);
        ccsnap_gen_callEvent(CCAPI_CALL_EV_STATE, (static_cast<uint32_t>(line) << 16) | call_id);
        lsm_ui_display_notify_str_index(kNoLineNotification);
        break;
      }
      if (call_id == 0) call_id = cc_get_new_call_id();
      cc_int_offhook(CC_SRC_UI, CC_SRC_GSM, 0, 0, call_id, line, nullptr, 0, -1);
      break;
    case CC_FEATURE_REDIAL:
      if (line == 0) {
        line = dp_get_redial_line();
        if (line == 0) break;
      }
      if (call_id) {
        dp_int_do_redial(line, call_id);
      } else if (lsm_is_line_available(line, FALSE)) {
        dp_int_do_redial(line, cc_get_new_call_id());
      } else {
        lsm_ui_display_notify_str_index(kNoLineNotification);
      }
      break;
    case CC_FEATURE_ONHOOK:
      default_line_and_call(&line, &call_id);
      send_onhook(line, call_id, zpr_strncasecmp(text, "ACTIVECALLS", strlen("ACTIVECALLS")) == 0);
      break;
    case CC_FEATURE_KEYPRESS:
      if (text[0]) dp_int_update_keypress(line, call_id, static_cast<unsigned char>(text[0]));
      break;
    case CC_FEATURE_DIAL: dp_int_dial_immediate(line, call_id, FALSE, nullptr, nullptr, 0); break;
    case CC_FEATURE_XFER:
    case CC_FEATURE_CONF:
    case CC_FEATURE_B2BCONF: transfer_or_conference(line, call_id, feature, text); break;
    case CC_FEATURE_CFWD_ALL:
    case CC_FEATURE_NON_BRIXA_CFWDALL:
      default_line_and_call(&line, &call_id);
      send_feature(line, call_id,
                   gCCApp.mode.load() == CC_MODE_BOCQ ? CC_FEATURE_NON_BRIXA_CFWDALL : CC_FEATURE_CFWD_ALL);
      break;
    case CC_FEATURE_END_CALL:
      if (strcmp(text, "ACTIVECALLS") == 0) {
        default_line_and_call(&line, &call_id);
        send_onhook(line, call_id, true);
      } else {
        send_feature(line, call_id, CC_FEATURE_END_CALL);
      }
      break;
    case CC_FEATURE_PRIVACY: {
      cc_feature_data_t privacy = {};
      if (strcmp(text, "PRIVACY_ON") == 0) {
        privacy.byte.flag = 0;
      } else if (strcmp(text, "PRIVACY_OFF") == 0) {
        privacy.byte.flag = 1;
      } else {
        break;
      }
      send_feature(0, 0, CC_FEATURE_PRIVACY, &privacy);
      break;
    }
    case CC_FEATURE_CALL_PARK:
    case CC_FEATURE_MEETME:
    case CC_FEATURE_CALL_PICKUP:
    case CC_FEATURE_LST_CALL_PICKUP:
    case CC_FEATURE_GRP_CALL_PICKUP:
    case CC_FEATURE_RMLIST:
    case CC_FEATURE_CALLBACK:
    case CC_FEATURE_BARGE:
    case CC_FEATURE_CBARGE:
    case CC_FEATURE_MCID:
    case CC_FEATURE_DIR_XFER:
    case CC_FEATURE_SELECT:
    case CC_FEATURE_CONFLIST:
    case CC_FEATURE_IMM_DIVERT:
    case CC_FEATURE_WAMB:
    case CC_FEATURE_HLOG:
    case CC_FEATURE_MOBILITY:
    case CC_FEATURE_CANCEL:
    case CC_FEATURE_STOP_RECORD:
    case CC_FEATURE_B2BJOIN: send_feature(line, call_id, feature); break;
    case CC_FEATURE_INTERCOM: intercom(line, call_id, text); break;
    case CC_FEATURE_SETWATCH:
    case CC_FEATURE_TRANS_MANAGE:
    case CC_FEATURE_DIV_ALL:
    case CC_FEATURE_TRANS_ASSIST:
    case CC_FEATURE_INTERCEPT: {
      cc_feature_data_t generic = {};
      generic.byte.flag = static_cast<uint8_t>(feature);
      send_feature(line, call_id, CC_FEATURE_APP_GENERIC, &generic);
      break;
    }
    case CC_FEATURE_SPEEDDIAL: speed_dial(line, call_id, text); break;
    case CC_FEATURE_ABBRDIAL: abbreviated_dial(line, call_id, text); break;
    case CC_FEATURE_MESSAGES: messages(line, call_id, text); break;
    case CC_FEATURE_BLIND_XFER_WITH_DIALSTRING: {
      cc_feature_data_t xfer = {};
      xfer.xfer.cause = CC_CAUSE_XFER_LOCAL_WITH_DIALSTRING;
      sstrncpy(xfer.xfer.dialstring, text, sizeof(xfer.xfer.dialstring));
      send_feature(line, call_id, CC_FEATURE_BLIND_XFER, &xfer);
      break;
    }
    case CC_FEATURE_BSPACE: dp_int_update_keypress(line, call_id, 90); break;
    case CC_FEATURE_DIALSTR: {
      if (!CheckAndGetAvailableLine(&line, &call_id)) break;
      char digits[CC_MAX_DIALSTRING_LEN];
      getDigits(text, digits, sizeof(digits));
      if (!digits[0]) {
        cc_int_offhook(CC_SRC_UI, CC_SRC_GSM, 0, 0, call_id, line, nullptr, 0, -1);
      } else {
        dial_at_once(line, call_id, digits);
      }
      break;
    }
    case CC_FEATURE_RECORD: {
      bool recording = false;
      if (session_state(line, call_id, nullptr, &recording) < 0) break;
      if (recording) {
        const char already[] = {'\x1E', 41, '\0'};
        ui_set_call_status(already, line, call_id);
      } else {
        send_feature(line, call_id, CC_FEATURE_RECORD);
      }
      break;
    }
    case CC_FEATURE_RM_CONF_PARTICIPANT: {
      cc_feature_data_t participant = {};
      sstrncpy(participant.rm_participant.target_uri, text, sizeof(participant.rm_participant.target_uri));
      sstrncpy(participant.rm_participant.participant_call_id, text_of(data2),
               sizeof(participant.rm_participant.participant_call_id));
      send_feature(line, call_id, CC_FEATURE_RM_CONF_PARTICIPANT, &participant);
      break;
    }
    case CC_FEATURE_MLPP_CALL: dp_mlpp_activate(line, call_id); break;
    case CC_FEATURE_MLPP_DIAL1:
    case CC_FEATURE_MLPP_DIAL2:
    case CC_FEATURE_MLPP_DIAL3:
    case CC_FEATURE_MLPP_DIAL4:
    case CC_FEATURE_MLPP_DIAL5: dp_mlpp_dial(line, call_id, feature); break;
    case CC_FEATURE_AUTH_INFO: dp_auth_dial(line, call_id, data, data2); break;
    case CC_FEATURE_SEND_GENERIC_SOFTKEY_EVENT: {
      cc_feature_data_t softkey = {};
      sstrncpy(softkey.newcall.dialstring, text, 256);
      send_feature(line, call_id, CC_FEATURE_SEND_GENERIC_SOFTKEY_EVENT, &softkey);
      break;
    }
    case CC_FEATURE_UPD_MEDIA_BANDWIDTH:
    case CC_FEATURE_GENERAL_UPD_MEDIA_CAP: media_cap_update(line, call_id, feature, video_pref, parameter); break;
    default: break;
  }
}

void processProviderEvent(uint16_t line, uint32_t feature, int32_t data, int32_t parameter) {
  static const char fname[] = "processProviderEvent";
  if (g_CCAppDebug) notice_msg("TOVAK-%s: %s: CCAPP -> GSM: line=%d event=%d data=%d", kModule, fname, line, feature, data);
  switch (feature) {
    case 1: {
      uint16_t call_id = 0;
      default_line_and_call(&line, &call_id);
      if (!lsm_is_line_available(line, FALSE)) {
        ccsnap_gen_callEvent(CCAPI_CALL_EV_STATE, (static_cast<uint32_t>(line) << 16) | call_id);
        lsm_ui_display_notify_str_index(kNoLineNotification);
        break;
      }
      send_feature(line, call_id,
                   gCCApp.mode.load() == CC_MODE_BOCQ ? CC_FEATURE_NON_BRIXA_CFWDALL : CC_FEATURE_CFWD_ALL);
      break;
    }
    case 4: dnd_toggle_state(); break;
    case 5: {
      if (data != 0 && data != 1) break;
      cc_feature_data_t privacy = {};
      privacy.byte.flag = data == 0 ? 1 : 0;
      send_feature(0, 0, CC_FEATURE_PRIVACY, &privacy);
      break;
    }
    case 6: send_feature(0, 0, CC_FEATURE_HLOG); break;
    case 16: cc_media_update_video_cap(static_cast<uint8_t>(data) != 0); break;
    case 17: cc_media_update_native_video_txcap(static_cast<uint8_t>(data) != 0); break;
    case 20: cc_media_update_native_video_support(static_cast<uint8_t>(data) != 0); break;
    case 21: cc_media_update_native_security_video_support(static_cast<uint8_t>(data) != 0); break;
    case 25: cc_media_set_presentation_preference(data != 0, parameter); break;
    case 26:
      if (data >= 0 && data <= CC_SDP_DIRECTION_NO_PREFERENCE) {
        if (g_CCAppDebug) {
          buginf("TOVAK-%s: %s: setting default video capability to %d, %s", kModule, fname, data,
                 data == CC_SDP_DIRECTION_INACTIVE ? "disabled" : "enabled");
        }
        set_default_video_pref(static_cast<uint32_t>(data));
      }
      break;
    default: break;
  }
}

const char* group_cc_feature_t_conversion(int feature) {
  static const char* const names[] = {
      "NONE", "HOLD", "RESUME", "OFFHOOK", "NEW_CALL", "REDIAL", "ONHOOK", "KEYPRESS", "DIAL", "XFER", "CFWD_ALL",
      "END_CALL", "ANSWER", "INFO", "CONF", "PRIVACY", "CALL_PARK", "JOIN", "MEETME_CONF", "CALL_PICKUP",
      "LST_CALL_PICKUP", "GRP_CALL_PICKUP", "RMLISTC", "CALLBACK", "BARGE", "CBARGE", "MCID", "DIRTRXFR", "SELECT",
      "CONFLIST", "IDIVERT", "WAMB", "INTERCOM", "HLOG", "MOBILITY", "SETWATCH", "XFRMANAGE", "DIV_ALL",
      "XFRASSIST", "INTERCEPT", "TANSTOVMAIL", "SPEEDDIAL", "ABBRDIAL", "MESSAGES", "SWAP", "SPEEDDIAL_BLF",
      "DPARK_BLF", "BLIND_XFER_WITH_DIALSTRING", "BKSPACE", "CANCEL", "DIALSTR", "OFFHOOK_ABBRDIAL",
      "UPD_SESSION_MEDIA_CAP", "RECORD", "STOP_RECORD", "RMCONFPARTICIPANT", "MLPP_CALL", "MLPP_DIAL_1",
      "MLPP_DIAL_2", "MLPP_DIAL_3", "MLPP_DIAL_4", "MLPP_DIAL_5", "AUTH_SEND_INFO", "SEND_GENERIC_SOFTKEY_EVENT",
      "JNIMAX", "MEDIA", "UPDATE", "CALLINFO", "BLIND_XFER", "NONBRIXA_CFWD_ALL", "NOTIFY", "SUBSCRIBE", "B2BCONF",
      "B2B_JOIN", "HOLD_REVERSION", "GENERIC", "APP_GENERIC", "RESUME_SHR_LINE", "TALKBACK", "SAC",
      "BLF_ALERT_TONE", "REQ_PEND_TIMER_EXP", "NUMBER", "URL", "REDIRECT", "RINGBACK_DELAY_TIMER_EXP",
      "CALL_PRESERVATION", "DND_SET_RINGER", "UPD_MEDIA_CAP", "PARKED", "PARK_RETRIEVED", "PARK_REMINDER",
      "PARK_ABANDONED", "PARK_FORWARDED", "CAC_RESP_PASS", "CAC_RESP_FAIL", "TOGGLE_TO_SILENT_MONITORING",
      "TOGGLE_TO_WHISPER_COACHING", "FAST_PIC_UPD", "UPD_MEDIA_BANDWIDTH", "GENERAL_UPD_MEDIA_CAP", "UNDEFINED",
      "MAX"};
  static_assert(ZPR_ARRAY_SIZE(names) == 103, "names for feature ids 0 to 102");
  if (feature == -1) return "MIN";
  return feature >= 0 && feature < static_cast<int>(ZPR_ARRAY_SIZE(names)) ? names[feature] : "UNKNOWN";
}
