// The call API of the embedding program.

#include "sipstack/ccapp/ccapi_call.h"

#include <cstring>
#include <mutex>

#include "sipstack/ccapp/cc_call_feature.h"
#include "sipstack/ccapp/ccapi_line.h"
#include "sipstack/ccapp/ccapp_provider.h"
#include "sipstack/ccapp/ccapp_session.h"
#include "sipstack/ccapp/ccapp_snapshot.h"
#include "sipstack/ccapp/ccapp_tables.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/src-common/config.h"

namespace {

constexpr const char kModule[] = "SIP_CC_SES";
constexpr size_t kDialStringSize = 256;

void trace(const char* fname, cc_call_handle_t handle, const char* what) {
  if (g_CCAppDebug) {
    buginf("TOVAK-%s: line:%d/call:%d, handle:%ld, %s: %s", kModule, GET_LINE_ID(handle), GET_CALL_ID(handle),
           static_cast<long>(handle), fname, what);
  }
}

}  // namespace

int CCAPI_Call_originateCall(cc_call_handle_t handle, cc_sdp_direction_t vp, const char* digits) {
  char dial_string[kDialStringSize];
  updateDialString(digits, dial_string, sizeof(dial_string));
  return CC_CallFeature_dial(handle, vp, dial_string, ccapp_dialed_type_of(digits));
}

int CCAPI_Call_originateUriCall(cc_call_handle_t handle, cc_sdp_direction_t vp, const char* uri) {
  if (!uri || !uri[0]) return -1;
  // A URI is dialled as given: the domain is the caller's to choose.
  return CC_CallFeature_dial(handle, vp, uri, CC_DIALED_TYPE_URI);
}

int CCAPI_Call_abbreviatedDial(cc_call_handle_t handle, cc_sdp_direction_t vp, unsigned int speed_dial_index) {
  char text[512];
  if (speed_dial_index == 0) {
    sstrncpy(text, "ABBRDIAL", sizeof(text));
  } else {
    snprintf(text, sizeof(text), "%u", speed_dial_index);
  }
  if (getServerMode() == CC_MODE_BOCQ) {
    if (string_t speed_dial = ccsnap_getSpeedDialString(static_cast<int>(speed_dial_index))) {
      char dial_string[kDialStringSize];
      updateDialString(speed_dial, dial_string, sizeof(dial_string));
      int result = CC_CallFeature_dial(handle, vp, dial_string, ccapp_dialed_type_of(speed_dial));
      strlib_free(speed_dial);
      return result;
    }
  }
  return CC_CallFeature_abbreviateDial(handle, vp, text, 0);
}

int CCAPI_Call_dialVoicemail(cc_call_handle_t handle) {
  char number[128] = "";
  int line = GET_LINE_ID(handle);
  if (line >= 1 && line <= MAX_CONFIG_LINES) config_get_line_string(CFGID_LINE_messagesNumber, number, line, 128);
  return CC_CallFeature_dial(handle, CC_SDP_DIRECTION_INACTIVE, number, CC_DIALED_TYPE_DN);
}

int CCAPI_Call_sendDigit(cc_call_handle_t handle, cc_digit_t digit) {
  return CC_CallFeature_sendDigit(handle, static_cast<char>(digit));
}
int CCAPI_Call_backspace(cc_call_handle_t handle) { return CC_CallFeature_backSpace(handle); }
int CCAPI_Call_answerCall(cc_call_handle_t handle, cc_sdp_direction_t vp) { return CC_CallFeature_answerCall(handle, vp); }
int CCAPI_Call_redial(cc_call_handle_t handle, cc_sdp_direction_t vp) { return CC_CallFeature_redial(handle, vp); }
int CCAPI_Call_hold(cc_call_handle_t handle, cc_hold_reason_t reason) { return CC_CallFeature_holdCall(handle, reason); }
int CCAPI_Call_resume(cc_call_handle_t handle, cc_sdp_direction_t vp) { return CC_CallFeature_resume(handle, vp); }
int CCAPI_Call_endCall(cc_call_handle_t handle) { return CC_CallFeature_terminateCall(handle); }

int CCAPI_Call_endConsultativeCall(cc_call_handle_t handle) {
  static const char fname[] = "CCAPI_Call_endConsultativeCall";
  int attr;
  {
    std::lock_guard<std::mutex> guard(ccapp_session_lock());
    uint32_t session_id = ccpro_get_sessionId_by_callid(GET_CALL_ID(handle));
    if (session_id == 0) {
      trace(fname, handle, " Unable to identify session-id");
      return -1;
    }
    ccapp_session_record_t* record = findhash(session_id);
    if (!record) {
      trace(fname, handle, " Unable to find session-data from session-id.");
      return -1;
    }
    attr = record->attr;
  }
  if (attr != CC_ATTR_XFR_CONSULT && attr != CC_ATTR_CONF_CONSULT && attr != CC_ATTR_LOCAL_CONF_CONSULT) {
    trace(fname, handle, " Incorrect call handle passed.");
    return -1;
  }
  return CC_CallFeature_endConsultativeCall(handle);
}

int CCAPI_Call_transferStart(cc_call_handle_t handle, cc_sdp_direction_t vp) {
  return CC_CallFeature_transfer(handle, 0, vp);
}
int CCAPI_Call_transferComplete(cc_call_handle_t handle, cc_call_handle_t target, cc_sdp_direction_t vp) {
  return CC_CallFeature_transfer(handle, target, vp);
}
int CCAPI_Call_directTransfer(cc_call_handle_t handle, cc_call_handle_t target) {
  return CC_CallFeature_directTransfer(handle, target);
}

int CCAPI_Call_cancelTransferOrConferenceFeature(cc_call_handle_t handle) {
  ccapp_conference_flag_exchange(0);
  return CC_CallFeature_cancelXfrerCnf(handle);
}

int CCAPI_Call_conferenceStart(cc_call_handle_t handle, cc_sdp_direction_t vp) {
  ccapp_conference_started(handle);
  return CC_CallFeature_conference(handle, TRUE, 0, vp);
}

int CCAPI_Call_conferenceComplete(cc_call_handle_t handle, cc_call_handle_t target, cc_sdp_direction_t vp) {
  // A conference started here completes its own consultation: no target is named.
  if (ccapp_conference_flag_exchange(0) == 1) target = 0;
  return CC_CallFeature_conference(handle, TRUE, target, vp);
}

int CCAPI_Call_joinAcrossLine(cc_call_handle_t handle, cc_call_handle_t target) {
  return CC_CallFeature_joinAcrossLine(handle, target);
}
int CCAPI_Call_initiateMeetMeConference(cc_call_handle_t handle, cc_sdp_direction_t vp) {
  return CC_CallFeature_meetmeConference(handle, vp);
}
int CCAPI_Call_conferenceList(cc_call_handle_t handle) { return CC_CallFeature_confList(handle); }
int CCAPI_Call_removeLastConfParticipant(cc_call_handle_t handle) {
  return CC_CallFeature_removeLastConfParticipant(handle);
}
int CCAPI_Call_callPark(cc_call_handle_t handle) { return CC_CallFeature_callPark(handle); }
int CCAPI_Call_directedCallPark(cc_call_handle_t handle, const char* park_slot) {
  return CC_CallFeature_directedCallPark(handle, park_slot);
}
int CCAPI_Call_callPickup(cc_call_handle_t handle, cc_sdp_direction_t vp) { return CC_CallFeature_callPickup(handle, vp); }
int CCAPI_Call_groupCallPickup(cc_call_handle_t handle, cc_sdp_direction_t vp) {
  return CC_CallFeature_groupCallPickup(handle, vp);
}
int CCAPI_Call_otherCallPickup(cc_call_handle_t handle, cc_sdp_direction_t vp) {
  return CC_CallFeature_otherCallPickup(handle, vp);
}
int CCAPI_Call_blfCallPickup(cc_call_handle_t handle, cc_sdp_direction_t vp, const char* target) {
  return CC_CallFeature_blfCallPickup(handle, vp, target);
}
int CCAPI_Call_barge(cc_call_handle_t handle) { return CC_CallFeature_barge(handle); }
int CCAPI_Call_conferenceBarge(cc_call_handle_t handle, cc_sdp_direction_t vp) { return CC_CallFeature_cBarge(handle, vp); }
int CCAPI_Call_startRecord(cc_call_handle_t handle) { return CC_CallFeature_callRecord(handle); }
int CCAPI_Call_stopRecord(cc_call_handle_t handle) { return CC_CallFeature_stopRecord(handle); }
int CCAPI_Call_invokeMCID(cc_call_handle_t handle) { return CC_CallFeature_mcid(handle); }
int CCAPI_Call_callback(cc_call_handle_t handle) { return CC_CallFeature_callBack(handle); }
int CCAPI_Call_invokeWAMB(cc_call_handle_t handle) { return CC_CallFeature_wamb(handle); }
int CCAPI_Call_immediateDivert(cc_call_handle_t handle) { return CC_CallFeature_iDivert(handle); }
int CCAPI_Call_initiateCallForwardAll(cc_call_handle_t handle) { return CC_CallFeature_callForwardAll(handle); }

int CCAPI_Call_intercom(cc_call_handle_t handle) {
  static const char fname[] = "CCAPI_Call_intercom";
  int line = GET_LINE_ID(handle);
  if (line == 0) {
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: line:%d/call:%d, handle:%ld, %s:  Could not get a valid lineid from call handle: %d\n",
             kModule, line, GET_CALL_ID(handle), static_cast<long>(handle), fname, static_cast<int>(handle));
    }
    return -1;
  }
  std::string code;
  {
    std::lock_guard<std::mutex> guard(ccapp_tables_lock());
    ccapi_line_snapshot_t* record = ccsnap_getLineInfoFromBtn(line);
    if (!record) {
      if (g_CCAppDebug) {
        buginf("TOVAK-%s: line:%d/call:%d, handle:%ld, %s:  Could not get a valid lineInfo from lineid: %d\n", kModule,
               line, GET_CALL_ID(handle), static_cast<long>(handle), fname, line);
      }
      return -1;
    }
    code = record->speed_dial;
  }
  return CC_CallFeature_interCom(handle, code.c_str());
}

int CCAPI_Call_updateVideoCapability(cc_call_handle_t handle, cc_sdp_direction_t vp) {
  return CC_CallFeature_updateCallMediaCapability(handle, vp);
}

int CCAPI_Call_renegotiateMediaCapability(cc_call_handle_t handle, int reason, int cap_index) {
  if (reason == 2) return CC_CallFeature_generalUpdateCallMediaCapability(handle, 2, -1);
  if (reason == 1) return CC_CallFeature_updateCallMediaBandwidth(handle, cap_index, 0);
  return -1;
}

int CCAPI_Call_mlppStart(cc_call_handle_t handle) { return CC_CallFeature_MLPP_start(handle); }

int CCAPI_Call_mlppLevel(cc_call_handle_t handle, int precedence_index) {
  if (precedence_index < 0 || precedence_index > 4) return -1;
  return CC_CallFeature_MLPP_level(handle, static_cast<uint32_t>(CC_FEATURE_MLPP_DIAL1 + precedence_index));
}

int CCAPI_Call_mlppAuthInfo(cc_call_handle_t handle, const char* text) { return CC_CallFeature_Auth_Info(handle, text); }

int CCAPI_Call_sendInfo(cc_call_handle_t handle, const char* info_package, const char* content_type,
                        const char* body) {
  CC_Info_sendInfo(handle, info_package, content_type, body);
  return 0;
}

namespace {

int store_mute(cc_call_handle_t handle, boolean mute, bool video) {
  bool stored = false;
  {
    std::lock_guard<std::mutex> guard(ccapp_session_lock());
    uint32_t session_id = ccpro_get_sessionId_by_callid(GET_CALL_ID(handle));
    if (ccapp_session_record_t* record = session_id ? findhash(session_id) : nullptr) {
      if (video) {
        record->video_mute = static_cast<uint8_t>(mute);
      } else {
        record->audio_mute = static_cast<uint8_t>(mute);
      }
      stored = true;
    }
  }
  if (g_CCSnapshotDebug) {
    buginf("TOVAK-%s: %s: mute=%d handle=%x stored=%d\n", kModule, video ? "CCAPI_Call_storeVideoMute"
                                                                         : "CCAPI_Call_storeAudioMute",
           mute ? 1 : 0, handle, stored ? 1 : 0);
  }
  if (stored && video) lsm_set_video_mute(GET_CALL_ID(handle), mute ? 1 : 0);
  return 0;
}

}  // namespace

int CCAPI_Call_storeAudioMute(cc_call_handle_t handle, boolean mute) { return store_mute(handle, mute, false); }
int CCAPI_Call_storeVideoMute(cc_call_handle_t handle, boolean mute) { return store_mute(handle, mute, true); }

cc_lineid_t CCAPI_Call_getLine(cc_call_handle_t handle) { return GET_LINE_ID(handle); }

cc_callinfo_ref_t CCAPI_Call_getCallInfo(cc_call_handle_t handle) {
  static const char fname[] = "CCAPI_Call_getCallInfo";
  ccapi_call_snapshot_t* snapshot;
  {
    std::lock_guard<std::mutex> guard(ccapp_session_lock());
    uint32_t session_id = ccpro_get_sessionId_by_callid(GET_CALL_ID(handle));
    ccapp_session_record_t* record = session_id ? findhash(session_id) : nullptr;
    if (!record) return nullptr;
    snapshot = getDeepCopyOfSessionData(record);
  }
  if (!snapshot) return nullptr;
  if (!ccapp_snapshot_register(snapshot, CCAPP_LABEL_CALL)) {
    cleanSessionData(snapshot);
    zpr_free(snapshot);
    return nullptr;
  }
  if (g_CCSnapshotDebug) buginf("SNAPSHOT-CREATE: %s:  reference pointer=%p", fname, static_cast<void*>(snapshot));
  return snapshot;
}

void CCAPI_Call_retainCallInfo(cc_callinfo_ref_t ref) { ccapp_snapshot_retain(ref, "CCAPI_Call_retainCallInfo"); }

void CCAPI_Call_releaseCallInfo(cc_callinfo_ref_t ref) {
  ccapp_snapshot_release(ref, CCAPP_SNAP_CALL, "CCAPI_Call_releaseCallInfo");
}
