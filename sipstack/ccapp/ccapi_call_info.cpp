// Getters over call snapshots.

#include "sipstack/ccapp/ccapi_call_info.h"

#include <cstring>
#include <mutex>

#include "sipstack/ccapp/ccapp_getter.h"
#include "sipstack/ccapp/ccapp_neighbours.h"
#include "sipstack/ccapp/ccapp_session.h"
#include "sipstack/common/zpr_debug.h"

using Call = ccapi_call_snapshot_t;

#define CALL_GETTER(type, name, fallback, expression) \
  type CCAPI_CallInfo_##name(cc_callinfo_ref_t ref) {  \
    return ccapp_get<type>(ref, "CCAPI_CallInfo_" #name, fallback, [](const Call& c) { return (expression); }); \
  }
#define CALL_TEXT(name, member)                                                                  \
  const char* CCAPI_CallInfo_##name(cc_callinfo_ref_t ref) {                                     \
    return ccapp_get_text(ref, "CCAPI_CallInfo_" #name, [](const Call& c) -> const char* { return c.member; }); \
  }

CALL_GETTER(cc_lineid_t, getLine, 0, GET_LINE_ID(CCAPP_HANDLE_OF(c.sessionID)))
CALL_GETTER(int, getCallInstance, 0, c.inst)
CALL_GETTER(cc_call_state_t, getCallState, ONHOOK, static_cast<cc_call_state_t>(c.state))
CALL_GETTER(int, getCallAttr, CC_ATTR_NOT_DEFINED, c.attr)
CALL_GETTER(cc_call_type_t, getCallType, CC_CALL_TYPE_NONE, static_cast<cc_call_type_t>(c.type))
CALL_GETTER(int, getPrivacy, CC_UI_PRIVACY_FULL, c.privacy)
CALL_GETTER(int, getSecurity, 0, c.security)
CALL_GETTER(int, getPolicy, 0, c.policy)
CALL_GETTER(boolean, isCallSelected, FALSE, static_cast<uint8_t>(c.isSelected) != 0)
CALL_GETTER(boolean, getSelectionStatus, FALSE, static_cast<uint8_t>(c.isSelected) != 0)
CALL_TEXT(getCallingPartyName, clg_name)
CALL_TEXT(getCallingPartyNumber, clg_number)
CALL_TEXT(getCallingPartyUri, clg_uri)
CALL_TEXT(getCalledPartyName, cld_name)
CALL_TEXT(getCalledPartyNumber, cld_number)
CALL_TEXT(getCalledPartyUri, cld_uri)
CALL_GETTER(int, getCalledPartyNameStringId, 0, c.cld_name_string_id)
CALL_TEXT(getAlternateNumber, alt_number)
CALL_TEXT(getOriginalCalledPartyName, orig_called_name)
CALL_TEXT(getOriginalCalledPartyNumber, orig_called_number)
CALL_TEXT(getOriginalCalledPartyUri, orig_called_uri)
CALL_TEXT(getLastRedirectingPartyName, last_redir_name)
CALL_TEXT(getLastRedirectingPartyNumber, last_redir_number)
CALL_TEXT(getLastRedirectingPartyUri, last_redir_uri)
CALL_TEXT(getPlacedCallPartyName, plcd_name)
CALL_TEXT(getPlacedCallPartyNumber, plcd_number)
CALL_TEXT(getPlacedCallPartyUri, plcd_uri)
CALL_TEXT(getHuntName, hunt_pilot_name)
CALL_TEXT(getHuntNumber, hunt_pilot_number)
CALL_TEXT(getStatus, status)
CALL_GETTER(int, getStatusStringId, 0, c.status_string_id)
CALL_GETTER(int, getDisplayTimeout, 0, c.status_timeout)
CALL_GETTER(int, getDisplayPriority, 0, c.status_priority)
CALL_TEXT(getGCID, gci)
CALL_TEXT(getParkSlot, park_slot)
CALL_GETTER(int, getOnhookReason, 5, c.cause)
CALL_GETTER(cc_sdp_direction_t, getVideoDirection, CC_SDP_DIRECTION_INACTIVE, static_cast<cc_sdp_direction_t>(c.vid_dir))
CALL_GETTER(boolean, isFarVideoIndicated, FALSE, c.far_video != 0)
CALL_GETTER(boolean, getIsConference, FALSE, c.is_conf != 0)
CALL_GETTER(boolean, getRingerState, FALSE, c.ringer_start != 0)
CALL_GETTER(int, getRingerMode, 0, c.ringer_mode)
CALL_GETTER(boolean, getIsRingOnce, TRUE, c.ringer_once != 0)
CALL_GETTER(boolean, isRecordingStarted, FALSE, c.recording != 0)
CALL_GETTER(int, getFACCMCDialMode, 0, c.fac_cmc_dial_mode)

// An INFO member the snapshot does not carry (no INFO being delivered) is none.
#define CALL_INFO_TEXT(name, member)                                                             \
  const char* CCAPI_CallInfo_##name(cc_callinfo_ref_t ref) {                                     \
    const char* text = ccapp_get_text(ref, "CCAPI_CallInfo_" #name, [](const Call& c) -> const char* { return c.member; }); \
    if (text && text[0]) return text;                                                            \
    if (text) notice_msg("SNAPSHOT-failed: %s:  reference pointer=%p", "CCAPI_CallInfo_" #name, static_cast<void*>(ref)); \
    return nullptr;                                                                              \
  }
CALL_INFO_TEXT(getINFOPack, info_pack)
CALL_INFO_TEXT(getINFOType, info_type)
CALL_INFO_TEXT(getINFOBody, info_body)
#undef CALL_INFO_TEXT
#undef CALL_GETTER
#undef CALL_TEXT

cc_calllog_ref_t CCAPI_CallInfo_getCallLogRef(cc_callinfo_ref_t ref) {
  return ccapp_get<cc_calllog_ref_t>(ref, "CCAPI_CallInfo_getCallLogRef", nullptr, [](const Call& c) {
    return const_cast<cc_calllog_ref_t>(&c.call_log);
  });
}

boolean CCAPI_CallInfo_hasCapability(cc_callinfo_ref_t ref, int capability) {
  if (capability < 0 || capability >= CCAPI_CALL_CAP_MAX) return FALSE;
  return ccapp_get<boolean>(ref, "CCAPI_CallInfo_hasCapability", FALSE,
                            [capability](const Call& c) { return c.allowed_features[capability] != 0; });
}

int CCAPI_CallInfo_getCapabilitySet(cc_callinfo_ref_t ref, int capabilities[CCAPI_CALL_CAP_MAX]) {
  static const char fname[] = "CCAPI_CallInfo_getCapabilitySet";
  if (!capabilities) return -1;
  bool found = ccapp_snapshot_read(ref, fname, [&] {
    for (int i = 0; i < CCAPI_CALL_CAP_MAX; ++i) capabilities[i] = ref->allowed_features[i];
  });
  if (!found) return -1;
  if (g_CCSnapshotDebug) {
    for (int i = 0; i < CCAPI_CALL_CAP_MAX; ++i) {
      buginf("TOVAK-%s: line:%d/call:%d, handle:%ld, %s: feature id:  %d , value %d\n", "SIP_CC_PROV",
             GET_LINE_ID(CCAPP_HANDLE_OF(ref->sessionID)), GET_CALL_ID(ref->sessionID),
             static_cast<long>(CCAPP_HANDLE_OF(ref->sessionID)), fname, i, capabilities[i]);
    }
  }
  return 0;
}

boolean CCAPI_CallInfo_isAppDTMFNeeded(cc_callinfo_ref_t ref) {
  uint32_t session_id = ccapp_get<uint32_t>(ref, "CCAPI_CallInfo_isAppDTMFNeeded", 0,
                                            [](const Call& c) { return c.sessionID; });
  if (session_id == 0) return FALSE;
  return lsm_isAppDTMFNeeded(GET_CALL_ID(session_id));
}

namespace {

// The mute bytes of the live session of the snapshot's call (false once it has ended).
boolean live_mute(cc_callinfo_ref_t ref, bool video, const char* fname) {
  uint32_t session_id = ccapp_get<uint32_t>(ref, fname, 0, [](const Call& c) { return c.sessionID; });
  if (session_id == 0) return FALSE;
  std::lock_guard<std::mutex> guard(ccapp_session_lock());
  ccapp_session_record_t* record = findhash(session_id);
  if (!record) {
    if (video) notice_msg("SNAPSHOT-failed: %s:  No session. reference pointer=%p", fname, static_cast<void*>(ref));
    return FALSE;
  }
  return (video ? record->video_mute : record->audio_mute) != 0;
}

}  // namespace

boolean CCAPI_CallInfo_isAudioMuted(cc_callinfo_ref_t ref) {
  return live_mute(ref, false, "CCAPI_CallInfo_isAudioMuted");
}

boolean CCAPI_CallInfo_isVideoMuted(cc_callinfo_ref_t ref) {
  return live_mute(ref, true, "CCAPI_CallInfo_isVideoMuted");
}
