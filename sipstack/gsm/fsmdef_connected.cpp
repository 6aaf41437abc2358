// The default call machine between answer and hold or release: CONNECTING, JOINING, CONNECTED
// and CONNECTED MEDIA PEND, media changes from either side, the features of a connected call,
// device media-capability changes and the back-to-back join.

#include <cstring>

#include "sipstack/common/plat_api.h"
#include "sipstack/gsm/vcm.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/cc_media.h"
#include "sipstack/gsm/fsmcnf.h"
#include "sipstack/gsm/fsmdef_private.h"
#include "sipstack/gsm/fsmicom.h"
#include "sipstack/gsm/fsmrelay.h"
#include "sipstack/gsm/fsmutil.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/gsm_sub.h"
#include "sipstack/gsm/gsmsdp.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/config_ids.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

// Media-interface update events of the UI.
enum { kMediaUpdateBegin = 25, kMediaUpdateSuccessful = 26, kMediaUpdateFail = 27 };

// Release with the cause of an SDP build failure.
sm_rcs_t sdp_build_failure(fsm_fcb_rec_t* fcb, int cause) {
  if (FSMDebugSM) buginf("TOVAK-FSM: Unable to build SDP. \n");
  return fsmdef_release(fcb, static_cast<uint32_t>(cause), fcb->dcb->send_release);
}

void end_call_to_self(const fsmdef_dcb_t* dcb, uint32_t cause) {
  cc_feature_data_t data = {};
  data.endcall.cause = cause;
  cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, dcb->call_id, dcb->line, CC_FEATURE_END_CALL, &data);
}

// The media or connected report after a media exchange with the far end.
void media_or_connected(fsmdef_dcb_t* dcb, const char* fname) {
  if (dcb->spoof_ringout_requested || !dcb->spoof_ringout_applied) {
    fsmdef_action(dcb, CC_ACTION_MEDIA);
  } else {
    fsmdef_clear_spoof_ringout(dcb, fname);
    fsmdef_report(dcb, CC_STATE_CONNECTED);
  }
}

// Re-applies the hold form to every active media line held locally.
void reapply_local_hold(fsmdef_dcb_t* dcb) {
  for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
    if (gsmsdp_is_media_active(media) && (media->hold & FSM_MEDIA_LOCAL_HOLD)) gsmsdp_set_local_hold_sdp(dcb, media);
  }
}

// A join of an unencrypted leg into an encrypted conference is refused below protocol 2.
bool insecure_join(fsmdef_dcb_t* dcb, uint16_t other_call_id) {
  fsmdef_dcb_t* other = fsmdef_get_dcb_by_call_id(other_call_id);
  return other && !gsmsdp_is_media_encrypted(dcb) && gsmsdp_is_media_encrypted(other) && fsmutil_sis_major_version() < 2;
}

// The park request: a remote-call-control subscription that watches the parked call.
void callpark_invoke(fsmdef_dcb_t* dcb) {
  static const char fname[] = "fsmdef_callpark_invoke";
  dcb->active_feature = CC_FEATURE_CALL_PARK;
  auto* body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  if (!body) {
    if (g_rccDebug) buginf("TOVAK-%s: %s: No memory for ccsip event data. exiting.\n", "FSM", fname);
    return;
  }
  body->type = EVT_BODY_REMOTECC_REQUEST;
  rcc_request_rec_t& request = body->u.rcc_request;
  request.rcc_request_type = RCC_SOFTKEY_EVENT_MSG_SENT;
  sstrncpy(request.softkeyeventmsg.softkeyevent, "ParkMonitor", sizeof(request.softkeyeventmsg.softkeyevent));
  request.call_id = dcb->call_id;
  request.line = dcb->line;
  if (sip_ccb_rec_t* ccb = sip_sm_get_ccb_by_gsm_id(dcb->call_id)) {
    copy_dialog_data(&request.softkeyeventmsg.dialogid, ccb);
  } else {
    const char* call_id_text = nullptr;
    const char* local_tag = nullptr;
    const char* remote_tag = nullptr;
    if (sip_dm_get_remote_dialog(dcb->call_id, &call_id_text, &local_tag, &remote_tag)) {
      sip_dialog_ids_t& ids = request.softkeyeventmsg.dialogid;
      sstrncpy(ids.callid, call_id_text, sizeof(ids.callid));
      sstrncpy(ids.localtag, local_tag, sizeof(ids.localtag));
      sstrncpy(ids.remotetag, remote_tag, sizeof(ids.remotetag));
    } else {
      err_msg("SIP : %s : Unable to get src shrcb or ccb\n", fname);
    }
  }
  sub_subscribe_req_t subscribe = {};
  subscribe.sub_id = -1;
  subscribe.event_package = CC_SUBSCRIPTIONS_REMOTECC;
  subscribe.accept_package = CC_SUBSCRIPTIONS_DIALOG;  // the park reports come as dialog information
  subscribe.duration = 3600;
  subscribe.request_id = dcb->call_id;
  subscribe.callback_task = SUB_DEST_GSM;
  subscribe.subs_result_event = SUB_FEATURE_RESPONSE;
  subscribe.notify_event = SUB_FEATURE_NOTIFY;
  subscribe.term_event = SUB_FEATURE_TERMINATE;
  subscribe.auto_resubscribe = 1;
  subscribe.norefersub = 0;
  subscribe.event_data = body;
  subscribe.line = dcb->line;
  if (sub_int_subscribe(&subscribe) != 0) free_event_data(body);
}

// The talk-back and monitoring-mode changes: a RESUME with a fresh offer of the given kind.
sm_rcs_t resume_with_offer(fsm_fcb_rec_t* fcb, uint32_t purpose) {
  fsmdef_dcb_t* dcb = fcb->dcb;
  cc_feature_data_t data = {};
  int cause = fsmdef_build_offer_data(dcb, &data, purpose);
  if (cause != CC_CAUSE_OK) {
    cc_free_msg_body_parts(&data.resume.msg_body);
    return sdp_build_failure(fcb, cause);
  }
  cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, CC_FEATURE_RESUME, &data);
  fsm_change_state(fcb, __LINE__, FSMDEF_S_RESUME_PENDING);
  return SM_RC_END;
}

sm_rcs_t toggle_monitoring(fsm_fcb_rec_t* fcb, cc_sdp_direction_t direction, uint32_t purpose) {
  fsmdef_dcb_t* dcb = fcb->dcb;
  for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
    gsmsdp_set_local_sdp_direction(dcb, media, direction);
  }
  sm_rcs_t result = resume_with_offer(fcb, purpose);
  if (result == SM_RC_END) dcb->hold_resume_reason = CC_HOLD_REASON_MONITOR_UPDATE;
  return result;
}

}  // namespace

// ---- shared steps of the connected states ----

sm_rcs_t fsmdef_ev_notify_feature(fsmdef_dcb_t* dcb, cc_msg_t* msg) {
  FSMDEF_ENTRY("fsmdef_ev_notify_feature");
  const cc_feature_data_t* data = fsmdef_feature_data(msg);
  if (data && data->notify.subscription == CC_SUBSCRIPTIONS_REMOTECC && data->notify.failed == 0 &&
      data->notify.notified_feature == CC_FEATURE_SELECT) {
    ui_call_selected(dcb->line, lsm_get_ui_id(dcb->call_id), data->notify.lock_state == 1 ? 1 : 0);
  }
  return SM_RC_END;
}

boolean fsmdef_check_active_feature(fsmdef_dcb_t* dcb, uint32_t feature_id) {
  if (dcb->active_feature == CC_FEATURE_NONE) return TRUE;
  if (dcb->active_feature != feature_id) {
    if (FSMDebugSM) {
      buginf("TOVAK-FSM: DEF %-4d/%d: feature requested %s but %s is active.\n", dcb->call_id, dcb->line,
             cc_feature_name(static_cast<int>(feature_id)), cc_feature_name(static_cast<int>(dcb->active_feature)));
    }
    char code[3];
    lsm_ui_display_notify(fsmdef_phrase_code(code, 0x2D), 4);
  }
  return FALSE;
}

sm_rcs_t fsmdef_idivert_invoke(fsmdef_dcb_t* dcb) {
  dcb->active_feature = CC_FEATURE_IMM_DIVERT;
  FSMDEF_ENTRY("fsmdef_idivert_invoke");
  cc_feature_data_t data = {};
  data.byte.flag = 0;
  cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, CC_FEATURE_IMM_DIVERT, &data);
  return SM_RC_END;
}

sm_rcs_t fsmdef_select_invoke(fsmdef_dcb_t* dcb, cc_msg_t* msg) {
  FSMDEF_ENTRY("fsmdef_select_invoke");
  if (dcb->select_pending) return SM_RC_END;
  const cc_feature_data_t* given = fsmdef_feature_data(msg);
  cc_feature_data_t data = {};
  data.select.select = given ? given->select.select : (dcb->selected ? 0 : 1);
  fsmdef_clear_pending_join(dcb);
  dcb->select_pending = 1;
  cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, CC_FEATURE_SELECT, &data);
  return SM_RC_END;
}

sm_rcs_t fsmdef_mcid_or_forward(fsm_event_t* event) {
  fsmdef_dcb_t* dcb = event->fcb->dcb;
  const uint32_t feature = event->msg->feature.feature_id;
  if (feature == CC_FEATURE_MCID && fsmutil_sis_major_version() <= 2) {
    FSMDEF_DEBUG(dcb->call_id, dcb->line, "fsmdef_mcid", "protocol major version too small: MCID disabled");
    return fsmdef_feature_unavailable(event);
  }
  fsmdef_forward_to_sip(dcb, feature);
  fsmdef_clear_pending_join(dcb);
  return SM_RC_END;
}

// ---- CONNECTING and JOINING ----

sm_rcs_t fsmdef_ev_connected_ack(fsm_event_t* event) {
  FSMDEF_ENTRY("fsmdef_ev_connected_ack");
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmdef_dcb_t* dcb = fcb->dcb;
  if (dcb->delayed_offer) {
    int cause = gsmsdp_negotiate_answer_sdp(fcb, &event->msg->connected_ack.msg_body);
    if (cause != CC_CAUSE_OK) return fsmdef_release(fcb, static_cast<uint32_t>(cause), dcb->send_release);
  }
  dcb->update_placed_call = 0;
  fsmdef_report(dcb, CC_STATE_CONNECTED);
  if (dcb->media_start_failed) {
    const uint16_t call_id = dcb->call_id;
    const uint16_t line = dcb->line;
    sm_rcs_t result = fsmdef_release(fcb, CC_CAUSE_NO_MEDIA, dcb->send_release);
    cc_call_state(call_id, line, CC_STATE_UNKNOWN, nullptr);
    return result == SM_RC_CLEANUP ? result : SM_RC_END;
  }
  return fsmdef_transition_to_connected(fcb);
}

sm_rcs_t fsmdef_ev_joining_connected_ack(fsm_event_t* event) {
  FSMDEF_ENTRY("fsmdef_ev_joining_connected_ack");
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmdef_dcb_t* dcb = fcb->dcb;
  if (dcb->delayed_offer) {
    int cause = gsmsdp_negotiate_answer_sdp(fcb, &event->msg->connected_ack.msg_body);
    if (cause != CC_CAUSE_OK) {
      end_call_to_self(dcb, static_cast<uint32_t>(cause));
      return SM_RC_END;
    }
  }
  if (fsmcnf_ccb_t* ccb = fsmcnf_get_ccb_by_call_id(dcb->call_id)) {
    if (insecure_join(dcb, fsmcnf_get_other_call_id(ccb, dcb->call_id))) {
      end_call_to_self(dcb, CC_CAUSE_SECURITY_FAILURE);
      return SM_RC_END;
    }
  }
  if (fsmrelay_get_rcb_by_target_call_id(dcb->join_call_id) && insecure_join(dcb, dcb->join_call_id)) {
    end_call_to_self(dcb, CC_CAUSE_SECURITY_FAILURE);
    return SM_RC_END;
  }
  fsmdef_report(dcb, CC_STATE_CONNECTED);
  if (dcb->media_start_failed) {
    end_call_to_self(dcb, CC_CAUSE_NO_MEDIA);
    return SM_RC_END;
  }
  if (fsmcnf_ccb_t* ccb = fsmcnf_get_ccb_by_call_id(dcb->call_id)) {
    ccb->active = 1;
    ccb->bridged = 1;
  }
  return fsmdef_transition_to_connected(fcb);
}

sm_rcs_t fsmdef_ev_joining_offhook(fsm_event_t* event) {
  fsmdef_dcb_t* dcb = event->fcb->dcb;
  cc_msg_body_info_t body;
  cc_initialize_msg_body_parts_info(&body);
  int cause = gsmsdp_encode_sdp_and_update_version(dcb, &body);
  if (cause != CC_CAUSE_OK) {
    if (FSMDebugSM) buginf("TOVAK-FSM: Unable to build SDP. \n");
    cc_free_msg_body_parts(&body);
    end_call_to_self(dcb, static_cast<uint32_t>(cause));
    return SM_RC_END;
  }
  cc_int_connected(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, &dcb->caller_id, nullptr, &body);
  dcb->msgs_sent |= FSMDEF_MSG_CONNECTED;
  return SM_RC_END;
}

sm_rcs_t fsmdef_ev_connected_line(fsm_event_t* event) {
  fsmdef_report(event->fcb->dcb, CC_STATE_CONNECTED);
  return fsmdef_transition_to_connected(event->fcb);
}

sm_rcs_t fsmdef_ev_connecting_feature(fsm_event_t* event) {
  auto [msg, feature, src, fcb, dcb, data] = fsmdef_read_feature(event);
  if (src == CC_SRC_SIP) {
    switch (feature) {
      case CC_FEATURE_CALL_PRESERVATION: return fsmdef_release(fcb, CC_CAUSE_NORMAL, dcb->send_release);
      case CC_FEATURE_NOTIFY: return fsmdef_ev_notify_feature(dcb, msg);
      case CC_FEATURE_CALLINFO:
        fsmdef_update_callinfo(dcb, msg);
        return SM_RC_END;
      default: return fsmdef_ignore_feature(event);
    }
  }
  if (src != CC_SRC_GSM && src != CC_SRC_UI) return fsmdef_ignore_source(event);
  switch (feature) {
    case CC_FEATURE_END_CALL:
      return fsmdef_release(fcb, fsmdef_endcall_cause(msg), dcb->send_release);
    case CC_FEATURE_PRIVACY:
    case CC_FEATURE_GENERIC:
      if (src != CC_SRC_UI) return fsmdef_ignore_feature(event);
      fsmdef_forward_to_sip(dcb, feature);
      return SM_RC_END;
    case CC_FEATURE_UPD_SESSION_MEDIA_CAP:
      if (src != CC_SRC_UI) return fsmdef_ignore_feature(event);
      if (data) dcb->video_pref = data->media_cap.video_pref;
      return SM_RC_END;
    default:
      return fsmdef_ignore_feature(event);
  }
}

// ---- CONNECTED ----

sm_rcs_t fsmdef_ev_connected_feature(fsm_event_t* event) {
  static const char fname[] = "fsmdef_ev_connected_feature";
  auto [msg, feature, src, fcb, dcb, data] = fsmdef_read_feature(event);
  if (src == CC_SRC_SIP) {
    switch (feature) {
      case CC_FEATURE_NEW_MEDIA: {
        const uint16_t call_id = dcb->call_id;
        sm_rcs_t result = fsmdef_remote_media(fcb, msg);
        const fsmicom_icb_t* icb = fsmicom_get_icb_by_call_id(call_id);
        fsmdef_media_t* audio = fcb->dcb ? gsmsdp_find_audio_media(fcb->dcb) : nullptr;
        if (icb && icb->mode == FSMICOM_MODE_TALKBACK && audio && audio->direction == CC_SDP_DIRECTION_SENDRECV) {
          fsmdef_update_ui(fcb->dcb, CC_UPDATE_TALKBACK_TWO_WAY);
        }
        return result;
      }
      case CC_FEATURE_UPDATE:
        if (!dcb->spoof_ringout_requested && dcb->spoof_ringout_applied) {
          fsmdef_clear_spoof_ringout(dcb, fname);
          fsmdef_report(dcb, CC_STATE_CONNECTED);
        }
        if (dcb->policy == 2) fsmdef_report(dcb, CC_STATE_CONNECTED);
        return SM_RC_END;
      case CC_FEATURE_CALLINFO:
        fsmdef_update_callinfo(dcb, msg);
        return SM_RC_END;
      case CC_FEATURE_NOTIFY:
        return fsmdef_ev_notify_feature(dcb, msg);
      case CC_FEATURE_CALL_PRESERVATION:
        fsmdef_update_ui(dcb, CC_UPDATE_CALL_PRESERVATION);
        fsm_change_state(fcb, __LINE__, FSMDEF_S_PRESERVED);
        return SM_RC_END;
      case CC_FEATURE_FAST_PIC_UPD:
        if (dcb->media_cap_tbl && dcb->media_cap_tbl->cap[CC_VIDEO_1].vurl) {
          vurlMiscVideoCommand(static_cast<int>(dcb->callref), 1, static_cast<int>(dcb->callref), 1, 0);
        } else {
          vcmMediaControl(lsm_get_ms_ui_call_handle(dcb->line, dcb->call_id, 0),
                          VCM_MEDIA_CONTROL_PICTURE_FAST_UPDATE);
        }
        return SM_RC_END;
      default:
        return fsmdef_ignore_feature(event);
    }
  }
  if (src != CC_SRC_GSM && src != CC_SRC_UI) return fsmdef_ignore_source(event);
  switch (feature) {
    case CC_FEATURE_HOLD: {
      if (sip_regmgr_get_cc_mode() == CC_MODE_BOCQ) ui_update_call_security(dcb->line, lsm_get_ui_id(dcb->call_id), 1);
      if (msg->h.line == 255) return fsm_hold_local_only(fcb);
      cc_feature_data_t fallback = fsmdef_default_hold_data();
      fsmdef_clear_pending_join(dcb);
      return fsm_hold_local(data ? data : &fallback, fcb, TRUE);
    }
    case CC_FEATURE_END_CALL:
      fsmdef_clear_pending_join(dcb);
      return fsmdef_release_call(fcb, msg);
    case CC_FEATURE_CALL_PARK:
      if (!fsmdef_check_active_feature(dcb, feature)) return fsmdef_ignore_feature(event);
      callpark_invoke(dcb);
      return SM_RC_END;
    case CC_FEATURE_JOIN: {
      fsm_fcb_rec_t* joining = data ? fsm_get_fcb_by_call_id_and_type(data->newcall.join_target_call_id, FSM_TYPE_DEF) : nullptr;
      if (joining) {
        cc_int_offhook(CC_SRC_GSM, CC_SRC_GSM, 0, 0, joining->call_id, msg->h.line, nullptr, 0, -1);
        fsm_change_state(joining, __LINE__, FSMDEF_S_JOINING);
      }
      return SM_RC_END;
    }
    case CC_FEATURE_CALLBACK:
    case CC_FEATURE_DIR_XFER:
    case CC_FEATURE_SETWATCH:
    case CC_FEATURE_INTERCEPT:
    case CC_FEATURE_TANSTOVMAIL:
    case CC_FEATURE_SAC:
    case CC_FEATURE_UNUSED_101:
      fsmdef_clear_pending_join(dcb);
      return fsmdef_feature_unavailable(event);
    case CC_FEATURE_MCID:
    case CC_FEATURE_PRIVACY:
    case CC_FEATURE_RMLIST:
    case CC_FEATURE_CONFLIST:
    case CC_FEATURE_WAMB:
    case CC_FEATURE_MOBILITY:
    case CC_FEATURE_GENERIC:
      return fsmdef_mcid_or_forward(event);
    case CC_FEATURE_RM_CONF_PARTICIPANT:
      cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, feature, data);
      fsmdef_clear_pending_join(dcb);
      return SM_RC_END;
    case CC_FEATURE_SELECT:
      return fsmdef_select_invoke(dcb, msg);
    case CC_FEATURE_IMM_DIVERT:
      if (!fsmdef_check_active_feature(dcb, feature)) return fsmdef_ignore_feature(event);
      return fsmdef_idivert_invoke(dcb);
    case CC_FEATURE_RECORD:
    case CC_FEATURE_STOP_RECORD:
      if (!fsmdef_check_active_feature(dcb, feature)) return fsmdef_ignore_feature(event);
      dcb->active_feature = feature;
      fsmdef_forward_to_sip(dcb, feature);
      return SM_RC_END;
    case CC_FEATURE_UPD_SESSION_MEDIA_CAP:
      if (data) dcb->video_pref = data->media_cap.video_pref;
      if (dcb->media_cap_tbl) --dcb->media_cap_tbl->id;
      fsmdef_update_media_cap_for_call(dcb, data);
      return fsmdef_transition_to_connected(fcb);
    case CC_FEATURE_UPD_MEDIA_CAP:
      fsmdef_update_media_cap_for_call(dcb, data);
      return fsmdef_transition_to_connected(fcb);
    case CC_FEATURE_B2BJOIN:
      return fsmdef_b2bjoin_invoke(dcb, data);
    case CC_FEATURE_TALKBACK: {
      if (fsmdef_wait_to_start_new_call(FALSE, src, dcb->call_id, dcb->line, feature, data)) return SM_RC_END;
      gsmsdp_update_local_sdp_media_capability(dcb, TRUE, FALSE);
      sm_rcs_t result = resume_with_offer(fcb, CC_CALLINFO_TALKBACK);
      s_session_video_dir.store(CC_SDP_DIRECTION_NO_PREFERENCE);
      return result;
    }
    case CC_FEATURE_REQPENDTMREXP:
      return fsmdef_ignore_feature(event);
    case CC_FEATURE_PARKED: {
      cc_state_data_t state = {};
      state.caller_id = dcb->caller_id;
      state.park_number = data ? data->parked.park_number : nullptr;
      cc_call_state(dcb->call_id, dcb->line, CC_STATE_CALL_PARKED, &state);
      dcb->parked = 1;
      fsm_change_state(fcb, __LINE__, FSMDEF_S_PARKED);
      dcb->active_feature = CC_FEATURE_NONE;
      return SM_RC_END;
    }
    case CC_FEATURE_TOGGLE_TO_SILENT_MONITORING:
      return toggle_monitoring(fcb, CC_SDP_DIRECTION_RECVONLY, CC_CALLINFO_SILENT);
    case CC_FEATURE_TOGGLE_TO_WHISPER_COACHING:
      return toggle_monitoring(fcb, CC_SDP_DIRECTION_SENDRECV, CC_CALLINFO_COACHING);
    default:
      fsmdef_clear_pending_join(dcb);
      return fsmdef_ignore_feature(event);
  }
}

// ---- CONNECTED MEDIA PEND ----

sm_rcs_t fsmdef_ev_connected_media_pend_feature(fsm_event_t* event) {
  cc_msg_t* msg = event->msg;
  const int src = static_cast<int>(msg->h.src_id);
  if (src != CC_SRC_GSM && src != CC_SRC_UI) return fsmdef_ev_connected_feature(event);
  const uint32_t feature = msg->feature.feature_id;
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmdef_dcb_t* dcb = fcb->dcb;
  cc_feature_data_t* data = fsmdef_feature_data(msg);
  switch (feature) {
    case CC_FEATURE_HOLD: {
      fsm_sm_ftr(static_cast<int>(feature), src);
      cc_feature_data_t fallback = fsmdef_default_hold_data();
      fsmdef_clear_pending_join(dcb);
      if (msg->h.line == 255) return fsm_hold_local_only(fcb);
      fsm_connected_media_pend_local_hold(fcb, data ? data : &fallback);
      return SM_RC_END;
    }
    case CC_FEATURE_UPD_SESSION_MEDIA_CAP:
      fsm_sm_ftr(static_cast<int>(feature), src);
      if (data) dcb->video_pref = data->media_cap.video_pref;
      return fsmdef_ignore_feature(event);
    case CC_FEATURE_UPD_MEDIA_CAP:
      fsm_sm_ftr(static_cast<int>(feature), src);
      return fsmdef_ignore_feature(event);
    case CC_FEATURE_TALKBACK:
      fsm_sm_ftr(static_cast<int>(feature), src);
      {
        char code[3];
        lsm_ui_display_notify(fsmdef_phrase_code(code, 0x2D), 4);
      }
      return fsmdef_ignore_feature(event);
    case CC_FEATURE_REQPENDTMREXP: {
      fsm_sm_ftr(static_cast<int>(feature), src);
      if (dcb->feature_flags & FSMDEF_F_HOLD_REQ_PENDING) {
        dcb->feature_flags &= ~FSMDEF_F_HOLD_REQ_PENDING;
        cc_feature_data_t hold = fsmdef_default_hold_data();
        hold.hold.call_info.flags = dcb->hold_resume_reason;
        return fsm_hold_local(&hold, fcb, TRUE);
      }
      gsmsdp_update_local_sdp_media_capability(dcb, FALSE, FALSE);
      cc_feature_data_t offer = {};
      int cause = fsmdef_build_offer_data(dcb, &offer, CC_CALLINFO_NONE);
      if (cause != CC_CAUSE_OK) {
        cc_free_msg_body_parts(&offer.resume.msg_body);
        return sdp_build_failure(fcb, cause);
      }
      cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, CC_FEATURE_NEW_MEDIA, &offer);
      return SM_RC_END;
    }
    default:
      return fsmdef_ev_connected_feature(event);
  }
}

sm_rcs_t fsmdef_ev_connected_media_pend_feature_ack(fsm_event_t* event) {
  static const char fname[] = "fsmdef_ev_connected_media_pend_feature_ack";
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmdef_dcb_t* dcb = fcb->dcb;
  fsm_sm_ftr(static_cast<int>(msg->feature_ack.feature_id), static_cast<int>(msg->h.src_id));
  if (msg->feature_ack.feature_id != CC_FEATURE_NEW_MEDIA || msg->h.src_id != CC_SRC_SIP) {
    return fsmdef_ev_default_feature_ack(event);
  }
  const uint32_t cause = msg->feature_ack.cause;
  if (cause == CC_CAUSE_OK || cause == CC_CAUSE_NORMAL) {
    int negotiated = gsmsdp_negotiate_answer_sdp(fcb, msg->feature_ack.data_valid ? &msg->feature_ack.data.resume.msg_body : nullptr);
    if (negotiated != CC_CAUSE_OK) return fsmdef_release(fcb, static_cast<uint32_t>(negotiated), dcb->send_release);
    if (dcb->feature_flags & FSMDEF_F_HOLD_REQ_PENDING) {
      if (g_dock_undock_event.load() != 0) ui_update_media_interface_change(dcb->line, dcb->call_id, kMediaUpdateSuccessful);
      dcb->feature_flags &= ~FSMDEF_F_HOLD_REQ_PENDING;
      cc_feature_data_t hold = fsmdef_default_hold_data();
      hold.hold.call_info.flags = dcb->hold_resume_reason;
      return fsm_hold_local(&hold, fcb, TRUE);
    }
    media_or_connected(dcb, fname);
    const uint16_t call_id = dcb->call_id;
    const uint16_t line = dcb->line;
    sm_rcs_t result = fsmdef_transition_to_connected(fcb);
    if (g_dock_undock_event.load() != 0 && fcb->dcb) {
      if (is_gsmsdp_media_ip_updated_to_latest(fcb->dcb)) {
        ui_update_media_interface_change(line, call_id, kMediaUpdateSuccessful);
      } else {
        notice_msg("We must have received another MEDIA_INTERFACE_UPDATE  events  while current MEDIA_INTERFACE_UPDATE event is in procoess. Sending re-invite again");
        escalateDeescalate();
      }
    }
    return result;
  }
  if (cause == CC_CAUSE_REQUEST_PENDING) {
    fsmdef_set_req_pending_timer(dcb);
    if (dcb->feature_flags & FSMDEF_F_HOLD_REQ_PENDING) {
      dcb->feature_flags &= ~FSMDEF_F_HOLD_REQ_PENDING;
      fsm_change_state(fcb, __LINE__, FSMDEF_S_HOLD_PENDING);
    }
    return SM_RC_END;
  }
  err_msg("TOVAK-FSM: DEF %-4d/%d: %-35s: %s %d\n", dcb->call_id, dcb->line, fname, " Media request failed, cause= ", cause);
  fsmdef_ev_default_feature_ack(event);
  return SM_RC_END;
}

// ---- media exchanges ----

sm_rcs_t fsmdef_remote_media(fsm_fcb_rec_t* fcb, cc_msg_t* msg) {
  static const char fname[] = "fsmdef_remote_media";
  FSMDEF_ENTRY(fname);
  fsmdef_dcb_t* dcb = fcb->dcb;
  const uint32_t feature = msg->feature.feature_id;
  cc_feature_data_t ack = {};
  cc_feature_data_t* data = fsmdef_feature_data(msg);
  if (data && data->resume.msg_body.num_parts > 0) {
    if (dcb->delayed_offer) {
      int cause = gsmsdp_negotiate_answer_sdp(fcb, &data->resume.msg_body);
      if (cause != CC_CAUSE_OK) {
        if (FSMDebugSM) buginf("TOVAK-FSM: Unable to build SDP. \n");
        return fsmdef_release(fcb, static_cast<uint32_t>(cause), dcb->send_release);
      }
      const boolean moved = gsmsdp_move_audio_into_correct_port_range(dcb);
      media_or_connected(dcb, fname);
      if (!moved) return SM_RC_END;
      cc_feature_data_t offer = {};
      int built = fsmdef_build_offer_data(dcb, &offer, CC_CALLINFO_NONE);
      if (built != CC_CAUSE_OK) {
        cc_free_msg_body_parts(&offer.resume.msg_body);
        return sdp_build_failure(fcb, built);
      }
      fsmdef_get_rtp_stat(dcb, &offer.resume.rtp_stats);
      fsm_change_state(fcb, __LINE__, FSMDEF_S_CONNECTED_MEDIA_PEND);
      cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, CC_FEATURE_NEW_MEDIA, &offer);
      return SM_RC_END;
    }
    fsmdef_media_t* audio = gsmsdp_find_audio_media(dcb);
    if (audio && audio->direction != CC_SDP_DIRECTION_INACTIVE) fsmdef_get_rtp_stat(dcb, &ack.resume.rtp_stats);
    int cause = gsmsdp_negotiate_offer_sdp(fcb, &data->resume.msg_body, FALSE);
    if (cause != CC_CAUSE_OK) {
      cc_int_feature_ack(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, feature, nullptr, static_cast<uint32_t>(cause));
      return SM_RC_END;
    }
    reapply_local_hold(dcb);
    gsmsdp_move_audio_into_correct_port_range(dcb);
    media_or_connected(dcb, fname);
  } else {
    // The far end asks for an offer.
    gsmsdp_negotiate_offer_sdp(fcb, nullptr, FALSE);
    reapply_local_hold(dcb);
    fsmdef_action(dcb, CC_ACTION_STOP_MEDIA);
    fsmdef_action(dcb, CC_ACTION_START_RCV);
  }
  cc_initialize_msg_body_parts_info(&ack.resume.msg_body);
  int cause = gsmsdp_encode_sdp_and_update_version(dcb, &ack.resume.msg_body);
  if (cause != CC_CAUSE_OK) {
    cc_free_msg_body_parts(&ack.resume.msg_body);
    return sdp_build_failure(fcb, cause);
  }
  cc_int_feature_ack(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, feature, &ack, CC_CAUSE_NORMAL);
  return SM_RC_END;
}

sm_rcs_t fsmdef_transition_to_connected(fsm_fcb_rec_t* fcb) {
  static const char fname[] = "fsmdef_transition_to_connected";
  fsmdef_dcb_t* dcb = fcb->dcb;
  if (dcb->req_pending_tmr) fsmdef_cancel_timer(dcb->req_pending_tmr, "Request Pending", dcb);
  if (!gsmsdp_update_local_sdp_media_capability(dcb, FALSE, FALSE)) {
    fsm_change_state(fcb, __LINE__, FSMDEF_S_CONNECTED);
    return SM_RC_END;
  }
  dcb->parked = 0;
  cc_feature_data_t offer = {};
  int cause = fsmdef_build_offer_data(dcb, &offer, CC_CALLINFO_NONE);
  if (cause != CC_CAUSE_OK) {
    cc_free_msg_body_parts(&offer.resume.msg_body);
    return sdp_build_failure(fcb, cause);
  }
  fsmdef_get_rtp_stat(dcb, &offer.resume.rtp_stats);
  cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, CC_FEATURE_NEW_MEDIA, &offer);
  int32_t expected = 1;
  if (g_dock_undock_event.load() == 2) {
    notice_msg("TOVAK-%s: %s:  MEDIA_INTERFACE_UPDATE is already in process.  Ignore another update event.\n", "FSM", fname);
  } else if (g_dock_undock_event.compare_exchange_strong(expected, 2)) {
    ui_update_media_interface_change(dcb->line, dcb->call_id, kMediaUpdateBegin);
  }
  fsm_change_state(fcb, __LINE__, FSMDEF_S_CONNECTED_MEDIA_PEND);
  return SM_RC_END;
}

// ---- back-to-back join ----

sm_rcs_t fsmdef_b2bjoin_invoke(fsmdef_dcb_t* dcb, cc_feature_data_t* data) {
  static const char fname[] = "fsmdef_b2bjoin_invoke";
  if (fsmutil_sis_major_version() <= 2) {
    FSMDEF_DEBUG(dcb->call_id, dcb->line, fname, "protocol major version too small: B2BJOIN disabled");
    fsm_display_feature_unavailable();
    fsmdef_report_unknown(dcb);
    return SM_RC_END;
  }
  const bool across_lines = fsmdef_config(CFGID_joinAcrossLines) != 0;
  ui_update_conf_invoked(dcb->line, lsm_get_ui_id(dcb->call_id), TRUE);
  dcb->conf_invoked = 1;
  auto send_join = [&](uint16_t join_target) {
    cc_feature_data_t join = {};
    join.b2bjoin.call_id = dcb->call_id;
    join.b2bjoin.join_target_call_id = join_target;
    cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, CC_FEATURE_B2BJOIN, &join);
  };
  if (data) {
    cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, CC_FEATURE_B2BJOIN, data);
    return SM_RC_END;
  }
  if (!g_b2bjoin_pending && fsmdef_state_of(dcb) == FSMDEF_S_HOLDING) {
    bool found = false;
    bool ringing_out = false;
    if (fsmdef_dcb_t* dcbs = fsmdef_dcb_table()) {
      for (int i = 0; i < FSM_MAX_CALLS; ++i) {
        const fsmdef_dcb_t* other = &dcbs[i];
        if (!other->call_id || other->call_id == dcb->call_id) continue;
        const int state = fsmdef_state_of(other);
        const fsmicom_icb_t* icb = fsmicom_get_icb_by_call_id(other->call_id);
        if ((state == FSMDEF_S_CONNECTED || state == FSMDEF_S_CONNECTED_MEDIA_PEND || state == FSMDEF_S_RESUME_PENDING) &&
            !(icb && icb->mode == FSMICOM_MODE_WHISPER)) {
          found = true;
        }
        if (state == FSMDEF_S_OUTGOING_ALERTING) ringing_out = true;
      }
    }
    if (found || ringing_out) {
      send_join(dcb->call_id);
      return SM_RC_END;
    }
  }
  auto select_path = [&]() {
    dcb->active_feature = CC_FEATURE_B2BJOIN;
    FSMDEF_ENTRY("fsmdef_select_invoke");
    if (!dcb->select_pending) {
      fsmdef_clear_pending_join(dcb);
      dcb->select_pending = 1;
      cc_feature_data_t select = {};
      select.select.select = 1;
      cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, CC_FEATURE_SELECT, &select);
    }
    fsm_display_use_line_or_join_to_complete();
    return SM_RC_END;
  };
  if (g_numofselected_calls == 0) return select_path();
  if (!g_b2bjoin_pending) {
    if (!across_lines && fsmdef_are_there_selected_calls_onotherline(dcb->line)) return select_path();
    if (g_numofselected_calls == 1 && dcb->selected) {
      g_b2bjoin_pending = 1;
      g_b2bjoin_callid = dcb->call_id;
      fsm_display_use_line_or_join_to_complete();
      return SM_RC_END;
    }
    send_join(dcb->call_id);
    g_b2bjoin_pending = 0;
    g_b2bjoin_callid = 0;
    return SM_RC_END;
  }
  if (!across_lines && !fsmdef_are_join_calls_on_same_line(dcb->line)) {
    fsm_display_use_line_or_join_to_complete();
    g_b2bjoin_pending = 0;
    g_b2bjoin_callid = 0;
    return SM_RC_END;
  }
  if (g_b2bjoin_callid == dcb->call_id) {
    g_b2bjoin_pending = 0;
    g_b2bjoin_callid = 0;
    cc_int_feature(CC_SRC_UI, CC_SRC_GSM, dcb->call_id, dcb->line, CC_FEATURE_SELECT, nullptr);
    return SM_RC_END;
  }
  send_join(g_b2bjoin_callid ? g_b2bjoin_callid : dcb->call_id);
  g_b2bjoin_pending = 0;
  g_b2bjoin_callid = 0;
  return SM_RC_END;
}

// ---- media-capability changes ----

void fsmdef_update_media_cap_feature_event(cc_msg_t* msg) {
  static const char fname[] = "fsmdef_update_media_cap_feature_event";
  cc_feature_data_t data = {};
  if (msg && msg->feature.data_valid) data = msg->feature.data;
  if (FSMDebugSM) buginf("TOVAK-FSM: DEF %-4d/%d: %-35s: receive caps update_reason is %d\n", 0, 0, fname, data.media_cap.update_reason);
  fsmdef_dcb_t* dcbs = fsmdef_dcb_table();
  if (!dcbs) return;
  for (int i = 0; i < FSM_MAX_CALLS; ++i) {
    const fsmdef_dcb_t* dcb = &dcbs[i];
    if (!dcb->call_id || !dcb->fcb) continue;
    const int state = dcb->fcb->state;
    if (state != FSMDEF_S_CONNECTED && state != FSMDEF_S_RESUME_PENDING) continue;
    const fsmicom_icb_t* icb = fsmicom_get_icb_by_call_id(dcb->call_id);
    if (icb && icb->mode != FSMICOM_MODE_OUTGOING && icb->mode != FSMICOM_MODE_TALKBACK) continue;
    cc_feature_data_t copy = data;
    cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, dcb->call_id, dcb->line, CC_FEATURE_UPD_MEDIA_CAP, &copy);
  }
}

void fsmdef_update_media_cap_for_call(fsmdef_dcb_t* dcb, const cc_feature_data_t* data) {
  if (!dcb || !data) return;
  const cc_feature_data_media_cap_t& cap = data->media_cap;
  if (FSMDebugSM) buginf("TOVAK-FSM: DEF %-4d/%d: %-35s: cap_index:%d reason:%d\n", dcb->call_id, dcb->line, "fsmdef_update_media_cap_for_call", cap.cap_index, cap.update_reason);
  cc_media_cap_table_t* table = dcb->media_cap_tbl;
  if (!table) return;
  if (cap.update_reason == 2) {
    for (cc_media_cap_t& entry : table->cap) {
      if (entry.update_reason == 0 || entry.update_reason == -1) entry.update_reason = 2;
    }
  } else if (cap.update_reason == 1 && cap.cap_index < CC_MAX_MEDIA_CAP) {
    uint32_t bandwidth =
        cap.bandwidth ? cap.bandwidth
                      : static_cast<uint32_t>(
                            vcmGetModifiedBandwidthForCall(static_cast<vcm_media_cap_name_t>(cap.cap_index)));
    table->cap[cap.cap_index].update_reason = 1;
    table->cap[cap.cap_index].bandwidth = bandwidth;
  }
}
