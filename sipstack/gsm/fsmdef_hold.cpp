// Hold, resume and hold reversion of the default call machine: HOLD_PENDING, HOLDING and
// RESUME_PENDING, the local hold with and without signalling, the hold asked for while a media
// request is outstanding, the local resume, reminders for held and parked calls, and the hold
// of the connected call that is in the way of a new one.

#include "sipstack/gsm/cc_media.h"
#include "sipstack/gsm/fim.h"
#include "sipstack/gsm/fsmcnf.h"
#include "sipstack/gsm/fsmdef_private.h"
#include "sipstack/gsm/fsmicom.h"
#include "sipstack/gsm/fsmxfr.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/gsmsdp.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

// Bounds for a positive hold reversion interval. The value is multiplied by 1000 when the timer is
// started, so the longest wait handed to zprStartTimer is 1200 * 1000 = 1200000.
constexpr int32_t kReversionMin = 10;
constexpr int32_t kReversionMax = 1200;

// Answers a request that has nothing to change: the GSM gets a normal acknowledgement, and neither
// the call's state nor its media is touched. Callers return SM_RC_END straight afterwards.
void already(fsmdef_dcb_t* dcb, uint32_t feature, const char* fname, const char* text) {
  cc_int_feature_ack(CC_SRC_GSM, CC_SRC_GSM, dcb->call_id, dcb->line, feature, nullptr, CC_CAUSE_NORMAL);
  FSMDEF_DEBUG(dcb->call_id, dcb->line, fname, text);
}

// Sets or clears just the local hold bit, so other bits in media->hold survive. Inactive streams
// are skipped and keep whatever hold bits they had.
void mark_local_hold(fsmdef_dcb_t* dcb, bool held) {
  for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
    if (!gsmsdp_is_media_active(media)) continue;
    if (held) {
      media->hold |= FSM_MEDIA_LOCAL_HOLD;
    } else {
      media->hold &= ~static_cast<uint32_t>(FSM_MEDIA_LOCAL_HOLD);
    }
  }
}

// The interval goes to -1 together with the timer because fsmdef_reversion_timeout arms the timer
// again for any interval above 0. Cancelling alone would let a late call start the reminders anew.
void stop_reversion(fsmdef_dcb_t* dcb) {
  fsmdef_cancel_timer(dcb->reversion_tmr, "Reversion", dcb);
  dcb->reversion_interval = -1;
}

// A call outside a conference has no control block, and then nothing happens.
void clear_conference_hold_resume(uint16_t call_id) {
  if (fsmcnf_ccb_t* ccb = fsmcnf_get_ccb_by_call_id(call_id)) ccb->hold_resume_pending = 0;
}

// The handle may be null when no timer exists, which counts as not running.
bool timer_running(zprTimer_t timer) { return timer && zprIsTimerRunning(timer); }

// The hold reason a HOLD request carries (CC_HOLD_REASON_NONE without data).
uint32_t hold_reason_of(const cc_feature_data_t* data) { return data ? data->hold.call_info.flags : static_cast<uint32_t>(CC_HOLD_REASON_NONE); }

// A HOLD or RESUME acknowledgement that failed: STATE_UNKNOWN, then release with ERR.
sm_rcs_t failed_ack(fsm_fcb_rec_t* fcb) {
  fsmdef_report_unknown(fcb->dcb);
  return fsmdef_release(fcb, CC_CAUSE_ERROR, fcb->dcb->send_release);
}

// Always returns SM_RC_END so that a handler can end with this call. In any mode other than BOCQ
// the display is left alone.
sm_rcs_t security_on_bocq(fsmdef_dcb_t* dcb, int security) {
  if (sip_regmgr_get_cc_mode() == CC_MODE_BOCQ) ui_update_call_security(dcb->line, lsm_get_ui_id(dcb->call_id), security);
  return SM_RC_END;
}

}  // namespace

// The structure is zeroed first, so the message body starts out empty and can be passed to the
// free and encode routines in fsm_hold_local.
cc_feature_data_t fsmdef_default_hold_data() {
  cc_feature_data_t data = {};
  data.hold.call_info.purpose = CC_CALLINFO_HOLD;
  data.hold.call_info.flags = CC_HOLD_REASON_NONE;
  return data;
}

// ---- the local hold ----

sm_rcs_t fsm_hold_local(cc_feature_data_t* data, fsm_fcb_rec_t* fcb, boolean check) {
  static const char fname[] = "fsm_hold_local";
  fsmdef_dcb_t* dcb = fcb->dcb;
  if (check && fsmdef_count_active_media(dcb, FALSE, TRUE) == 0) {
    already(dcb, CC_FEATURE_HOLD, fname, "already hold");
    return SM_RC_END;
  }
  cc_feature_data_t hold = data ? *data : fsmdef_default_hold_data();
  // The structure copy shares the body's pointers with the caller's data. Resetting the caller's
  // side leaves one owner, otherwise the free below would leave the message with dangling
  // pointers.
  if (data) cc_initialize_msg_body_parts_info(&data->hold.msg_body);  // the body (if any) moved into `hold`
  hold.hold.call_info.purpose = CC_CALLINFO_HOLD;
  // Kept in the call record because a retry from HOLD_PENDING builds new hold data and has to take
  // the reason from here.
  dcb->hold_resume_reason = hold.hold.call_info.flags;
  fsmdef_clear_spoof_ringout(dcb, fname);
  fsmdef_get_rtp_stat(dcb, &hold.hold.rtp_stats);
  fsmdef_report(dcb, CC_STATE_HOLD, 1, dcb->hold_resume_reason);
  // Must come before the encoding, since the SDP is built from these local capabilities.
  gsmsdp_update_local_sdp_media_capability(dcb, TRUE, TRUE);
  // Any body that came with the request is dropped here and replaced by the SDP encoded on the
  // next line.
  cc_free_msg_body_parts(&hold.hold.msg_body);
  int cause = gsmsdp_encode_sdp_and_update_version(dcb, &hold.hold.msg_body);
  // A hold that cannot be described cannot be sent, so the call is released with the encoder's
  // cause. The streams have not been marked as held at this point.
  if (cause != CC_CAUSE_OK) {
    if (FSMDebugSM) buginf("TOVAK-FSM: Unable to build SDP. \n");
    cc_free_msg_body_parts(&hold.hold.msg_body);
    return fsmdef_release(fcb, static_cast<uint32_t>(cause), dcb->send_release);
  }
  mark_local_hold(dcb, true);
  cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, CC_FEATURE_HOLD, &hold);
  fsm_change_state(fcb, __LINE__, FSMDEF_S_HOLDING);
  if (dcb->sdp) sipsdp_src_dest_free(3, &dcb->sdp);
  return SM_RC_END;
}

// The hold without signalling, used when a resume is abandoned or refused as pending. It updates
// capabilities, marks and state as fsm_hold_local does, but builds no SDP and sends nothing to
// SIP, so no acknowledgement will follow.
sm_rcs_t fsm_hold_local_only(fsm_fcb_rec_t* fcb) {
  static const char fname[] = "fsm_hold_local_only";
  fsmdef_dcb_t* dcb = fcb->dcb;
  if (fsmdef_count_active_media(dcb, FALSE, TRUE) == 0) {
    already(dcb, CC_FEATURE_HOLD, fname, "already hold");
    return SM_RC_END;
  }
  gsmsdp_update_local_sdp_media_capability(dcb, TRUE, TRUE);
  fsmdef_clear_spoof_ringout(dcb, fname);
  // The line manager reads the reason as a hold reason: a hold made here has none.
  fsmdef_report(dcb, CC_STATE_HOLD, 1, CC_HOLD_REASON_NONE);
  mark_local_hold(dcb, true);
  fsm_change_state(fcb, __LINE__, FSMDEF_S_HOLDING);
  if (dcb->sdp) sipsdp_src_dest_free(3, &dcb->sdp);
  return SM_RC_END;
}

// A hold cannot be sent while another media request is outstanding, so only the wish and its
// reason are stored. Nothing is reported as held yet and no stream is marked.
sm_rcs_t fsm_connected_media_pend_local_hold(fsm_fcb_rec_t* fcb, cc_feature_data_t* data) {
  fsmdef_dcb_t* dcb = fcb->dcb;
  if (fsmdef_count_active_media(dcb, FALSE, TRUE) == 0) {
    already(dcb, CC_FEATURE_HOLD, "fsm_hold_local_connected_media_pend", "already hold");
    return SM_RC_END;
  }
  dcb->hold_resume_reason = hold_reason_of(data);
  // With the timer running, its expiry arrives in HOLD_PENDING as REQPENDTMREXP and sends the
  // hold, so the flag is not needed. Without the timer the state stays as it is and the flag alone
  // remembers the hold.
  if (timer_running(dcb->req_pending_tmr)) {
    dcb->feature_flags &= ~FSMDEF_F_HOLD_REQ_PENDING;
    fsm_change_state(fcb, __LINE__, FSMDEF_S_HOLD_PENDING);
  } else {
    dcb->feature_flags |= FSMDEF_F_HOLD_REQ_PENDING;
  }
  return SM_RC_END;
}

// ---- the local resume ----

sm_rcs_t fsmdef_resume(fsm_fcb_rec_t* fcb, cc_msg_t* msg) {
  static const char fname[] = "fsmdef_resume";
  fsmdef_dcb_t* dcb = fcb->dcb;
  if (fsmdef_count_active_media(dcb, TRUE, FALSE) == 0) {
    already(dcb, CC_FEATURE_RESUME, fname, "resume media not in hold state\n");
    return SM_RC_END;
  }
  // Done before the check for other calls, so the reminders end even when the resume itself has to
  // wait.
  stop_reversion(dcb);
  cc_feature_data_t* data = fsmdef_feature_data(msg);
  // A resume made for a conference skips the wait for other calls. Any other resume may have to
  // wait until the connected call has made room; this attempt then ends with the streams still
  // marked as held.
  if (!(data && data->resume.cause == CC_CAUSE_CONF)) {
    if (fsmdef_wait_to_start_new_call(FALSE, static_cast<int>(msg->h.src_id), dcb->call_id, dcb->line, CC_FEATURE_RESUME, data)) {
      clear_conference_hold_resume(dcb->call_id);
      return SM_RC_END;
    }
  }
  mark_local_hold(dcb, false);
  cc_feature_data_t offer = {};
  bool built = false;
  // While the request timer runs no offer may go out. The call still enters RESUME_PENDING, and
  // the timer's expiry there builds and sends the offer.
  if (!timer_running(dcb->req_pending_tmr)) {
    gsmsdp_update_local_sdp_media_capability(dcb, TRUE, FALSE);
    if (data) {
      offer.resume.cause = data->resume.cause;
      offer.resume.call_info = data->resume.call_info;
    } else {
      offer.resume.call_info.purpose = CC_CALLINFO_RESUME;
    }
    // Request data may arrive without a purpose, and it is then labelled as a resume, just as when
    // there is no data at all.
    if (offer.resume.call_info.purpose == CC_CALLINFO_NONE) offer.resume.call_info.purpose = CC_CALLINFO_RESUME;
    int cause = gsmsdp_encode_sdp_and_update_version(dcb, &offer.resume.msg_body);
    if (cause != CC_CAUSE_OK) {
      if (FSMDebugSM) buginf("TOVAK-FSM: Unable to build SDP. \n");
      cc_free_msg_body_parts(&offer.resume.msg_body);
      return fsmdef_release(fcb, static_cast<uint32_t>(cause), dcb->send_release);
    }
    built = true;
  }
  // With a ringout requested, the user is shown far-end alerting and reception is not started
  // here. Setting the applied flag also keeps the acknowledgement handler from reporting CONNECTED
  // over it.
  if (dcb->spoof_ringout_requested) {
    FSMDEF_DEBUG(dcb->call_id, dcb->line, fname, "setting spoof_ringout_applied");
    dcb->spoof_ringout_applied = 1;
    fsmdef_report(dcb, CC_STATE_FAR_END_ALERTING);
  } else {
    fsmdef_clear_spoof_ringout(dcb, fname);
    fsmdef_action(dcb, CC_ACTION_START_RCV);
  }
  if (built) cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, CC_FEATURE_RESUME, &offer);
  // The lock stays for as long as the resume is undecided. The ways out of RESUME_PENDING by hold,
  // end of call or call preservation release it, as does a final answer to the resume.
  fim_lock_ui(dcb->call_id);
  fsm_change_state(fcb, __LINE__, FSMDEF_S_RESUME_PENDING);
  return SM_RC_END;
}

// ---- reversion ----

void fsmdef_reversion_timeout(uint16_t call_id) {
  static const char fname[] = "fsmdef_reversion_timeout";
  fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  if (FSMDebugSM) buginf("TOVAK-FSM: DEF %-4d/%d: %-35s: dcb= %p\n", call_id, dcb ? dcb->line : 0, "fsmdef_get_dcb_by_call_id", static_cast<void*>(dcb));
  // The timer carries the call id and not a pointer, so a call that ended in the meantime is
  // simply not found here.
  if (!dcb || !dcb->fcb) return;
  const int state = dcb->fcb->state;
  // A call that has left hold or park since the timer was armed gets no reminder, and the timer is
  // not started again.
  if (state != FSMDEF_S_HOLD_PENDING && state != FSMDEF_S_HOLDING && state != FSMDEF_S_PARKED) return;
  if (dcb->reversion_interval > 0) {
    if (zprStartTimer(dcb->reversion_tmr, static_cast<uint32_t>(dcb->reversion_interval) * 1000,
                      reinterpret_cast<void*>(static_cast<uintptr_t>(call_id))) != 0) {
      if (FSMDebugSM) {
        buginf("TOVAK-FSM: DEF %-4d/%d: %-35s: %s:\n    zprStartTimer failed, errno= %d.\n", call_id, dcb->line, "", "Reversion", 0);
      }
      (void)fname;
      return;
    }
  }
  cc_call_state(call_id, dcb->line, state == FSMDEF_S_PARKED ? CC_STATE_PARK_REVERT : CC_STATE_HOLD_REVERT, nullptr);
}

// ---- making room for a new call ----

void fsmdef_find_and_hold_connected_call(uint16_t call_id, boolean* held_out, int src_id) {
  *held_out = FALSE;
  // The other call takes holds and ends only from this phone (GSM or UI): a request from any
  // other source would be ignored there, and the new call, re-posted to wait for the hold,
  // would find the call connected again and again.
  if (src_id != CC_SRC_GSM && src_id != CC_SRC_UI) src_id = CC_SRC_GSM;
  fsmdef_dcb_t* dcbs = fsmdef_dcb_table();
  if (!dcbs) return;
  fsmdef_dcb_t* connected = nullptr;
  for (int i = 0; i < FSM_MAX_CALLS && !connected; ++i) {
    fsmdef_dcb_t* dcb = &dcbs[i];
    // A call id of 0 marks a free slot.
    if (!dcb->call_id) continue;
    const int state = fsmdef_state_of(dcb);
    // A call being resumed counts as connected too, since it is about to take the media.
    if (state != FSMDEF_S_CONNECTED && state != FSMDEF_S_CONNECTED_MEDIA_PEND && state != FSMDEF_S_RESUME_PENDING) continue;
    const fsmicom_icb_t* icb = fsmicom_get_icb_by_call_id(dcb->call_id);
    // An intercom call stands in the way only in outgoing or talkback mode; in other modes it is
    // passed over and the search goes on.
    if (icb && icb->mode != FSMICOM_MODE_OUTGOING && icb->mode != FSMICOM_MODE_TALKBACK) continue;
    connected = dcb;
  }
  if (!connected) return;
  // The new call itself is never put on hold to make room for itself.
  if (connected->call_id == call_id) return;
  // Intercom calls are ended and not held. This test comes first, so they never reach the
  // conference check or the hold below.
  if (fsmicom_get_icb_by_call_id(connected->call_id)) {
    cc_feature_data_t end = {};
    end.endcall.cause = CC_CAUSE_NORMAL;
    cc_int_feature(src_id, CC_SRC_GSM, connected->call_id, connected->line, CC_FEATURE_END_CALL, &end);
    *held_out = TRUE;
    return;
  }
  // Related calls are left alone: the new call may be the other leg of an active conference, or it
  // may be tied by a transfer to the connected call's conference partner. Holding the connected
  // call would then break up what the user is putting together.
  if (fsmcnf_ccb_t* ccb = fsmcnf_get_ccb_by_call_id(connected->call_id)) {
    const uint16_t partner = fsmcnf_get_other_call_id(ccb, connected->call_id);
    if (partner == call_id && ccb->active) return;
    fsmxfr_xcb_t* xcb = fsmxfr_get_xcb_by_call_id(partner);
    if (partner && xcb && fsmxfr_get_other_call_id(xcb, partner) == call_id) return;
  }
  *held_out = TRUE;
  cc_feature_data_t hold = fsmdef_default_hold_data();
  // Marks the hold as made by the phone itself and not asked for by the user.
  hold.hold.call_info.flags = CC_HOLD_REASON_INTERNAL;
  cc_int_feature(src_id, CC_SRC_GSM, connected->call_id, connected->line, CC_FEATURE_HOLD, &hold);
}

// ---- HOLD_PENDING ----

sm_rcs_t fsmdef_ev_hold_pending_feature(fsm_event_t* event) {
  auto [msg, feature, src, fcb, dcb, data] = fsmdef_read_feature(event);
  if (src == CC_SRC_SIP) {
    switch (feature) {
      case CC_FEATURE_NEW_MEDIA: return fsmdef_remote_media(fcb, msg);
      case CC_FEATURE_CALLINFO:
        fsmdef_update_callinfo(dcb, msg);
        return SM_RC_END;
      case CC_FEATURE_NOTIFY: return fsmdef_ev_notify_feature(dcb, msg);
      case CC_FEATURE_CALL_PRESERVATION: return fsmdef_release(fcb, CC_CAUSE_NORMAL, dcb->send_release);
      default: return fsmdef_ignore_feature(event);
    }
  }
  if (src != CC_SRC_GSM && src != CC_SRC_UI) return fsmdef_ignore_source(event);
  switch (feature) {
    case CC_FEATURE_RESUME:
      if (!(data && data->resume.cause == CC_CAUSE_CONF) &&
          fsmdef_wait_to_start_new_call(FALSE, src, dcb->call_id, dcb->line, CC_FEATURE_RESUME, data)) {
        clear_conference_hold_resume(dcb->call_id);
      }
      return SM_RC_END;
    case CC_FEATURE_END_CALL:
      return fsmdef_release_call(fcb, msg);
    case CC_FEATURE_UPD_SESSION_MEDIA_CAP:
      if (data) dcb->video_pref = data->media_cap.video_pref;
      return SM_RC_END;
    // The check is switched off because a hold refused as pending has already marked the streams.
    // With the check, this retry would be taken for an already held call and never be sent.
    case CC_FEATURE_REQPENDTMREXP: {
      cc_feature_data_t hold = fsmdef_default_hold_data();
      hold.hold.call_info.flags = dcb->hold_resume_reason;
      fsm_hold_local(&hold, fcb, FALSE);
      return SM_RC_END;
    }
    default:
      return fsmdef_ignore_feature(event);
  }
}

// Handles the answer to a resume that the user overtook with a hold. Acknowledgements of other
// features, or from other sources, are ignored.
sm_rcs_t fsmdef_ev_hold_pending_feature_ack(fsm_event_t* event) {
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmdef_dcb_t* dcb = fcb->dcb;
  fsm_sm_ftr(static_cast<int>(msg->feature_ack.feature_id), static_cast<int>(msg->h.src_id));
  if (msg->feature_ack.feature_id != CC_FEATURE_RESUME || msg->h.src_id != CC_SRC_SIP) return fsmdef_ignore_feature(event);
  const uint32_t cause = msg->feature_ack.cause;
  // The resume was not accepted, so there is nothing to take back at the far end and a local hold
  // is enough.
  if (cause == CC_CAUSE_REQUEST_PENDING) return fsm_hold_local_only(fcb);
  fsmdef_ev_default_feature_ack(event);
  // The resume went through, so its answer is negotiated first and a real hold follows. A success
  // without valid data falls through to the failure path.
  if ((cause == CC_CAUSE_OK || cause == CC_CAUSE_NORMAL) && msg->feature_ack.data_valid) {
    int negotiated = gsmsdp_negotiate_answer_sdp(fcb, &msg->feature_ack.data.resume.msg_body);
    if (negotiated != CC_CAUSE_OK) return fsmdef_release(fcb, static_cast<uint32_t>(negotiated), dcb->send_release);
    cc_feature_data_t hold = fsmdef_default_hold_data();
    hold.hold.call_info.flags = dcb->hold_resume_reason;
    // Copied beforehand because fsm_hold_local can release the call, after which the record should
    // no longer be read.
    const uint16_t call_id = dcb->call_id;
    const uint16_t line = dcb->line;
    sm_rcs_t result = fsm_hold_local(&hold, fcb, TRUE);
    if (g_dock_undock_event.load() != 0) ui_update_media_interface_change(line, call_id, 26);
    return result;
  }
  return failed_ack(fcb);
}

// ---- HOLDING ----

sm_rcs_t fsmdef_ev_holding_feature(fsm_event_t* event) {
  auto [msg, feature, src, fcb, dcb, data] = fsmdef_read_feature(event);
  if (src == CC_SRC_SIP) {
    switch (feature) {
      case CC_FEATURE_NEW_MEDIA: return fsmdef_remote_media(fcb, msg);
      case CC_FEATURE_CALLINFO:
        fsmdef_update_callinfo(dcb, msg);
        return SM_RC_END;
      case CC_FEATURE_NOTIFY: return fsmdef_ev_notify_feature(dcb, msg);
      case CC_FEATURE_CALL_PRESERVATION:
        stop_reversion(dcb);
        return fsmdef_release(fcb, CC_CAUSE_NORMAL, dcb->send_release);
      default: return fsmdef_ignore_feature(event);
    }
  }
  if (src != CC_SRC_GSM && src != CC_SRC_UI) return fsmdef_ignore_source(event);
  switch (feature) {
    case CC_FEATURE_HOLD: {
      cc_feature_data_t fallback = fsmdef_default_hold_data();
      fsmdef_clear_pending_join(dcb);
      return fsm_hold_local(data ? data : &fallback, fcb, TRUE);
    }
    case CC_FEATURE_RESUME:
      // Shows the call's own security level again, which the acknowledgement handler of this state
      // had replaced while the call was held.
      security_on_bocq(dcb, static_cast<int>(dcb->security));
      fsmdef_resume(fcb, msg);
      return SM_RC_END;
    case CC_FEATURE_END_CALL: {
      fsmdef_clear_pending_join(dcb);
      fsmdef_cancel_timer(dcb->reversion_tmr, "Reversion", dcb);
      dcb->reversion_interval = -1;
      return fsmdef_release_call(fcb, msg);
    }
    case CC_FEATURE_MCID:
    case CC_FEATURE_PRIVACY:
    case CC_FEATURE_RMLIST:
    case CC_FEATURE_CONFLIST:
    case CC_FEATURE_WAMB:
    case CC_FEATURE_GENERIC:
      return fsmdef_mcid_or_forward(event);
    case CC_FEATURE_DIR_XFER:
    case CC_FEATURE_SETWATCH:
    case CC_FEATURE_INTERCEPT:
    case CC_FEATURE_TANSTOVMAIL:
    case CC_FEATURE_SAC:
    case CC_FEATURE_UNUSED_101:
      fsmdef_clear_pending_join(dcb);
      return fsmdef_feature_unavailable(event);
    case CC_FEATURE_SELECT:
      return fsmdef_select_invoke(dcb, msg);
    case CC_FEATURE_IMM_DIVERT:
      if (!fsmdef_check_active_feature(dcb, feature)) return fsmdef_ignore_feature(event);
      fsmdef_idivert_invoke(dcb);
      stop_reversion(dcb);
      return SM_RC_END;
    case CC_FEATURE_UPD_SESSION_MEDIA_CAP:
      if (data) dcb->video_pref = data->media_cap.video_pref;
      return SM_RC_END;
    case CC_FEATURE_B2BJOIN:
      return fsmdef_b2bjoin_invoke(dcb, data);
    // The old timer is stopped first in every case, so a negative interval or missing data just
    // switches the reminders off. Otherwise the value is clamped: 5 becomes 10, 2000 becomes 1200,
    // and 0 stays 0 for one reminder without repeats.
    case CC_FEATURE_HOLD_REVERSION: {
      stop_reversion(dcb);
      if (!data || data->hold_reversion.interval < 0) return SM_RC_END;
      int32_t& interval = data->hold_reversion.interval;
      if (interval > 0 && interval < kReversionMin) interval = kReversionMin;
      if (interval > kReversionMax) interval = kReversionMax;
      // Has to be stored before the call below, which reads it to decide whether to arm the timer.
      dcb->reversion_interval = interval;
      fsmdef_reversion_timeout(dcb->call_id);
      fsmdef_clear_pending_join(dcb);
      return SM_RC_END;
    }
    default:
      fsmdef_clear_pending_join(dcb);
      return fsmdef_ignore_feature(event);
  }
}

sm_rcs_t fsmdef_ev_holding_feature_ack(fsm_event_t* event) {
  static const char fname[] = "fsmdef_ev_holding_feature_ack";
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmdef_dcb_t* dcb = fcb->dcb;
  fsm_sm_ftr(static_cast<int>(msg->feature_ack.feature_id), static_cast<int>(msg->h.src_id));
  if (msg->feature_ack.feature_id == CC_FEATURE_HOLD && msg->h.src_id == CC_SRC_SIP) {
    const uint32_t cause = msg->feature_ack.cause;
    if (cause == CC_CAUSE_OK || cause == CC_CAUSE_NORMAL) {
      dcb->video_avail = 0;
      lsm_update_video_avail(dcb->line, dcb->call_id, 0);
    } else if (cause == CC_CAUSE_REQUEST_PENDING) {
      fsmdef_set_req_pending_timer(dcb);
      fsm_change_state(fcb, __LINE__, FSMDEF_S_HOLD_PENDING);
      return SM_RC_END;
    } else {
      err_msg("TOVAK-FSM: DEF %-4d/%d: %-35s: %s %d\n", dcb->call_id, dcb->line, fname, "HOLD request failed, cause= ", cause);
      return failed_ack(fcb);
    }
  }
  // Reached by an accepted hold and by acknowledgements of all other features; a refused hold has
  // returned above.
  fsmdef_ev_default_feature_ack(event);
  if (FSMDebugSM) buginf("TOVAK-%s: %s: In holding state, Set security status to CC_SECURITY_UNKNOWN.\n", "FSM", fname);
  return security_on_bocq(dcb, 1);
}

sm_rcs_t fsmdef_ev_holding_offhook(fsm_event_t* event) {
  fsmdef_dcb_t* dcb = event->fcb->dcb;
  // Lifting the handset takes the held call back only while repeated reminders are running. With
  // an interval of 0, or with reversion off, the timer is idle and the held call stays as it is.
  if (timer_running(dcb->reversion_tmr)) fsmdef_resume(event->fcb, event->msg);
  return SM_RC_END;
}

sm_rcs_t fsmdef_ev_holding_onhook(fsm_event_t* event) {
  fsmdef_dcb_t* dcb = event->fcb->dcb;
  // Putting the handset down does not end a held call; only the softkey does.
  if (!event->msg->onhook.softkey) {
    if (FSMDebugSM) buginf("TOVAK-FSM: default - ignoring.\n");
    return SM_RC_END;
  }
  dcb->msgs_rcvd |= FSMDEF_MSG_RELEASE;
  return fsmdef_release(event->fcb, CC_CAUSE_NORMAL, dcb->send_release);
}

// ---- RESUME_PENDING ----

sm_rcs_t fsmdef_ev_resume_pending_feature(fsm_event_t* event) {
  static const char fname[] = "fsmdef_ev_resume_pending_feature";
  auto [msg, feature, src, fcb, dcb, data] = fsmdef_read_feature(event);
  if (src == CC_SRC_GSM) {
    switch (feature) {
      case CC_FEATURE_HOLD: {
        sm_rcs_t result = fsm_hold_local_only(fcb);
        fim_unlock_ui(dcb->call_id);
        return result;
      }
      case CC_FEATURE_END_CALL:
        fim_unlock_ui(dcb->call_id);
        return fsmdef_release_call(fcb, msg);
      case CC_FEATURE_SELECT:
        return fsmdef_select_invoke(dcb, msg);
      // Sends the resume that had to wait, either because the timer was already running in
      // fsmdef_resume or because the first attempt was refused as pending. The SDP is built
      // afresh, so it reflects the capabilities of this moment.
      case CC_FEATURE_REQPENDTMREXP: {
        gsmsdp_update_local_sdp_media_capability(dcb, TRUE, FALSE);
        cc_feature_data_t offer = {};
        int cause = fsmdef_build_offer_data(dcb, &offer, CC_CALLINFO_RESUME);
        if (cause != CC_CAUSE_OK) {
          cc_free_msg_body_parts(&offer.resume.msg_body);
          if (FSMDebugSM) buginf("TOVAK-FSM: Unable to build SDP. \n");
          return fsmdef_release(fcb, static_cast<uint32_t>(cause), dcb->send_release);
        }
        fim_lock_ui(dcb->call_id);
        cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, CC_FEATURE_RESUME, &offer);
        return SM_RC_END;
      }
      default:
        return fsmdef_ignore_feature(event);
    }
  }
  if (src == CC_SRC_UI) {
    switch (feature) {
      case CC_FEATURE_HOLD:
        // Unlocked here because neither path below returns to the resume acknowledgement handler
        // that would otherwise do it.
        fim_unlock_ui(dcb->call_id);
        // A running timer means that no resume is on its way, so the wait is cancelled and the
        // call is held locally. Otherwise the answer is still to come: media stops now and
        // HOLD_PENDING sends the hold when that answer arrives.
        if (timer_running(dcb->req_pending_tmr)) {
          fsmdef_cancel_timer(dcb->req_pending_tmr, "Request Pending", dcb);
          FSMDEF_DEBUG(dcb->call_id, dcb->line, fname, "Received Hold while waiting to send resume\n");
          return fsm_hold_local_only(fcb);
        }
        dcb->hold_resume_reason = hold_reason_of(data);
        fsmdef_action(dcb, CC_ACTION_STOP_MEDIA);
        fsm_change_state(fcb, __LINE__, FSMDEF_S_HOLD_PENDING);
        return SM_RC_END;
      case CC_FEATURE_END_CALL:
        fim_unlock_ui(dcb->call_id);
        return fsmdef_release_call(fcb, msg);
      case CC_FEATURE_UPD_SESSION_MEDIA_CAP:
        if (data) dcb->video_pref = data->media_cap.video_pref;
        return SM_RC_END;
      default:
        return fsmdef_ignore_feature(event);
    }
  }
  if (src == CC_SRC_SIP) {
    switch (feature) {
      case CC_FEATURE_NEW_MEDIA: return fsmdef_remote_media(fcb, msg);
      case CC_FEATURE_UPDATE:
        // The ringout is over once it is no longer requested but still marked as applied. Only
        // then is the user moved from alerting to connected; a second update finds the mark
        // cleared and does nothing.
        if (!dcb->spoof_ringout_requested && dcb->spoof_ringout_applied) {
          fsmdef_clear_spoof_ringout(dcb, fname);
          fsmdef_report(dcb, CC_STATE_CONNECTED);
        }
        return SM_RC_END;
      case CC_FEATURE_CALLINFO:
        fsmdef_update_callinfo(dcb, msg);
        return SM_RC_END;
      case CC_FEATURE_NOTIFY: return fsmdef_ev_notify_feature(dcb, msg);
      case CC_FEATURE_CALL_PRESERVATION:
        fim_unlock_ui(dcb->call_id);
        return fsmdef_release(fcb, CC_CAUSE_NORMAL, dcb->send_release);
      default: return fsmdef_ignore_feature(event);
    }
  }
  return fsmdef_ignore_source(event);
}

sm_rcs_t fsmdef_ev_resume_pending_feature_ack(fsm_event_t* event) {
  static const char fname[] = "fsmdef_ev_resume_pending_feature_ack";
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmdef_dcb_t* dcb = fcb->dcb;
  const uint32_t feature = msg->feature_ack.feature_id;
  const uint32_t cause = msg->feature_ack.cause;
  fsm_sm_ftr(static_cast<int>(feature), static_cast<int>(msg->h.src_id));
  if (msg->h.src_id != CC_SRC_SIP) return fsmdef_ignore_source(event);
  if (feature == CC_FEATURE_RESUME) {
    // Tested before the unlock below, because a resume that will be retried is still undecided and
    // the user interface has to stay locked. In BOCQ mode there is no retry: the call returns to a
    // local hold and is unlocked.
    if (cause == CC_CAUSE_REQUEST_PENDING) {
      if (sip_regmgr_get_cc_mode() == CC_MODE_BOCQ) {
        sm_rcs_t result = fsm_hold_local_only(fcb);
        fim_unlock_ui(dcb->call_id);
        return result;
      }
      fsmdef_set_req_pending_timer(dcb);
      return SM_RC_END;
    }
    fim_unlock_ui(dcb->call_id);
    fsmdef_ev_default_feature_ack(event);
    // For this hold reason an unavailable service does not cost the call: it goes back to
    // connected instead of being released.
    if (cause == CC_CAUSE_SERV_ERR_UNAVAIL && dcb->hold_resume_reason == CC_HOLD_REASON_MONITOR_UPDATE) {
      FSMDEF_DEBUG(dcb->call_id, dcb->line, fname, "msg->cause == CC_CAUSE_SERV_ERR_UNAVAIL, unable to monitor update\n");
      return fsmdef_transition_to_connected(fcb);
    }
    if ((cause == CC_CAUSE_OK || cause == CC_CAUSE_NORMAL) && msg->feature_ack.data_valid) {
      int negotiated = gsmsdp_negotiate_answer_sdp(fcb, &msg->feature_ack.data.resume.msg_body);
      if (negotiated != CC_CAUSE_OK) return fsmdef_release(fcb, static_cast<uint32_t>(negotiated), dcb->send_release);
      // While the ringout is applied the user has been shown alerting, so CONNECTED is not
      // reported over it.
      if (!dcb->spoof_ringout_applied) fsmdef_report(dcb, CC_STATE_CONNECTED);
      return fsmdef_transition_to_connected(fcb);
    }
    return failed_ack(fcb);
  }
  if (feature == CC_FEATURE_HOLD) {
    if (cause == CC_CAUSE_REQUEST_PENDING) {
      fsmdef_report(dcb, CC_STATE_CONNECTED);
      fsm_change_state(fcb, __LINE__, FSMDEF_S_CONNECTED);
      return SM_RC_END;
    }
    // A late success for the earlier hold changes nothing, since the answer to the resume decides
    // what happens next.
    if (cause == CC_CAUSE_OK || cause == CC_CAUSE_NORMAL) return fsmdef_ignore_feature(event);
    return failed_ack(fcb);
  }
  fsmdef_ignore_feature(event);
  fsmdef_ev_default_feature_ack(event);
  return SM_RC_END;
}
