// The line manager's call records and its two entries: call-progress states (cc_call_state)
// turned into LCB states, media, tones, ringer and UI notices, and the actions the call
// machines ask for (cc_call_action).

#include <cstdio>
#include <cstring>

#include "sipstack/common/plat_api.h"
#include "sipstack/gsm/vcm.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/fsmcnf.h"
#include "sipstack/gsm/fsmicom.h"
#include "sipstack/gsm/fsmutil.h"
#include "sipstack/gsm/fsmxfr.h"
#include "sipstack/gsm/fsmb2bcnf.h"
#include "sipstack/gsm/gsm_apps.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/lsm_private.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

// Keeps one record per call in a fixed table and drives tones, ringer, media and UI from two entry
// points. cc_call_state looks up the record by call id, passes the state to rcc_update_state, then
// runs the matching handler; cc_call_action does the same for single requests, after handling the
// few that need no call. Handlers share the record's state, flags and previous_call_event, and
// several read the old state before replacing it, so their order of steps matters. lsm_init must
// run before lookups succeed. Going on hook resets the record.
lsm_lcb_t lsm_lcbs[LSM_MAX_CALLS];
// Gates the two record lookups: until lsm_init sets it, and again after lsm_shutdown, each lookup
// returns null and both entries reject calls that need a record.
std::atomic<bool> table_ready{false};

// Indexed directly by the state value, so the order of the names must follow the enum, not just
// their number.
constexpr const char* kLsmStateNames[LSM_S_MAX] = {
    "IDLE",      "PENDING", "OFFHOOK", "ONHOOK",     "PROCEED",    "RINGOUT",        "RINGIN", "CONNECTED", "BUSY",
    "CONGESTION", "HOLDING", "CWT",    "XFER",       "ATTN_XFER",  "CONF",           "DND",    "INVALID_NUMBER",
    "PARKED"};
static_assert(sizeof(kLsmStateNames) / sizeof(kLsmStateNames[0]) == LSM_S_MAX, "one name per LCB state");

constexpr const char* kCcStateNames[CC_STATE_MAX] = {
    "OFFHOOK",    "DIALING",   "DIALING_COMPLETED", "CALL_SENT", "FAR_END_PROCEEDING", "FAR_END_ALERTING",
    "CALL_RECEIVED", "ALERTING", "ANSWERED",        "CONNECTED", "HOLD",               "RESUME",
    "ONHOOK",     "CALL_FAILED", "CALL_PARKED",     "ONHOOK_PARKED", "HOLD_REVERT",    "PARK_REVERT",
    "STATE_UNKNOWN"};
static_assert(sizeof(kCcStateNames) / sizeof(kCcStateNames[0]) == CC_STATE_MAX, "one name per call state");

constexpr const char* kActionNames[CC_ACTION_MAX] = {
    "SPEAKER", "DIAL_MODE", "MWI",       "MWI_LAMP",   "OPEN_RCV",  "UPDATE_UI",   "MEDIA",        "RINGER",
    "LINE_RINGER", "PLAY_TONE", "STOP_TONE", "STOP_MEDIA", "START_RCV", "ANSWER_PENDING", "PLAY_BLF_ALERT_TONE"};
static_assert(sizeof(kActionNames) / sizeof(kActionNames[0]) == CC_ACTION_MAX, "one name per action");

// Phrase indexes of the status texts this module shows (two-byte codes 0x80 n).
constexpr uint8_t kPhraseMarker = 0x80;
constexpr uint8_t kPhraseHold = 0x03;
constexpr uint8_t kPhraseConnected = 0x18;
constexpr uint8_t kPhraseBusy = 0x19;
constexpr uint8_t kPhraseProceeding = 0x1E;

void dcb_failure(uint16_t call_id, uint16_t line, const char* fname, const void* lcb) {
  if (LSMDebug) buginf("TOVAK-LSM: %-4d/%d: %-35s: (%d:%p) failure\n", call_id, line, fname, 0, lcb);
}

// A call without an intercom record gives 0, the same answer as a record whose mode is 0, so
// callers need only compare numbers.
int intercom_mode(uint16_t call_id) {
  const fsmicom_icb_t* icb = fsmicom_get_icb_by_call_id(call_id);
  return icb ? icb->mode : 0;
}

void sidetone(bool on) { vcmEnableSidetone(on ? 1 : 0); }

// Picks calls by their RINGIN state, so it must run before a call being answered leaves that
// state, or that call's own ringer would be passed over.
void ringer_off_for_ringing_calls() {
  for (lsm_lcb_t& other : lsm_lcbs) {
    if (other.call_id.load() != 0 && other.state.load() == LSM_S_RINGIN) {
      vcmControlRinger(VCM_RING_OFF, 0, lsm_lcb_handle(&other));
    }
  }
}

// Callers move their own call out of an active state first, so the answer is about the remaining
// calls.
bool any_active() {
  for (const lsm_lcb_t& other : lsm_lcbs) {
    if (lsm_is_active(&other)) return true;
  }
  return false;
}

// ---- the states ----

void state_offhook(lsm_lcb_t* lcb, uint16_t call_id, uint16_t line) {
  // The dcb may be null here: attribute and instance then fall back to 0 and the UI still learns
  // of the new call.
  fsmdef_dcb_rec_t* dcb = lcb->dcb;
  lsm_change_state(lcb, __LINE__, LSM_S_OFFHOOK);
  // This call has already become OFFHOOK, so the loop silences just the other calls that are still
  // ringing in.
  for (lsm_lcb_t& other : lsm_lcbs) {
    if (other.call_id.load() != 0 && other.state.load() == LSM_S_RINGIN) {
      vcmControlRinger(VCM_RING_OFF, 0, lsm_lcb_handle(&other));
    }
  }
  dp_offhook(line, call_id);
  const int attr = dcb ? fsmutil_get_call_attr(dcb, line, call_id) : 0;
  const uint16_t instance = dcb ? dcb->caller_id.call_instance_id : 0;
  ui_new_call(LSM_UI_OFFHOOK, line, lcb->ui_id.load(), attr, instance,
              (lcb->flags.load() & LSM_FLAGS_DIALED_STRING) ? TRUE : FALSE);
  sidetone(true);
}

// Starts dial tone if asked to and tells the UI that digits are awaited. The LCB state is left as
// it was, since going off hook has already set it.
void state_dialing(lsm_lcb_t* lcb, uint16_t call_id, uint16_t line, const cc_state_data_t* data) {
  fsmdef_dcb_rec_t* dcb = lcb->dcb;
  // When a transfer is complete and cc_is_xfr_call gives 3, neither a tone nor a digit prompt is
  // wanted, so nothing at all is done.
  if (dcb && (dcb->feature_flags & FSMDEF_F_XFER_COMPLETE) && cc_is_xfr_call(call_id) == 3) return;
  if (data && data->dial_tone == 1 && !dp_check_for_plar_line(line)) {
    int32_t amwi = 0;
    config_get_line_value(CFGID_LINE_AMWI, &amwi, sizeof(amwi), line);
    // A line value of 0 or 1 is used as it stands; a larger one defers to the lowest bit of the
    // phone-wide setting. With a line value of 2 and a phone setting of 3, amwi becomes 1; with a
    // phone setting of 2 it becomes 0.
    if (amwi > 1) amwi = lsm_config_int(CFGID_stutterMsgWaiting) & 0x1;
    // The conditional applies to the whole && chain: stutter tone needs dial_flag 0, a waiting
    // message on the line and a non-zero amwi. If one of them is missing, the normal inside dial
    // tone plays.
    const int tone = data->dial_flag == 0 && ui_line_has_mwi_active(line) && amwi ? VCM_STUTTER_TONE
                                                                                  : VCM_INSIDE_DIAL_TONE;
    if (dcb) {
      fsmdef_media_t* audio = gsmsdp_find_audio_media(dcb);
      lsm_util_start_tone(static_cast<vcm_tones_t>(tone), 0, lsm_lcb_handle(lcb), dcb->group_id,
                          audio ? audio->refid : 0, VCM_PLAY_TONE_TO_EAR);
    }
  }
  ui_call_state(LSM_UI_WAITINGFORDIGITS, line, lcb->ui_id.load(), 0, LSM_UI_CAUSE_NORMAL, dcb ? dcb->security : 0);
}

void state_dialing_completed(lsm_lcb_t* lcb, uint16_t call_id, uint16_t line) {
  fsmdef_dcb_rec_t* dcb = lcb->dcb;
  lsm_change_state(lcb, __LINE__, LSM_S_PROCEED);
  const int code_mode = dp_get_digit_code_mode(line);
  // With KPML on and no code being collected, the handler stops after the state change: the UI
  // notice, the call info and the tone stop are all skipped.
  if (dp_get_kpml_state() && code_mode == 0) return;
  if (code_mode != 0) {
    const int cause = code_mode == 1   ? static_cast<int>(CC_CAUSE_CMC_REQUEST)
                      : code_mode == 2 ? static_cast<int>(CC_CAUSE_FAC_REQUEST)
                                       : LSM_UI_CAUSE_NORMAL;
    // Sent straight to the UI, so previous_call_event keeps its old value and a later PROCEED
    // notice through lsm_ui_call_state is not dropped as a repeat on account of this one.
    ui_call_state(LSM_UI_PROCEED, line, lcb->ui_id.load(), 0, cause, 0);
    static const int keys[] = {0};
    ui_select_feature_key_set(line, lcb->ui_id.load(), "DIALING", keys, 1);
    if (dcb) lsm_send_call_info(lcb, dcb, lsm_shown_call_type(dcb));
  } else {
    if (dcb) lsm_send_call_info(lcb, dcb, lsm_shown_call_type(dcb));
    lsm_ui_call_state(LSM_UI_PROCEED, line, lcb, 0, LSM_UI_CAUSE_NORMAL, dcb ? static_cast<int>(dcb->security) : 0);
  }
  (void)call_id;
  lsm_stop_tone(lcb);
}

// Opens receive before the far end has answered, so that media sent early can be heard, and
// cancels the off-hook timer because dialing is over.
void state_call_sent(lsm_lcb_t* lcb, uint16_t call_id, uint16_t line) {
  fsmdef_dcb_rec_t* dcb = lcb->dcb;
  lsm_change_state(lcb, __LINE__, LSM_S_PROCEED);
  lsm_stop_tone(lcb);
  if (dcb) {
    for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
      // Entries whose direction has not been set yet are skipped, as their direction value cannot
      // be relied on; of the rest, only those that include receiving are opened.
      if (!gsmsdp_is_media_active(media) || !media->direction_set) continue;
      if (media->direction == CC_SDP_DIRECTION_RECVONLY || media->direction == CC_SDP_DIRECTION_SENDRECV) {
        lsm_rx_start("CALL_SENT", lcb, media);
      }
    }
  }
  if (!dp_get_kpml_state()) {
    char text[128] = "";
    if (platGetPhraseText(1, text, sizeof(text)) == 0) lsm_status(lcb, text);
  }
  dp_int_cancel_offhook_timer(line, call_id);
}

void state_far_end_proceeding(lsm_lcb_t* lcb) {
  fsmdef_dcb_rec_t* dcb = lcb->dcb;
  lsm_change_state(lcb, __LINE__, LSM_S_PROCEED);
  if (!dp_get_kpml_state()) lsm_status_phrase(lcb, kPhraseMarker, kPhraseProceeding);
  // The flag is a one-shot request: it is cleared after the update so that the next state does not
  // send the same placed-call information again.
  if (dcb && dcb->update_placed_call) {
    lsm_update_placed_callinfo(dcb);
    dcb->update_placed_call = 0;
  }
}

// Presents an incoming call. The call info and the new-call notice go out first, then the ring-in
// state, the in-alert status and finally the ringer.
void state_alerting(lsm_lcb_t* lcb, uint16_t call_id, uint16_t line, const cc_state_data_t* data) {
  fsmdef_dcb_rec_t* dcb = lcb->dcb;
  lsm_change_state(lcb, __LINE__, LSM_S_RINGIN);
  if (dcb) lsm_send_call_info(lcb, dcb, lsm_shown_call_type(dcb));
  const uint16_t instance = dcb ? dcb->caller_id.call_instance_id : 0;
  ui_new_call(LSM_UI_RINGIN, line, lcb->ui_id.load(), 0, instance, FALSE);
  const uint32_t flags = lcb->flags.load();
  // Do-not-disturb with option 1 hides the call unless it carries the priority or dusting flag.
  // With DND on, option 1 and no flags, hidden is true; adding the priority flag makes it false
  // and the call is shown as usual.
  const bool hidden = dnd_get_current_state() && dnd_get_current_option() == 1 &&
                      !(flags & (LSM_FLAGS_CALL_PRIORITY | LSM_FLAGS_DUSTING));
  boolean show = TRUE;
  if (!hidden) {
    fsmutil_set_shown_calls_ci_element(instance, line);
    lsm_ui_call_state(LSM_UI_RINGIN, line, lcb, 0, LSM_UI_CAUSE_NORMAL, dcb ? static_cast<int>(dcb->security) : 0);
  } else {
    ui_call_state(LSM_UI_RINGIN, line, lcb->ui_id.load(), 2, LSM_UI_CAUSE_NORMAL, dcb ? dcb->security : 0);
    // This branch bypasses lsm_ui_call_state, so the last event is recorded by hand; otherwise the
    // repeat filter would compare the next notice with an outdated one.
    lcb->previous_call_event = LSM_UI_RINGIN;
    show = FALSE;
  }
  static const cc_caller_id_t none = {};
  // The caller comes from the event when there is one, else from the dcb, else from an empty
  // static record, so the UI is never handed a null caller id.
  lsm_update_inalert_status(lcb->ui_id.load(), line, data ? &data->caller_id : (dcb ? &dcb->caller_id : &none), show);
  lsm_set_ringer(call_id, lcb, line, 1);
}

void state_answered(lsm_lcb_t* lcb, uint16_t line) {
  fsmdef_dcb_rec_t* dcb = lcb->dcb;
  // Must come before the change to OFFHOOK: this call is normally still RINGIN here, and the
  // helper finds calls by that state.
  ringer_off_for_ringing_calls();
  lsm_change_state(lcb, __LINE__, LSM_S_OFFHOOK);
  if (dcb) lsm_internal_update_call_info(lcb, dcb);
  if (lcb->previous_call_event != LSM_UI_OFFHOOK) {
    lsm_ui_call_state(LSM_UI_OFFHOOK, line, lcb, 0, LSM_UI_CAUSE_NORMAL, dcb ? static_cast<int>(dcb->security) : 0);
  }
  lsm_stop_tone(lcb);
}

// Handles both a first connect and a return from hold. It needs the dcb and gives up with a trace
// line, changing nothing, if there is none.
void state_connected(lsm_lcb_t* lcb, uint16_t call_id, uint16_t line) {
  static const char fname[] = "lsm_connected";
  fsmdef_dcb_rec_t* dcb = lcb->dcb;
  if (!dcb) {
    dcb_failure(call_id, line, fname, lcb);
    return;
  }
  int ring = 1;
  bool keep_tone = false;
  // The old state has to be read before the change below. Only a call coming back from hold takes
  // its ring value from the busy-station policy, and only then can a recorder or monitor warning
  // tone be kept playing.
  if (lcb->state.load() == LSM_S_HOLDING) {
    ring = lsm_config_int(CFGID_ringSettingBusyStationPolicy) != 0 ? 1 : 0;
    keep_tone = dcb->active_tone == VCM_RECORDERWARNING_TONE || dcb->active_tone == VCM_MONITORWARNING_TONE;
  }
  lsm_change_state(lcb, __LINE__, LSM_S_CONNECTED);
  if (!keep_tone) lsm_stop_tone(lcb);
  const int icom = intercom_mode(call_id);
  // Mode 1 intercom calls do not update the called number kept by the dial plan; the other modes
  // and ordinary calls do.
  if (icom != 1) lsm_update_called_number(line, call_id, dcb);
  lsm_update_media(lcb, "CONNECTED");
  int ui_state = LSM_UI_CONNECTED;
  const fsmcnf_ccb_t* ccb = fsmcnf_get_ccb_by_call_id(call_id);
  // A conference record normally turns the UI state into CONFERENCE, but one flagged as a join
  // keeps CONNECTED. Intercom modes 1 and 2 override either choice with WHISPER just below.
  if (ccb && !(ccb->cnf_flags & FSMCNF_F_JOIN)) ui_state = LSM_UI_CONFERENCE;
  int attr = 0;
  if (icom == 1 || icom == 2) {
    attr = 4;
    cc_call_attribute(call_id, line, attr);
    ui_state = LSM_UI_WHISPER;
  } else if (icom == 3) {
    lsm_status_phrase(lcb, kPhraseMarker, kPhraseConnected);
  }
  // Saved before the next call overwrites previous_call_event; the test near the end compares the
  // two to find out whether the UI state really changed.
  const int previous = lcb->previous_call_event;
  lsm_ui_call_state(ui_state, line, lcb, attr, LSM_UI_CAUSE_NORMAL, static_cast<int>(dcb->security));
  lsm_internal_update_call_info(lcb, dcb);
  sidetone(true);
  lsm_set_ringer(call_id, lcb, line, ring);
  // Both flags describe a call that is still being offered or answered, so they end here;
  // fetch_and clears the two bits and leaves the others, such as priority, in place.
  lcb->flags.fetch_and(~static_cast<uint32_t>(LSM_FLAGS_DUSTING | LSM_FLAGS_ANSWER_PENDING));
  if (ccb && sip_regmgr_get_cc_mode() == CC_MODE_BRIXA) {
    cc_action_data_t empty = {};
    empty.update_ui.kind = CC_UPDATE_CONF_ACTIVE;
    lsm_update_ui(lcb, &empty);
  }
  if (dcb->update_placed_call) {
    lsm_update_placed_callinfo(dcb);
    dcb->update_placed_call = 0;
  }
  // A repeated CONNECTED passes the UI filter but leaves the event unchanged, so the status text
  // is not written again. A call that was last shown as a conference is skipped too.
  if (previous != lcb->previous_call_event && previous != LSM_UI_CONFERENCE) {
    if (icom == 1) {
      lsm_update_inalert_status(lcb->ui_id.load(), line, &dcb->caller_id, TRUE);
    } else if (icom == 2) {
      char text[128] = "";
      if (platGetPhraseText(1, text, sizeof(text)) == 0) lsm_status(lcb, text);
    } else {
      lsm_status_phrase(lcb, kPhraseMarker, kPhraseConnected);
    }
  }
  ui_update_video_avail(line, lcb->ui_id.load(), dcb->video_avail);
}

// Serves both sides: local 1 means this phone put the call on hold, local 0 the far end did. A
// null data counts as 0, so it is treated as a remote hold.
void state_hold(lsm_lcb_t* lcb, uint16_t call_id, uint16_t line, const cc_state_data_t* data) {
  static const char fname[] = "lsm_hold";
  fsmdef_dcb_rec_t* dcb = lcb->dcb;
  const int local = data ? data->local : 0;
  if (local == 1) {
    if (!dcb) {
      dcb_failure(call_id, line, fname, lcb);
      return;
    }
    if (dcb->active_tone != VCM_NO_TONE) lsm_stop_tone(lcb);
    lsm_update_ms_video_available(dcb, TRUE);
    lsm_close_rx(FALSE, lcb, nullptr);
    lsm_close_tx(FALSE, lcb, nullptr);
    // Forgets the receive channel, since the remote-hold branch below reads a non-zero value as a
    // channel to be refreshed.
    if (fsmdef_media_t* audio = gsmsdp_find_audio_media(dcb)) audio->rcv_chan = 0;
    ui_update_video_avail(line, lcb->ui_id.load(), 0);
    lsm_change_state(lcb, __LINE__, LSM_S_HOLDING);
    const uint32_t reason = data ? data->cause : 0;
    int cause = LSM_UI_CAUSE_NORMAL;
    if (reason == CC_HOLD_REASON_XFER) {
      // The UI hears why the call was held: a transfer gives the local transfer cause and a
      // conference gives the conference cause. Operations that the rcc checks report as their own
      // keep the normal cause.
      cause = fsmxfr_is_rcc_orig_xfr(call_id) ? LSM_UI_CAUSE_NORMAL : CC_CAUSE_XFER_LOCAL;
    } else if (reason == CC_HOLD_REASON_CONF &&
               !(fsmb2bcnf_is_rcc_orig_b2bcnf(call_id) && fsmcnf_is_rcc_orig_cnf(call_id))) {
      cause = CC_CAUSE_CONF;
    }
    lsm_ui_call_state(LSM_UI_HOLD, line, lcb, 0, cause, static_cast<int>(dcb->security));
    lsm_status_phrase(lcb, kPhraseMarker, kPhraseHold);
    // The ring value is 0 only when the policy setting is 0 and the hold is internal. With policy
    // 0 and a transfer hold it is 1, and with a non-zero policy it is 1 for every reason.
    const int ring = lsm_config_int(CFGID_ringSettingBusyStationPolicy) != 0 || reason != CC_HOLD_REASON_INTERNAL;
    lsm_set_ringer(call_id, lcb, line, ring);
    vcmActivateWlan(0);
    // Returns before the sidetone is switched off at the end, so a local hold leaves the sidetone
    // setting alone.
    return;
  }
  if (local == 0) {
    if (dcb) {
      for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
        if (!gsmsdp_is_media_active(media)) continue;
        // Asks lsm_close_rx for a refresh rather than a plain close when a channel exists and the
        // stream is not inactive. For example, channel 5 with RECVONLY gives TRUE, and channel 0
        // gives FALSE.
        const bool refresh = media->rcv_chan && media->direction != CC_SDP_DIRECTION_INACTIVE;
        lsm_close_rx(refresh ? TRUE : FALSE, lcb, media);
        // Receive was just closed above, so a listen-only multicast stream has to be started again
        // to stay audible during the hold.
        if (media->is_multicast && media->direction == CC_SDP_DIRECTION_RECVONLY) lsm_rx_start("REMOTE HOLD", lcb, media);
        // Neither of these directions lets this phone send, so transmit is closed; the other
        // directions keep it open.
        if (media->direction == CC_SDP_DIRECTION_INACTIVE || media->direction == CC_SDP_DIRECTION_RECVONLY) {
          lsm_close_tx(FALSE, lcb, media);
        }
      }
    }
    const fsmicom_icb_t* icb = fsmicom_get_icb_by_call_id(call_id);
    // Intercom calls with a non-zero mode get the media changes above but no hold notice, status
    // or ringer update.
    if (!icb || icb->mode == 0) {
      if (dcb) lsm_internal_update_call_info(lcb, dcb);
      lsm_ui_call_state(LSM_UI_REMHOLD, line, lcb, 0, LSM_UI_CAUSE_NORMAL, dcb ? static_cast<int>(dcb->security) : 0);
      // A remote hold does not change the LCB state, so a call that was talking still shows the
      // connected phrase here, and one in another state shows the hold phrase.
      lsm_status_phrase(lcb, kPhraseMarker, lcb->state.load() == LSM_S_CONNECTED ? kPhraseConnected : kPhraseHold);
      lsm_set_ringer(call_id, lcb, line, 1);
    }
  }
  sidetone(false);
}

// Ends the call and frees its record. What depends on the old state, flags or ids has to be read
// before the state change and the reset.
void state_onhook(lsm_lcb_t* lcb, uint16_t call_id, uint16_t line, const cc_state_data_t* data) {
  fsmdef_dcb_rec_t* dcb = lcb->dcb;
  dp_onhook(line, call_id);
  lsm_release_media_resource(lcb, nullptr);
  // Reads RINGIN before the state becomes IDLE. A call hidden by do-not-disturb skips the tone
  // stop, and also the direct ringer-off unless it has priority.
  const bool dnd_ringin = lcb->state.load() == LSM_S_RINGIN && dnd_get_current_state() && dnd_get_current_option() == 1;
  const bool priority = (lcb->flags.load() & LSM_FLAGS_CALL_PRIORITY) != 0;
  lsm_change_state(lcb, __LINE__, LSM_S_IDLE);
  // The call is IDLE by now and no longer counts, so the sidetone goes off only if no other call
  // is active. Held calls are not active in this sense.
  if (!any_active()) sidetone(false);
  if (const char* prompt = ui_get_idle_prompt_string()) lsm_status(lcb, prompt);
  if (!dnd_ringin) lsm_stop_tone(lcb);
  if (!(dnd_ringin && !priority)) vcmControlRinger(VCM_RING_OFF, 0, lsm_lcb_handle(lcb));
  lsm_set_ringer(call_id, lcb, line, 1);
  const uint32_t cause = data ? data->cause : static_cast<uint32_t>(CC_CAUSE_NORMAL);
  const int security = dcb ? static_cast<int>(dcb->security) : 0;
  // A parked call picked up elsewhere is reported as retrieved instead of as an ordinary hang-up.
  if (cause == CC_CAUSE_RETRIEVED) {
    lsm_ui_call_state(LSM_UI_PARKRETRIEVED, line, lcb, 0, static_cast<int>(cause), security);
  } else {
    int sent_cause = static_cast<int>(cause);
    if (dcb && (dcb->feature_flags & FSMDEF_F_XFER_COMPLETE)) {
      if (LSMDebug) buginf("TOVAK-%s: %s: Transfer complete.\n", "LSM", "lsm_onhook");
      // A completed transfer replaces the given cause, so the UI sees a finished feature rather
      // than a plain disconnect.
      sent_cause = CC_CAUSE_ONHOOK_FEAT_COMP;
    }
    lsm_ui_call_state(LSM_UI_ONHOOK, line, lcb, 0, sent_cause, security);
  }
  // Taken before the reset, which zeroes the line and both ids; computed afterwards the handle
  // would be 0 and bandwidth would be released for the wrong call.
  const uint32_t handle = lsm_lcb_handle(lcb);
  lsm_release_port(lcb);
  lsm_reset_lcb(lcb);
  vcmActivateWlan(0);
  vcmRemoveBandwidth(handle);
}

// Maps the failure cause to an LCB state, a UI state and a tone. The defaults are reorder for the
// UI and the tone; a null data counts as a general error, which ends as CONGESTION with the
// reorder tone.
void state_call_failed(lsm_lcb_t* lcb, uint16_t call_id, uint16_t line, const cc_state_data_t* data) {
  fsmdef_dcb_rec_t* dcb = lcb->dcb;
  const uint32_t cause = data ? data->cause : static_cast<uint32_t>(CC_CAUSE_ERROR);
  // The UI-state busy cause keeps its media and, further down, starts no tone; it changes what the
  // user sees, not what is heard.
  if (cause != CC_CAUSE_UI_STATE_BUSY) lsm_release_media_resource(lcb, nullptr);
  int ui_state = LSM_UI_REORDER;
  int tone = VCM_REORDER_TONE;
  switch (cause) {
    // For example, CC_CAUSE_BUSY gives state BUSY, UI state BUSY and the line busy tone, and it
    // skips the disposition log below because the UI state is no longer reorder.
    case CC_CAUSE_BUSY:
      lsm_change_state(lcb, __LINE__, LSM_S_BUSY);
      ui_state = LSM_UI_BUSY;
      lsm_status_phrase(lcb, kPhraseMarker, kPhraseBusy);
      if (dcb) lsm_update_called_number(line, call_id, dcb);
      tone = VCM_LINE_BUSY_TONE;
      break;
    case CC_CAUSE_INVALID_NUMBER:
      lsm_change_state(lcb, __LINE__, LSM_S_INVALID_NUMBER);
      break;
    case CC_CAUSE_UI_STATE_BUSY:
      if (dcb) lsm_update_called_number(line, call_id, dcb);
      lsm_change_state(lcb, __LINE__, LSM_S_BUSY);
      ui_state = LSM_UI_BUSY;
      if (dcb) lsm_send_call_info(lcb, dcb, lsm_shown_call_type(dcb));
      tone = VCM_LINE_BUSY_TONE;
      break;
    case CC_CAUSE_CALL_PREMPTED_BY_NETWORK:
      lsm_change_state(lcb, __LINE__, LSM_S_CONGESTION);
      tone = VCM_PREEMPTION_TONE;
      break;
    case CC_CAUSE_CONGESTION:
    case CC_CAUSE_PAYLOAD_MISMATCH:
      if (dcb) lsm_update_called_number(line, call_id, dcb);
      lsm_change_state(lcb, __LINE__, LSM_S_CONGESTION);
      break;
    default:
      lsm_change_state(lcb, __LINE__, LSM_S_CONGESTION);
      break;
  }
  // Only failures shown as reorder are logged, and not those where the far user did not answer or
  // was temporarily unavailable.
  if (ui_state == LSM_UI_REORDER && cause != CC_CAUSE_NO_USER_ANS && cause != CC_CAUSE_TEMP_NOT_AVAILABLE) {
    ui_log_disposition(lcb->ui_id.load(), 4);
  }
  lsm_ui_call_state(ui_state, line, lcb, 0, LSM_UI_CAUSE_NORMAL, dcb ? static_cast<int>(dcb->security) : 0);
  // These causes get their UI notice but no local tone from here.
  if (cause != CC_CAUSE_UI_STATE_BUSY && cause != CC_CAUSE_REMOTE_DISCONN_REQ_PLAYTONE &&
      cause != CC_CAUSE_CALL_PREMPTED_BY_UA) {
    lsm_play_call_tone(lcb, tone);
  }
}

void state_call_parked(lsm_lcb_t* lcb, uint16_t call_id, uint16_t line, const cc_state_data_t* data) {
  lsm_change_state(lcb, __LINE__, LSM_S_PARKED);
  ui_call_parked(line, lcb->ui_id.load(), data && data->park_number ? data->park_number : "");
  // The parked notice does not go through lsm_ui_call_state, so the event is recorded by hand to
  // keep the repeat filter right.
  lcb->previous_call_event = LSM_UI_PARKED;
  lsm_set_ringer(call_id, lcb, line, 1);
}

// Gives back the media and the port but leaves the record in the table with its state and ids,
// unlike state_onhook, which resets it.
void state_onhook_parked(lsm_lcb_t* lcb, uint16_t call_id, uint16_t line) {
  dp_onhook(line, call_id);
  lsm_release_media_resource(lcb, nullptr);
  lsm_release_port(lcb);
  if (!any_active()) sidetone(false);
}

void state_hold_revert(lsm_lcb_t* lcb, uint16_t call_id, uint16_t line) {
  fsmdef_dcb_rec_t* dcb = lcb->dcb;
  lsm_ui_call_state(LSM_UI_HOLDREVERT, line, lcb, 0, LSM_UI_CAUSE_NORMAL, dcb ? static_cast<int>(dcb->security) : 0);
  // The UI already shows the reversion; if some call is ringing in, the notification and the
  // reminder ring are held back so they do not compete with it.
  if (lsm_first_in_state(LSM_S_RINGIN)) return;
  static const char reversion[] = {0x1E, 0x23, 0};
  ui_set_notification(line, lcb->ui_id.load(), reversion, 10, FALSE, 1);
  lsm_reversion_ringer(lcb, call_id, line);
}

void state_park_revert(lsm_lcb_t* lcb, uint16_t call_id, uint16_t line) {
  fsmdef_dcb_rec_t* dcb = lcb->dcb;
  lsm_ui_call_state(LSM_UI_PARKREVERT, line, lcb, 0, LSM_UI_CAUSE_NORMAL, dcb ? static_cast<int>(dcb->security) : 0);
  if (!lsm_first_in_state(LSM_S_RINGIN)) lsm_reversion_ringer(lcb, call_id, line);
}

}  // namespace

// ---- the table ----

lsm_lcb_t* lsm_lcb_table() { return lsm_lcbs; }

// Starts from 0, so a setting for which the getter writes nothing reads as 0, which callers take
// as off.
int32_t lsm_config_int(int id) {
  int32_t value = 0;
  config_get_value(id, &value, sizeof(value));
  return value;
}
bool lsm_table_ready() { return table_ready.load(); }

// Returns a record to its free state. call_id is cleared first, so lookups and scans stop finding
// the record before its other fields change. vid_mute is not touched here; only lsm_init clears
// it.
void lsm_reset_lcb(lsm_lcb_t* lcb) {
  if (!lcb) return;
  lcb->call_id.store(0);
  lcb->line.store(0);
  lcb->previous_call_event = LSM_UI_REMCONNECTED;
  lcb->state.store(LSM_S_IDLE);
  lcb->mru = 0;
  lcb->enable_ringback = 1;
  lcb->flags.store(0);
  lcb->dcb = nullptr;
  // The record owns this string. The pointer is nulled after the free so that a later reset, such
  // as the one at shutdown, does not free the same block again.
  zpr_free(lcb->gcid);
  lcb->gcid = nullptr;
  lcb->vid_window[0] = 0;
  lcb->telephone_event.store(0);
  lcb->ui_id.store(0);
}

// Call id 0 marks a free record, so it is refused up front; searching for it would return the
// first unused one. The pointer refers to the static table and may be reused for another call
// after a reset.
lsm_lcb_t* lsm_get_lcb(uint16_t call_id) {
  if (call_id == 0 || !table_ready.load()) return nullptr;
  for (lsm_lcb_t& lcb : lsm_lcbs) {
    if (lcb.call_id.load() == call_id) return &lcb;
  }
  return nullptr;
}

void* lsm_get_lcb_by_call_id(uint16_t call_id) { return lsm_get_lcb(call_id); }

// Also checks call_id, so that only a record in use can match.
lsm_lcb_t* lsm_get_lcb_by_ui_id(uint16_t ui_id) {
  if (ui_id == 0 || !table_ready.load()) return nullptr;
  for (lsm_lcb_t& lcb : lsm_lcbs) {
    if (lcb.call_id.load() != 0 && lcb.ui_id.load() == ui_id) return &lcb;
  }
  return nullptr;
}

const char* lsm_state_name(int state) {
  return state >= 0 && state < LSM_S_MAX ? kLsmStateNames[state] : "TOVAK-GSM: UNDEFINED";
}

// Only traces and stores. It neither checks that the transition makes sense nor triggers anything,
// so tones, media and UI remain the caller's job; line_number serves the trace alone.
void lsm_change_state(lsm_lcb_t* lcb, int line_number, lsm_line_state_t new_state) {
  if (LSMDebug) {
    buginf("TOVAK-%s: %d/%d, %s: %d: %s -> %s\n", "LSM", lcb->line.load(), lcb->call_id.load(), "lsm_change_state",
           line_number, lsm_state_name(lcb->state.load()), lsm_state_name(new_state));
  }
  lcb->state.store(new_state);
}

// Covers calls being set up, ringing or connected. Held, parked and failed calls count as
// inactive, which lets the sidetone go off while they remain.
bool lsm_is_active(const lsm_lcb_t* lcb) {
  if (!lcb || lcb->call_id.load() == 0) return false;
  switch (lcb->state.load()) {
    case LSM_S_PENDING:
    case LSM_S_OFFHOOK:
    case LSM_S_PROCEED:
    case LSM_S_RINGOUT:
    case LSM_S_RINGIN:
    case LSM_S_CONNECTED: return true;
    default: return false;
  }
}

// Narrower than lsm_is_active: PENDING and RINGIN are left out, because the user is not yet on
// such a call.
bool lsm_is_talking(const lsm_lcb_t* lcb) {
  if (!lcb || lcb->call_id.load() == 0) return false;
  switch (lcb->state.load()) {
    case LSM_S_OFFHOOK:
    case LSM_S_PROCEED:
    case LSM_S_RINGOUT:
    case LSM_S_CONNECTED: return true;
    default: return false;
  }
}

// Returns the lowest table slot that matches, which need not be the oldest call. Free records are
// skipped, so asking for IDLE finds only records that still hold a call id.
lsm_lcb_t* lsm_first_in_state(lsm_line_state_t state) {
  for (lsm_lcb_t& lcb : lsm_lcbs) {
    if (lcb.call_id.load() != 0 && lcb.state.load() == state) return &lcb;
  }
  return nullptr;
}

bool lsm_any_talking() {
  for (const lsm_lcb_t& lcb : lsm_lcbs) {
    if (lsm_is_talking(&lcb)) return true;
  }
  return false;
}

uint32_t lsm_lcb_handle(const lsm_lcb_t* lcb) {
  if (!lcb) return 0;
  const uint16_t ui_id = lcb->ui_id.load();
  return (static_cast<uint32_t>(lcb->line.load() & 0xFFF) << 16) | (ui_id ? ui_id : lcb->call_id.load());
}

uint32_t lsm_get_ms_ui_call_handle(uint16_t line, uint16_t call_id, uint16_t ui_id) {
  const uint32_t line_bits = static_cast<uint32_t>(line & 0xFFF) << 16;
  if (ui_id != 0) return line_bits | ui_id;
  if (const lsm_lcb_t* lcb = lsm_get_lcb(call_id)) {
    const uint16_t id = lcb->ui_id.load();
    if (id != 0) return line_bits | id;
  }
  return line_bits | call_id;
}

// True only for the consultation leg, not the first leg, of an active conference whose local part
// is complete.
bool lsm_is_local_conf_consult_leg(uint16_t call_id) {
  const fsmcnf_ccb_t* ccb = fsmcnf_get_ccb_by_call_id(call_id);
  return ccb && ccb->active && (ccb->cnf_flags & FSMCNF_F_LOCAL_COMPLETE) && ccb->cns_call_id == call_id;
}

// Common path for state notices, dropping repeats. Two RINGIN notices in a row reach the UI once,
// while CONNECTED and HOLD pass each time so that changed attributes or security get through. Code
// that calls ui_call_state directly must keep previous_call_event right itself.
void lsm_ui_call_state(int state, uint16_t line, lsm_lcb_t* lcb, int attr, int cause, int security) {
  if (!lcb) return;
  // The consultation leg of a local conference has its attribute replaced by 2, whatever the
  // caller passed.
  if (lsm_is_local_conf_consult_leg(lcb->call_id.load())) attr = 2;
  if (state != lcb->previous_call_event || state == LSM_UI_CONNECTED || state == LSM_UI_HOLD) {
    lcb->previous_call_event = state;
    ui_call_state(state, line, lcb->ui_id.load(), attr, cause, static_cast<uint8_t>(security));
  }
}

// Addresses the text by the record's line and call id, so it has to be called before the record is
// reset.
void lsm_status(const lsm_lcb_t* lcb, const char* text) {
  if (!lcb || !text) return;
  ui_set_call_status(text, lcb->line.load(), lcb->call_id.load());
}

void lsm_status_phrase(const lsm_lcb_t* lcb, uint8_t marker, uint8_t index) {
  const char text[3] = {static_cast<char>(marker), static_cast<char>(index), '\0'};
  lsm_status(lcb, text);
}

void lsm_update_called_number(uint16_t line, uint16_t call_id, fsmdef_dcb_rec_t* dcb) {
  if (!dcb) return;
  const cc_caller_id_t& id = dcb->caller_id;
  // The party the call reached, then the one first called before a redirection; each by its
  // URI when known, else its number, so that a redial dials it again as that kind.
  const struct {
    const char* number;
    uint32_t kind;
  } called[] = {{id.called_uri, CC_DIALED_TYPE_URI},
                {id.called_number, CC_DIALED_TYPE_DN},
                {id.orig_called_uri, CC_DIALED_TYPE_URI},
                {id.orig_called_number, CC_DIALED_TYPE_DN}};
  // The first non-empty entry wins and the rest are ignored. With an empty called_uri and a
  // called_number of 4001, the dial plan gets 4001 as a directory number. If all four are empty,
  // it keeps what it had.
  for (const auto& party : called) {
    if (party.number && party.number[0]) {
      dp_int_update(line, call_id, party.number, party.kind);
      return;
    }
  }
}

// ---- start-up and reset ----

void lsm_init() {
  for (lsm_lcb_t& lcb : lsm_lcbs) {
    // The reset frees gcid, so the pointer has to be null beforehand. This also means the function
    // expects records that do not own a string yet.
    lcb.gcid = nullptr;
    lsm_reset_lcb(&lcb);
    lcb.vid_mute.store(0);
  }
  table_ready.store(true);
  lsm_tones_init();
  lsm_lines_reset();
}

void lsm_init_config() { lsm_tones_reset(); }

// Clears every call but leaves the table open for lookups and vid_mute as it was, so new calls can
// follow without another lsm_init.
void lsm_reset() {
  for (lsm_lcb_t& lcb : lsm_lcbs) lsm_reset_lcb(&lcb);
  lsm_tones_reset();
  lsm_lines_reset();
}

void lsm_shutdown() {
  // Tones are shut down while the records are still intact; the records are then cleared, and
  // lookups are closed last.
  lsm_tones_shutdown();
  for (lsm_lcb_t& lcb : lsm_lcbs) lsm_reset_lcb(&lcb);
  table_ready.store(false);
}

int lsm_show_cmd(int, const char*[]) {
  debugif_printf("\n------------------ LSM lcbs -------------------");
  debugif_printf("\ni   call_id  line  state             lcb");
  debugif_printf("\n-----------------------------------------------\n");
  for (int i = 0; i < LSM_MAX_CALLS; ++i) {
    const lsm_lcb_t& lcb = lsm_lcbs[i];
    debugif_printf("%-2d  %-7d  %-4d  %-16s  0x%8p\n", i, lcb.call_id.load(), lcb.line.load(),
                   lsm_state_name(lcb.state.load()), static_cast<const void*>(&lcb));
  }
  return 0;
}

// ---- the entries ----

void cc_call_state(uint16_t call_id, uint16_t line, cc_fsm_call_state_t state, const cc_state_data_t* data) {
  static const char fname[] = "cc_call_state";
  if (LSMDebug) {
    buginf("TOVAK-LSM: %-4d/%d: %-35s: %s\n", call_id, line, fname,
           state >= 0 && state < CC_STATE_MAX ? kCcStateNames[state] : "UNKNOWN");
  }
  lsm_lcb_t* lcb = lsm_get_lcb(call_id);
  // An event for an unknown call, such as a second on-hook after the record was reset, is logged
  // and dropped before rcc_update_state is told.
  if (!lcb) {
    err_msg("TOVAK-INPUT: %s: Error: Input is empty\n", fname);
    return;
  }
  rcc_update_state(line, call_id, state);
  switch (state) {
    case CC_STATE_OFFHOOK: state_offhook(lcb, call_id, line); break;
    case CC_STATE_DIALING: state_dialing(lcb, call_id, line, data); break;
    case CC_STATE_DIALING_COMPLETED: state_dialing_completed(lcb, call_id, line); break;
    case CC_STATE_CALL_SENT: state_call_sent(lcb, call_id, line); break;
    case CC_STATE_FAR_END_PROCEEDING: state_far_end_proceeding(lcb); break;
    case CC_STATE_FAR_END_ALERTING:
      if (lsm_far_end_alerting(lcb) != 0) dcb_failure(call_id, line, "lsm_far_end_alerting", lcb);
      break;
    case CC_STATE_ALERTING: state_alerting(lcb, call_id, line, data); break;
    case CC_STATE_ANSWERED: state_answered(lcb, line); break;
    case CC_STATE_CONNECTED: state_connected(lcb, call_id, line); break;
    case CC_STATE_HOLD: state_hold(lcb, call_id, line, data); break;
    // The record is free once this returns, so nothing after the switch may use lcb.
    case CC_STATE_ONHOOK: state_onhook(lcb, call_id, line, data); break;
    case CC_STATE_CALL_FAILED: state_call_failed(lcb, call_id, line, data); break;
    case CC_STATE_CALL_PARKED: state_call_parked(lcb, call_id, line, data); break;
    case CC_STATE_ONHOOK_PARKED: state_onhook_parked(lcb, call_id, line); break;
    case CC_STATE_HOLD_REVERT: state_hold_revert(lcb, call_id, line); break;
    case CC_STATE_PARK_REVERT: state_park_revert(lcb, call_id, line); break;
    // These states need no local change; rcc_update_state above has already been told of them.
    case CC_STATE_CALL_RECEIVED:
    case CC_STATE_RESUME:
    case CC_STATE_UNKNOWN:
    default: break;
  }
}

// Returns 0 when the request was handled and 1 when the call, its dcb, needed data or a known
// action is missing. Opening receive and stopping a tone return the result of the helper instead.
int cc_call_action(uint16_t call_id, uint16_t line, cc_call_action_t action, cc_action_data_t* data) {
  static const char fname[] = "cc_call_action";
  if (LSMDebug) {
    buginf("TOVAK-LSM: %-4d/%d: %-35s: %s\n", call_id, line, fname,
           action >= 0 && action < CC_ACTION_MAX ? kActionNames[action] : "UNKNOWN");
  }
  // Actions that belong to no call.
  switch (action) {
    case CC_ACTION_PLAY_BLF_ALERT_TONE:
      lsm_play_tone(CC_FEATURE_BLF_ALERT_TONE);
      return 0;
    case CC_ACTION_LINE_RINGER:
      if (!data) return 1;
      lsm_set_line_ringer_mode(line, data->line_ringer.mode);
      return 0;
    case CC_ACTION_MWI_LAMP:
      if (!data) return 1;
      ui_change_mwi_lamp(data->mwi_lamp.on);
      return 0;
    case CC_ACTION_MWI:
      if (!data) return 1;
      ui_set_mwi(line, data->mwi.status, static_cast<int>(data->mwi.type), static_cast<int>(data->mwi.new_count),
                 static_cast<int>(data->mwi.old_count), static_cast<int>(data->mwi.prio_new_count),
                 static_cast<int>(data->mwi.prio_old_count));
      return 0;
    default:
      break;
  }
  lsm_lcb_t* lcb = lsm_get_lcb(call_id);
  if (!lcb) {
    err_msg("TOVAK-INPUT: %s: Error: Input is empty\n", fname);
    return 1;
  }
  fsmdef_dcb_rec_t* dcb = lcb->dcb;
  switch (action) {
    case CC_ACTION_SPEAKER:
      return 0;
    case CC_ACTION_ANSWER_PENDING:
      // Sets one bit atomically and keeps the others; state_connected clears it again.
      lcb->flags.fetch_or(LSM_FLAGS_ANSWER_PENDING);
      return 0;
    case CC_ACTION_DIAL_MODE:
      // Nothing is applied here; the request is only checked for having data.
      return data ? 0 : 1;
    case CC_ACTION_OPEN_RCV:
      if (!data) return 1;
      return lsm_open_rx(&data->open_rcv, lcb, nullptr);
    case CC_ACTION_UPDATE_UI:
      if (!data) return 1;
      lsm_update_ui(lcb, data);
      return 0;
    case CC_ACTION_PLAY_TONE:
      if (!data) return 1;
      lsm_play_call_tone(lcb, static_cast<int>(data->tone.tone));
      return 0;
    case CC_ACTION_MEDIA:
      if (!dcb) return 1;
      // While a spoofed ring-out is requested, normal media updates are held back. The alerting
      // treatment is applied once, when the call is connected, and the applied flag stops later
      // media requests from repeating it.
      if (dcb->spoof_ringout_requested) {
        if (!dcb->spoof_ringout_applied && lcb->state.load() == LSM_S_CONNECTED) {
          lsm_far_end_alerting(lcb);
          dcb->spoof_ringout_applied = 1;
        }
        return 0;
      }
      lsm_update_media(lcb, "MEDIA");
      sidetone(true);
      return 0;
    case CC_ACTION_RINGER: {
      // Missing data counts as off, so such a request silences the ringer.
      const bool on = data && data->ringer.on;
      if (LSMDebug) {
        buginf("TOVAK-%s: %s: CTI RING SETTING: line = %d, ringer Mode = %s,Ring once = NO, alertInfo = NO\n", "LSM",
               fname, line, vcm_ring_mode_name(on ? VCM_FEATURE_RING : VCM_RING_OFF));
      }
      vcmControlRinger(on ? VCM_FEATURE_RING : VCM_RING_OFF, 0, lsm_lcb_handle(lcb));
      return 0;
    }
    case CC_ACTION_STOP_TONE:
      return lsm_stop_tone(lcb);
    case CC_ACTION_STOP_MEDIA: {
      if (!dcb) return 1;
      // Reference id 0, or no data, means all media of the call; another value selects a single
      // stream.
      const uint16_t refid = data ? data->stop_media.media_refid : 0;
      if (refid != 0) {
        fsmdef_media_t* media = gsmsdp_find_media_by_refid(dcb, refid);
        if (!media) {
          if (LSMDebug) {
            buginf("TOVAK-%s: %d/%d, %s: no media with reference ID %d found\n", "LSM", line, call_id, fname, refid);
          }
          // A stream that cannot be found counts as already stopped: the result is success, and
          // the ringer update below is skipped.
          return 0;
        }
        const bool held = lcb->state.load() == LSM_S_HOLDING || (media->hold & FSM_MEDIA_LOCAL_HOLD);
        // Held media is only closed in both directions, while other media is fully released. A
        // resume in progress overrides the hold, so a stream with the local hold bit set is still
        // released if the fcb is in RESUME_PENDING.
        if (!held || (dcb->fcb && dcb->fcb->state == FSMDEF_S_RESUME_PENDING)) {
          lsm_release_media_resource(lcb, media);
        } else {
          lsm_close_tx(FALSE, lcb, media);
          lsm_close_rx(FALSE, lcb, media);
        }
      } else {
        if (LSMDebug) buginf("TOVAK-%s: %d/%d, %s: Media data is null or has no ref id.\n", "LSM", line, call_id, fname);
        lsm_release_media_resource(lcb, nullptr);
      }
      // With do-not-disturb on, a call that is still ringing in must not have its ringer set again
      // just because media stopped.
      if (!(dnd_get_current_state() && lcb->state.load() == LSM_S_RINGIN)) lsm_set_ringer(call_id, lcb, line, 1);
      return 0;
    }
    case CC_ACTION_START_RCV:
      if (!dcb) return 1;
      for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
        if (gsmsdp_is_media_active(media)) lsm_rx_start("START_RCV", lcb, media);
      }
      return 0;
    default:
      return 1;
  }
}

void cc_call_attribute(uint16_t call_id, uint16_t line, int attribute) {
  if (LSMDebug) buginf("TOVAK-%s: %d/%d, %s: attribute=%d\n", "LSM", line, call_id, "cc_call_attribute", attribute);
  ui_set_call_attr(line, lsm_get_ui_id(call_id), attribute);
}

// Reached from the alerting state and from the media action for a spoofed ring-out. It returns 1
// only when there is no record or dcb, and cc_call_state traces that as a failure.
int lsm_far_end_alerting(lsm_lcb_t* lcb) {
  fsmdef_dcb_rec_t* dcb = lcb ? lcb->dcb : nullptr;
  if (!dcb) return 1;
  const uint16_t call_id = lcb->call_id.load();
  const uint16_t line = lcb->line.load();
  const int state = lcb->state.load();
  // Depends on the state before the change below. A connected or held call qualifies whenever
  // spoofing is requested; one already in RINGOUT qualifies only if no in-band media has been
  // received.
  const bool spoof = dcb->spoof_ringout_requested &&
                     (state == LSM_S_CONNECTED || state == LSM_S_HOLDING || (state == LSM_S_RINGOUT && !dcb->inband_received));
  lsm_change_state(lcb, __LINE__, LSM_S_RINGOUT);
  if (dcb->call_kind != 10) lsm_update_called_number(line, call_id, dcb);
  const int ringback = fsmutil_is_routine_call(dcb) ? VCM_ALERTING_TONE : VCM_PRECEDENCE_RINGBACK_TONE;
  if (!dcb->inband || spoof) {
    if (spoof && gsmsdp_find_audio_media(dcb)) lsm_play_call_tone(lcb, ringback);
  } else {
    // In-band case: the local tone is stopped and media brought up first, then the streams are
    // checked to see whether the far end's own ringback can be heard.
    lsm_stop_tone(lcb);
    lsm_update_media(lcb, "FAR_END_ALERTING");
    bool early_media = false;
    for (const fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
      if (media->cap_index == CC_AUDIO_1 && gsmsdp_is_media_active(media) && media->direction_set &&
          (media->direction == CC_SDP_DIRECTION_RECVONLY || media->direction == CC_SDP_DIRECTION_SENDRECV)) {
        early_media = true;
      }
    }
    // An active audio stream marked SENDRECV sets early_media, so no local tone covers the far
    // end's audio. If the streams are inactive or have no direction yet, the phone plays the
    // ringback itself.
    if (early_media) {
      lsm_set_ringer(call_id, lcb, line, 1);
    } else {
      lsm_play_call_tone(lcb, ringback);
    }
  }
  lsm_internal_update_call_info(lcb, dcb);
  // A conference record takes precedence over spoofing, which takes precedence over the plain
  // ring-out state.
  const int ui_state = fsmcnf_get_ccb_by_call_id(call_id) ? LSM_UI_CONFERENCE
                       : spoof                             ? LSM_UI_SPOOF_RINGOUT
                                                           : LSM_UI_RINGOUT;
  if (dcb->call_kind == 10 || dcb->call_kind == 18) {
    if (LSMDebug) {
      buginf("TOVAK-%s: %s: Skipping placed call update for invalid cfa or meetme scenario\n", "LSM",
             "lsm_far_end_alerting");
    }
    // These two call kinds show reorder instead of ringing, and the return leaves both the
    // placed-call update and the status text undone.
    lsm_ui_call_state(LSM_UI_REORDER, line, lcb, 0, LSM_UI_CAUSE_NORMAL, static_cast<int>(dcb->security));
    return 0;
  }
  lsm_ui_call_state(ui_state, line, lcb, 0, LSM_UI_CAUSE_NORMAL, static_cast<int>(dcb->security));
  // With attribute 4, the value state_connected uses for intercom calls, the update is not sent
  // and its flag stays set.
  if (dcb->update_placed_call && fsmutil_get_call_attr(dcb, line, call_id) != 4) {
    lsm_update_placed_callinfo(dcb);
    dcb->update_placed_call = 0;
  }
  char text[128] = "";
  // A failed lookup, an empty text and a text of five question marks are all ignored, leaving the
  // current status on the display.
  if (platGetPhraseText(1, text, sizeof(text)) == 0 && text[0] && strcmp(text, "?????") != 0) lsm_status(lcb, text);
  return 0;
}
