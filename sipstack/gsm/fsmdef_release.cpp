// The end of a call in the default call machine: the release procedure, END_CALL and its
// transfer and conference variants, RELEASING, PRESERVED and PARKED, RELEASE while held, the
// freeing of a call's record, and the RTP statistics of a call's last messages.

#include <cstring>

#include "sipstack/common/plat_api.h"
#include "sipstack/gsm/vcm.h"
#include "sipstack/common/strlib.h"
#include "sipstack/gsm/fsmdef_private.h"
#include "sipstack/gsm/fsmutil.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsmsdp.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/config_ids.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

// The hook notice: the SIP side hears that the call is on hook.
void notify_hook_onhook(const fsmdef_dcb_t* dcb) {
  FSMDEF_ENTRY("fsmdef_notify_hook_event");
  cc_int_onhook(CC_SRC_GSM, CC_SRC_SIP, 0, 0, dcb->call_id, dcb->line, FALSE, 0);
}

// Statistics when the call's audio has a direction.
void collect_stats(fsmdef_dcb_t* dcb, cc_rtp_stats_t* stats) {
  fsmdef_media_t* audio = gsmsdp_find_audio_media(dcb);
  if (audio && audio->direction != CC_SDP_DIRECTION_INACTIVE) fsmdef_get_rtp_stat(dcb, stats);
}

// The call is gone: IDLE, its record freed, its FCB released; the chain goes too.
sm_rcs_t free_call(fsm_fcb_rec_t* fcb) {
  fsm_change_state(fcb, __LINE__, FSMDEF_S_IDLE);
  fsmdef_free_dcb(fcb->dcb);
  fsm_release(fcb, __LINE__);
  return SM_RC_CLEANUP;
}

void report_onhook(fsmdef_dcb_t* dcb, uint8_t local, uint32_t cause) { fsmdef_report(dcb, CC_STATE_ONHOOK, local, cause); }

sm_rcs_t end_parked_call(fsm_fcb_rec_t* fcb) {
  FSMDEF_ENTRY("fsmdef_end_parked_call");
  report_onhook(fcb->dcb, 0, CC_CAUSE_NORMAL);
  return free_call(fcb);
}

}  // namespace

// ---- the release procedure ----

sm_rcs_t fsmdef_release(fsm_fcb_rec_t* fcb, uint32_t cause, boolean send_release) {
  static const char fname[] = "fsmdef_release";
  fsmdef_dcb_t* dcb = fcb->dcb;
  if (!dcb) return SM_RC_CLEANUP;
  if (g_DEFDebug) buginf("TOVAK-%s: %d/%d, %s: Entered. cause= %s\n", "FSM", dcb->line, dcb->call_id, fname, cc_cause_name(static_cast<int>(cause)));
  if (g_dock_undock_event.load() != 0) ui_update_media_interface_change(dcb->line, dcb->call_id, 27);
  cc_rtp_stats_t stats = {};
  fsmdef_cancel_timer(dcb->auto_answer_tmr, "Auto Answer", dcb);
  fsmdef_notify_shared_line_call_release(dcb, cause);
  notify_hook_onhook(dcb);
  collect_stats(dcb, &stats);
  if (cause == CC_SIP_CAUSE_ANSWERED_ELSEWHERE || dcb->active_feature == CC_FEATURE_GRP_CALL_PICKUP) {
    ui_log_disposition(dcb->call_id, FSMDEF_LOGDISP_ANSWERED_ELSEWHERE);
  }
  if (cause == CC_CAUSE_RESP_TIMEOUT) {
    char text[128];
    if (platGetPhraseText(1160, text, 127) == 0) lsm_ui_display_status(text, dcb->line, dcb->call_id);
  }
  const bool report = !(dcb->line == 0 && cause == CC_CAUSE_BUSY);
  if (send_release) {
    cc_int_release(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, cause, nullptr, &stats);
    fsm_change_state(fcb, __LINE__, FSMDEF_S_RELEASING);
    if (report) report_onhook(dcb, 0, CC_CAUSE_NORMAL);
    return SM_RC_END;
  }
  if (report) report_onhook(dcb, 0, CC_CAUSE_NORMAL);
  if ((dcb->msgs_sent & FSMDEF_MSG_PROCEEDING) || (dcb->msgs_rcvd & FSMDEF_MSG_RELEASE)) {
    cc_int_release_complete(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, cause, &stats);
  }
  return free_call(fcb);
}

sm_rcs_t fsmdef_release_call(fsm_fcb_rec_t* fcb, cc_msg_t* msg) {
  fsmdef_dcb_t* dcb = fcb->dcb;
  const uint32_t cause = fsmdef_endcall_cause(msg);
  switch (cause) {
    case CC_CAUSE_XFER_LOCAL: {
      // Transferred by this side: the far end hears the target in the RELEASE.
      const cc_feature_data_t* data = fsmdef_feature_data(msg);
      const char* target = data ? data->xfer.dialstring : nullptr;
      cc_int_release(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, cause, target, nullptr);
      fsm_change_state(fcb, __LINE__, FSMDEF_S_RELEASING);
      report_onhook(dcb, 1, CC_CAUSE_NORMAL);
      return SM_RC_END;
    }
    case CC_CAUSE_XFER_REMOTE:
      dcb->send_release = 0;
      return fsmdef_release(fcb, cause, FALSE);
    case CC_CAUSE_XFER_CNF:
    case CC_CAUSE_REPLACE:
      // Handed over: the call stays until the far end releases it.
      report_onhook(dcb, 1, CC_CAUSE_NORMAL);
      fsm_change_state(fcb, __LINE__, FSMDEF_S_HOLDING);
      return SM_RC_END;
    default:
      return fsmdef_release(fcb, cause, dcb->send_release);
  }
}

// ---- RELEASING ----

sm_rcs_t fsmdef_ev_releasing_release(fsm_event_t* event) {
  fsmdef_dcb_t* dcb = event->fcb->dcb;
  if (dcb->wait_for_onhook) {
    if (FSMDebugSM) buginf("TOVAK-FSM: default - ignoring.\n");
    return SM_RC_END;
  }
  cc_int_release_complete(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, event->msg->release.cause, nullptr);
  return free_call(event->fcb);
}

sm_rcs_t fsmdef_ev_releasing_feature(fsm_event_t* event) {
  cc_msg_t* msg = event->msg;
  fsm_sm_ftr(static_cast<int>(msg->feature.feature_id), static_cast<int>(msg->h.src_id));
  if (msg->feature.feature_id == CC_FEATURE_END_CALL) {
    return fsmdef_release(event->fcb, fsmdef_endcall_cause(msg), FALSE);
  }
  return fsmdef_ignore_feature(event);
}

sm_rcs_t fsmdef_ev_releasing_onhook(fsm_event_t* event) { return fsmdef_release(event->fcb, CC_CAUSE_NORMAL, FALSE); }

// ---- RELEASE while held ----

sm_rcs_t fsmdef_ev_holding_release(fsm_event_t* event) {
  fsmdef_dcb_t* dcb = event->fcb->dcb;
  const uint32_t cause = event->msg->release.cause;
  if (cause != CC_CAUSE_XFER_LOCAL) dcb->send_release = 0;
  dcb->msgs_rcvd |= FSMDEF_MSG_RELEASE;
  return fsmdef_release(event->fcb, cause, dcb->send_release);
}

// ---- PRESERVED ----

sm_rcs_t fsmdef_ev_preserved_feature(fsm_event_t* event) {
  cc_msg_t* msg = event->msg;
  const uint32_t feature = msg->feature.feature_id;
  const int src = static_cast<int>(msg->h.src_id);
  fsm_sm_ftr(static_cast<int>(feature), src);
  fsm_fcb_rec_t* fcb = event->fcb;
  if (src == CC_SRC_SIP) {
    switch (feature) {
      case CC_FEATURE_CALLINFO:
        fsmdef_update_callinfo(fcb->dcb, msg);
        return SM_RC_END;
      case CC_FEATURE_NEW_MEDIA: return fsmdef_remote_media(fcb, msg);
      case CC_FEATURE_HOLD:
      case CC_FEATURE_RESUME: return fsmdef_release_call(fcb, msg);
      default: return fsmdef_ignore_feature(event);
    }
  }
  if (src != CC_SRC_GSM && src != CC_SRC_UI) return fsmdef_ignore_source(event);
  if (feature == CC_FEATURE_END_CALL) return fsmdef_release_call(fcb, msg);
  return fsmdef_ignore_source(event);
}

// ---- PARKED ----

sm_rcs_t fsmdef_ev_parked_release(fsm_event_t* event) {
  static const char fname[] = "fsmdef_ev_parked_release";
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmdef_dcb_t* dcb = fcb->dcb;
  const uint32_t cause = event->msg->release.cause;
  if (g_DEFDebug) buginf("TOVAK-%s: %d/%d, %s: Entered, cause= %s\n", "FSM", dcb->line, dcb->call_id, fname, cc_cause_name(static_cast<int>(cause)));
  cc_rtp_stats_t stats = {};
  fsmdef_notify_shared_line_call_release(dcb, cause);
  notify_hook_onhook(dcb);
  collect_stats(dcb, &stats);
  cc_state_data_t data = {};
  data.caller_id = dcb->caller_id;
  cc_call_state(dcb->call_id, dcb->line, CC_STATE_ONHOOK_PARKED, &data);
  if (dcb->caller_id.call_instance_id) fsmutil_free_ci_id(dcb->caller_id.call_instance_id, dcb->line);
  dcb->caller_id.call_instance_id = 0;
  gsmsdp_clean_media_list(dcb);
  gsmsdp_free(dcb);
  gsmsdp_init_media_list(dcb);
  dcb->remote_sdp_present = 0;
  dcb->delayed_offer = 0;
  dcb->sdp = nullptr;
  dcb->src_sdp_version = 0;
  cc_int_release_complete(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, cause, &stats);
  return SM_RC_END;
}

sm_rcs_t fsmdef_ev_parked_feature(fsm_event_t* event) {
  auto [msg, feature, src, fcb, dcb, data] = fsmdef_read_feature(event);
  if (src == CC_SRC_SIP) {
    if (feature != CC_FEATURE_CALLINFO) return fsmdef_ignore_feature(event);
    fsmdef_update_callinfo(dcb, msg);
    return SM_RC_END;
  }
  if (src != CC_SRC_GSM && src != CC_SRC_UI) return fsmdef_ignore_source(event);
  switch (feature) {
    case CC_FEATURE_END_CALL:
      return end_parked_call(fcb);
    case CC_FEATURE_UPD_SESSION_MEDIA_CAP:
      if (data) dcb->video_pref = data->media_cap.video_pref;
      return SM_RC_END;
    case CC_FEATURE_PARK_RETRIEVED:
      report_onhook(dcb, 0, CC_CAUSE_RETRIEVED);
      return SM_RC_CLEANUP;
    case CC_FEATURE_PARK_ABANDONED:
      report_onhook(dcb, 0, CC_CAUSE_ABANDONED);
      return SM_RC_CLEANUP;
    case CC_FEATURE_PARK_FORWARDED:
      report_onhook(dcb, 0, CC_CAUSE_FORWARDED);
      return SM_RC_CLEANUP;
    case CC_FEATURE_PARK_REMINDER: {
      fsmdef_cancel_timer(dcb->reversion_tmr, "Reversion", dcb);
      // The reminder takes the bounds of hold reversion: an interval out of range would
      // overflow the timer's duration.
      int32_t interval = data ? data->hold_reversion.interval : -1;
      if (interval < 0) {
        dcb->reversion_interval = -1;
        return SM_RC_END;
      }
      if (interval > 0 && interval < 10) interval = 10;
      if (interval > 1200) interval = 1200;
      dcb->reversion_interval = interval;
      fsmdef_reversion_timeout(dcb->call_id);
      return SM_RC_END;
    }
    default:
      return fsmdef_ignore_feature(event);
  }
}

sm_rcs_t fsmdef_ev_parked_onhook(fsm_event_t* event) {
  if (!event->msg->onhook.softkey) return SM_RC_END;
  return end_parked_call(event->fcb);
}

// ---- freeing ----

void fsmdef_free_dcb(fsmdef_dcb_t* dcb) {
  if (!dcb) return;
  cc_free_caller_id(&dcb->caller_id);
  for (zprTimer_t* timer : {&dcb->err_onhook_tmr, &dcb->req_pending_tmr}) {
    if (*timer) {
      zprCancelTimer(*timer);
      zprDestroyTimer(*timer);
      *timer = nullptr;
    }
  }
  fsmdef_cancel_timer(dcb->ringback_delay_tmr, "Ringback Delay", dcb);
  if (dcb->caller_id.call_instance_id) fsmutil_free_ci_id(dcb->caller_id.call_instance_id, dcb->line);
  gsmsdp_clean_media_list(dcb);
  gsmsdp_free(dcb);
  fsmdef_init_dcb(dcb, 0, FSMDEF_CALL_TYPE_NONE, nullptr, 0, nullptr);
  gsmsdp_cache_crypto_keys();
}

void fsmdef_free_cb(uint16_t call_id) {
  if (call_id == 0) return;
  if (fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id)) {
    if (FSMDebugSM) buginf("TOVAK-FSM: DEF %-4d/%d: %-35s: dcb= %p\n", call_id, dcb->line, "fsmdef_get_dcb_by_call_id", static_cast<void*>(dcb));
    // A chain freed while its call still had a record (a parked call's end, a refused call):
    // the record's strings, media and timers go as on every other path.
    fsm_fcb_rec_t* fcb = dcb->fcb;
    fsmdef_free_dcb(dcb);
    if (fcb) fsm_init_fcb(fcb, 0, nullptr, FSM_TYPE_NONE);
    return;
  }
  if (fsm_fcb_rec_t* fcb = fsm_get_fcb_by_call_id_and_type(call_id, FSM_TYPE_DEF)) fsm_init_fcb(fcb, 0, nullptr, FSM_TYPE_NONE);
}

void fsmdef_get_rtp_stat(fsmdef_dcb_t* dcb, cc_rtp_stats_t* stats) {
  if (!dcb || !stats) return;
  fsmdef_media_t* audio = gsmsdp_find_audio_media(dcb);
  if (!audio) {
    err_msg("GSM : %s : dcb media pointer invalid\n", "fsmdef_get_rtp_stat");
    return;
  }
  memset(stats, 0, sizeof(*stats));
  if (fsmdef_config(CFGID_callStats) == 0) return;
  vcmGetRtpStats(static_cast<vcm_media_cap_name_t>(audio->cap_index), dcb->group_id, audio->refid,
                 lsm_get_ms_ui_call_handle(dcb->line, dcb->call_id, 0), stats->rx_stats, stats->tx_stats);
}
