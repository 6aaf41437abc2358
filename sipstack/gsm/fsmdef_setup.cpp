// The default call machine's call set-up: incoming calls from SETUP to CONNECTING, outgoing
// calls from OFFHOOK or DIALSTRING to CONNECTED, auto answer, and the release, on-hook,
// off-hook and audit events of the set-up states.

#include <strings.h>

#include <cstring>
#include <string>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/strlib.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/fsmdef_private.h"
#include "sipstack/gsm/fsmicom.h"
#include "sipstack/gsm/fsmshr.h"
#include "sipstack/gsm/fsmutil.h"
#include "sipstack/gsm/fsmxfr.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsm_apps.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/gsmsdp.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/config_ids.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

// Milliseconds, so 20000 is the 20 s that start_error_onhook gives a failed call before the timer
// hangs it up for the user.
constexpr uint32_t kErrorOnhookMs = 20000;
// Milliseconds between a far-end alert without in-band media and the expiry of the ringback delay
// timer. An in-band alert or a connect cancels the timer before then.
constexpr uint32_t kRingbackDelayMs = 90;
// Compared as a prefix, with sizeof minus one leaving out the terminating zero, so a dial string
// that goes on after this text still counts as a pickup.
constexpr char kBlfPickupUri[] = "x-kestrava-serviceuri-blfpickup";

// A leading "%2B" (any case) is a plus sign; the text is rewritten into a string of its own.
void unescape_plus(string_t* text) {
  // A null pointer, a null string and text without the escape are left alone. strncasecmp stops at
  // the terminator, so text shorter than three characters is not read past its end.
  if (!text || !*text || strncasecmp(*text, "%2B", 3) != 0) return;
  // The result is built apart because its source is the very string being replaced. Only the
  // leading escape is changed: "%2B1555" becomes "+1555", while "%2B1%2B2" becomes "+1%2B2".
  std::string fixed = std::string("+") + (*text + 3);
  *text = strlib_update(*text, fixed.c_str(), __FILE__, __LINE__);
}

// Used for both the current and the previous state of a call that is being replaced, to tell
// whether the user is already talking on it.
bool connected_or_resuming(int state) {
  return state == FSMDEF_S_CONNECTED || state == FSMDEF_S_CONNECTED_MEDIA_PEND || state == FSMDEF_S_RESUME_PENDING;
}

// A call without an intercom record is simply not a whisper call, so the answer is false rather
// than an error.
bool is_incoming_whisper(uint16_t call_id) {
  const fsmicom_icb_t* icb = fsmicom_get_icb_by_call_id(call_id);
  return icb && icb->mode == FSMICOM_MODE_WHISPER;
}

// Lets string fields that may be null go to "%s" formats and string searches, which must not be
// given a null pointer.
const char* text_of(string_t text) { return text ? text : ""; }

// Replaces the error on-hook timer and starts its 20 s; false when that could not be done.
bool start_error_onhook(fsmdef_dcb_t* dcb, const char* fname) {
  // The old timer goes first, so the record never holds more than one and an earlier countdown
  // cannot end the call ahead of the new one.
  if (dcb->err_onhook_tmr) zprDestroyTimer(dcb->err_onhook_tmr);
  dcb->err_onhook_tmr = zprCreateTimer("Error Onhook", GSM_ERROR_ONHOOK_TIMER, GSM_TIMER_EXPIRY, gsm_msgq);
  if (!dcb->err_onhook_tmr) {
    err_msg("TOVAK-FSM: DEF %-4d/%d: %-35s: %s:\n    zprCreateTimer failed.\n", dcb->call_id, dcb->line, fname, "Error Onhook");
    return false;
  }
  // The timer carries the call id in its pointer argument instead of the address of the record, so
  // an expiry does not depend on the record still existing.
  if (zprStartTimer(dcb->err_onhook_tmr, kErrorOnhookMs, reinterpret_cast<void*>(static_cast<uintptr_t>(dcb->call_id))) != 0) {
    err_msg("TOVAK-FSM: DEF %-4d/%d: %-35s: %s:\n    zprStartTimer failed, errno= %d.\n", dcb->call_id, dcb->line, fname, "Error Onhook", 0);
    return false;
  }
  return true;
}

// Ringing, connecting and releasing calls in the way of a new call: outgoing ones (and those
// showing a local ring-out) are ended and waited for, connecting ones waited for; ringing
// incoming calls are left alone.
void handle_ring_connecting_releasing_calls(uint16_t call_id, bool* wait) {
  // The wait flag is only ever raised here, never cleared, so the caller has to set it to false
  // beforehand.
  fsmdef_dcb_t* dcbs = fsmdef_dcb_table();
  if (!dcbs) return;
  for (int i = 0; i < FSM_MAX_CALLS; ++i) {
    fsmdef_dcb_t* dcb = &dcbs[i];
    // A call id of zero marks an unused slot. The call being started is skipped too, or it would
    // end or wait for itself.
    if (!dcb->call_id || dcb->call_id == call_id) continue;
    const int state = fsmdef_state_of(dcb);
    // A call with a local ring-out is examined in whatever state it is. Others need a control
    // block and a state numbered below JOINING, or RELEASING, so this test depends on the numeric
    // order of the state constants.
    const bool examine = dcb->spoof_ringout_applied ||
                         (dcb->fcb && (state < FSMDEF_S_JOINING || state == FSMDEF_S_RELEASING));
    if (!examine) continue;
    if (dcb->call_type == FSMDEF_CALL_TYPE_OUTGOING || dcb->spoof_ringout_applied) {
      *wait = true;
      // A parked outgoing call is waited for but not ended. Ending only posts an event, so the
      // call is still in the table and the loop can go on.
      if (!dcb->parked) fsmdef_end_call(dcb, CC_CAUSE_NORMAL);
    } else if (state == FSMDEF_S_CONNECTING || (dcb->parked && state <= FSMDEF_S_CONNECTING)) {
      *wait = true;
    }
  }
}

// Clears the way for a new call; true when the caller has to wait for other calls first.
bool clear_the_way(boolean check_icom, int src_id, uint16_t call_id) {
  // An incoming whisper call can run beside the others. When the caller asks for this check, the
  // function returns before it holds or ends anything.
  if (check_icom && is_incoming_whisper(call_id)) return false;
  boolean held = FALSE;
  fsmdef_find_and_hold_connected_call(call_id, &held, src_id);
  bool wait = false;
  handle_ring_connecting_releasing_calls(call_id, &wait);
  bool ended = false;
  if (fsmdef_dcb_t* dcbs = fsmdef_dcb_table()) {
    for (int i = 0; i < FSM_MAX_CALLS; ++i) {
      // Preserved calls are not covered by the two steps above, so they are ended in a pass of
      // their own. Each one ended makes the caller wait.
      if (dcbs[i].call_id && dcbs[i].call_id != call_id && fsmdef_state_of(&dcbs[i]) == FSMDEF_S_PRESERVED) {
        FSMDEF_ENTRY("fsmdef_clear_preserved_calls");
        fsmdef_end_call(&dcbs[i], CC_CAUSE_NORMAL);
        ended = true;
      }
    }
  }
  // One reason is enough to wait. With a single connected call that was just put on hold, held is
  // true and the other two false, and the new request has to be posted again.
  return held || wait || ended;
}

void update_dialstring_type(fsmdef_dcb_t* dcb, uint32_t type, const char* fname) {
  static const char* const kNames[] = {"CC_DIALED_TYPE_NONE", "CC_DIALED_TYPE_DN ", "CC_DIALED_TYPE_SERVICE_DN ",
                                       "CC_DIALED_TYPE_URI"};
  // The first type to be set wins. A type other than zero that is already on record is kept,
  // whatever the new message says.
  if (dcb->caller_id.called_number_type != 0) return;
  dcb->caller_id.called_number_type = type;
  // The bound matches the four entries of the name table; a larger type is stored but not looked
  // up for the trace.
  if (FSMDebugSM && type < 4) buginf("TOVAK-FSM: DEF %-4d/%d: %-35s: update dialstring type %s\n", dcb->call_id, dcb->line, fname, kNames[type]);
}

}  // namespace

// ---- incoming calls ----

sm_rcs_t fsmdef_ev_idle_setup(fsm_event_t* event) {
  // Takes a SETUP through the checks that may refuse it, then copies the far party, acknowledges
  // to SIP, reports alerting, negotiates the offered SDP, hands joins to their target and enters
  // INCOMING_ALERTING. Refusals before the acknowledgement mostly post an END_CALL event and
  // return SM_RC_END, so the actual release happens when that event is handled.
  static const char fname[] = "fsmdef_ev_idle_setup";
  FSMDEF_ENTRY(fname);
  fsm_fcb_rec_t* fcb = event->fcb;
  cc_setup_t* setup = &event->msg->setup;
  const uint16_t call_id = setup->h.call_id;
  const uint16_t line = setup->h.line;
  // Without a called number there is nothing to match to a line, so the call is dropped before a
  // call record is made.
  if (!setup->caller_id.called_number || !setup->caller_id.called_number[0]) return SM_RC_CLEANUP;
  // Both numbers are rewritten before the called one is used to find the line and before the
  // calling one is copied into the record.
  unescape_plus(&setup->caller_id.called_number);
  unescape_plus(&setup->caller_id.calling_number);
  if (FSMDebugSM) {
    buginf("TOVAK-FSM: DEF %-4d/%d: %-35s: called_number= %s calling_number= %s\n", call_id, line, fname,
           text_of(setup->caller_id.called_number), text_of(setup->caller_id.calling_number));
  }
  fsmxfr_xcb_t* xcb = fsmxfr_get_xcb_by_call_id(call_id);
  const bool replaces = setup->replaces != 0;
  // A failure cause is not acted on at once. The record may exist even then, and the later code
  // needs it to end the call properly; a missing record is tested first.
  int cause = fsm_get_new_incoming_call_context(call_id, fcb, setup->caller_id.called_number, replaces && xcb);
  fsmdef_dcb_t* dcb = fcb->dcb;
  if (!dcb) {
    cc_call_state(call_id, line, CC_STATE_UNKNOWN, nullptr);
    return SM_RC_CLEANUP;
  }
  const uint32_t kind = setup->call_info.purpose;
  // Barge and join calls attach to a call that is already on the phone, which is why they skip
  // several of the checks for ordinary calls below.
  const bool join_kind = kind == CC_CALLINFO_BARGE || kind == CC_CALLINFO_JOIN;
  if (join_kind || replaces) {
    // Neither the free-line test nor the channel count applies here. The target's id, narrowed to
    // 16 bits, is kept for the lookups further down.
    dcb->join_requested = 1;
    dcb->join_call_id = static_cast<uint16_t>(setup->call_info.dialog_ref);
  } else {
    if (!lsm_is_line_available(dcb->line, TRUE)) {
      fsmdef_end_call(dcb, CC_CAUSE_BUSY);
      return SM_RC_END;
    }
    // Counted only after the line was found available, and only for calls that take a channel of
    // their own.
    lsm_increment_call_chn_cnt(dcb->line);
  }
  dcb->orientation = 1;
  if (cause != CC_CAUSE_OK) {
    // Without resources the call is reported as unknown and cleaned up directly. Other causes go
    // through the normal end-of-call event.
    if (cause == CC_CAUSE_NO_RESOURCE) {
      fsmdef_report_unknown(dcb);
      return SM_RC_CLEANUP;
    }
    fsmdef_end_call(dcb, static_cast<uint32_t>(cause));
    return SM_RC_END;
  }

  // Calls refused outright.
  const bool icom = fcb->icb != nullptr;
  // Do-not-disturb with option 1 rejects the call as busy. Exempt are intercom calls, a replacing
  // call that has a transfer record, and calls in BRIXA mode.
  if (dnd_get_current_state() && dnd_get_current_option() == 1 && (!xcb || !replaces) && sip_regmgr_get_cc_mode() != CC_MODE_BRIXA &&
      !icom) {
    fsmdef_end_call(dcb, CC_CAUSE_BUSY);
    return SM_RC_END;
  }
  // Bit 0 switches the block on. The calling name is searched for the plain word as well as the
  // phrase code, since the name may arrive in either form.
  if (fsmdef_config(CFGID_anonymousCallBlock) & 1) {
    const char* calling_name = text_of(setup->caller_id.calling_name);
    char code[3];
    if (zpr_strcasestr(calling_name, "Anonymous") || zpr_strcasestr(calling_name, fsmdef_phrase_code(code, 0x36))) {
      fsmdef_end_call(dcb, CC_CAUSE_ANONYMOUS);
      return SM_RC_END;
    }
  }
  // With call waiting off for the line, a second call is busy as soon as another is active. Barge,
  // join and the target leg of a transfer pass, because they belong to a call that is already
  // there.
  if (fsmdef_get_active_call_cnt(call_id) > 0 && !(fsmdef_line_config(CFGID_LINE_CWait, dcb->line) & 1) && !join_kind &&
      !(xcb && xcb->mode == FSMXFR_MODE_TARGET)) {
    fsmdef_end_call(dcb, CC_CAUSE_BUSY);
    return SM_RC_END;
  }
  // A replacing call needs a transfer record that names another call; an id of zero means there is
  // none.
  if (replaces && (!xcb || fsmxfr_get_other_call_id(xcb, call_id) == 0)) {
    FSMDEF_DEBUG(call_id, dcb->line, fname, "No call to replace");
    fsmdef_end_call(dcb, CC_CAUSE_NO_REPLACE_CALL);
    return SM_RC_END;
  }

  // The far party; the local party stays as the record was made.
  strlib_free(setup->caller_id.called_name);
  // The pointers are cleared after freeing because the whole caller id is handed to
  // fsmdef_mv_caller_id next, which must not meet freed strings.
  setup->caller_id.called_name = nullptr;
  strlib_free(setup->caller_id.called_number);
  setup->caller_id.called_number = nullptr;
  // Read before the caller id is handed over, so the test does not depend on what that call leaves
  // behind in the message.
  const bool forwarded = setup->caller_id.call_type == FSMDEF_CALL_TYPE_FORWARD;
  fsmdef_mv_caller_id(dcb, &setup->caller_id);
  if (forwarded) dcb->call_type = FSMDEF_CALL_TYPE_FORWARD;
  if (kind == CC_CALLINFO_CALLINFO) {
    const cc_call_info_t& info = setup->call_info;
    // Each field counts only if its flag is set; otherwise the value already in the record stays.
    if (info.flags & CC_CALLINFO_HAS_CALL_INSTANCE) fsmdef_set_call_instance(dcb, info.call_instance);
    if (info.flags & CC_CALLINFO_HAS_SECURITY) dcb->security = info.security;
    if (info.flags & CC_CALLINFO_HAS_POLICY) dcb->policy = info.policy;
  }
  dcb->alert_info = setup->alert_info;
  dcb->alerting_ring = setup->alerting_ring;
  dcb->alerting_tone = setup->alerting_tone;
  // From here on the release paths that pass this flag tell the far end, so a failed negotiation
  // below does not leave it waiting.
  dcb->send_release = 1;
  // A SETUP without body parts carries no offer, so the record notes that the offer comes later.
  dcb->delayed_offer = setup->msg_body.num_parts == 0;

  if (replaces && xcb) cc_int_proceeding(CC_SRC_GSM, CC_SRC_GSM, call_id, dcb->line, &dcb->caller_id);
  cc_int_setup_ack(CC_SRC_GSM, CC_SRC_SIP, call_id, dcb->line, &dcb->caller_id, nullptr);
  dcb->msgs_sent |= FSMDEF_MSG_SETUP_ACK;
  // Intercom calls get the acknowledgement but no PROCEEDING towards SIP, and no alerting further
  // down either.
  if (!icom) {
    cc_int_proceeding(CC_SRC_GSM, CC_SRC_SIP, call_id, dcb->line, &dcb->caller_id);
    dcb->msgs_sent |= FSMDEF_MSG_PROCEEDING;
  }

  bool target_exists = false;
  if (join_kind) {
    lsm_set_ui_id(call_id, 0);
    // Looked up now because a join whose target still exists must not ring. If the target has
    // gone, the call alerts like an ordinary one.
    target_exists = fsmdef_get_dcb_by_call_id(dcb->join_call_id) != nullptr;
  }
  bool replaces_connected = false;
  if (replaces && xcb) {
    uint16_t other = fsmxfr_get_other_call_id(xcb, call_id);
    if (const fsm_fcb_rec_t* other_fcb = fsm_get_fcb_by_call_id_and_type(other, FSM_TYPE_DEF)) {
      // The previous state counts as well, so a call that has just left the connected state, for
      // instance because it is being held, is still treated as connected.
      replaces_connected = connected_or_resuming(other_fcb->state) || connected_or_resuming(other_fcb->old_state);
    }
  }
  // Ringing is left out when the call takes over a connected one, is an intercom call or joins a
  // live target; in those cases the user is not meant to pick it up by hand.
  if (!replaces_connected && !icom && !target_exists) {
    if (kind == CC_CALLINFO_CALLINFO) {
      if (setup->call_info.priority) lsm_set_lcb_call_priority(call_id);
      if (setup->call_info.dusting) lsm_set_lcb_dusting_call(call_id);
    }
    fsmdef_report(dcb, CC_STATE_ALERTING);
    cc_int_alerting(CC_SRC_GSM, CC_SRC_SIP, call_id, dcb->line, &dcb->caller_id, nullptr, FALSE, CC_CAUSE_NORMAL);
    if (setup->call_info.global_call_id[0]) {
      ui_update_gcid(dcb->line, lsm_get_ui_id(call_id), setup->call_info.global_call_id);
      lsm_update_gcid(call_id, setup->call_info.global_call_id);
    }
  }

  // Negotiation comes after the alerting report, so a failure here releases a call that may
  // already be ringing, with the cause from the SDP code.
  cause = gsmsdp_negotiate_offer_sdp(fcb, &setup->msg_body, TRUE);
  if (cause != CC_CAUSE_OK) return fsmdef_release(fcb, static_cast<uint32_t>(cause), dcb->send_release);

  const bool relay = dcb->session == FSMDEF_SESSION_RELAY_NEAREND || dcb->session == FSMDEF_SESSION_RELAY_FAREND;
  if (join_kind || relay || dcb->session == FSMDEF_SESSION_WHISPER_COACHING) {
    // The join is carried out by the target: it gets a JOIN feature event that holds this call's
    // id, and both calls share the target's group id. If the target is gone, the call goes on
    // without a join.
    if (fsmdef_dcb_t* target = fsmdef_get_dcb_by_call_id(dcb->join_call_id)) {
      dcb->group_id = target->group_id;
      cc_feature_data_t data = {};
      data.newcall.join_target_call_id = call_id;
      // The session kind is tested before the call-info purpose. A barge on a relay session
      // therefore sends CC_CAUSE_RELAY, a barge without a special session CC_CAUSE_BARGE, and a
      // join without one CC_CAUSE_MONITOR.
      if (relay) {
        data.newcall.cause = CC_CAUSE_RELAY;
        dcb->record_invoker = setup->call_info.record_invoker;
      } else if (dcb->session == FSMDEF_SESSION_WHISPER_COACHING) {
        data.newcall.cause = CC_CAUSE_MONITOR;
      } else {
        data.newcall.cause = kind == CC_CALLINFO_BARGE ? CC_CAUSE_BARGE : CC_CAUSE_MONITOR;
        // Besides marking the call, this value keeps the headset tone at the end of this method
        // from being played.
        dcb->session = FSMDEF_SESSION_MONITOR;
      }
      if (FSMDebugSM) buginf("TOVAK-FSM: DEF %-4d/%d: %-35s: dcb-session is = %d\n", call_id, dcb->line, fname, dcb->session);
      cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, dcb->join_call_id, line, CC_FEATURE_JOIN, &data);
    } else {
      FSMDEF_DEBUG(call_id, dcb->line, fname, "No join target in dcb");
    }
  } else {
    FSMDEF_DEBUG(call_id, dcb->line, fname, "No join target in call info");
  }

  ui_cc_capability(dcb->line, lsm_get_ui_id(call_id), setup->recv_info_list);
  dcb->msgs_sent |= FSMDEF_MSG_ALERTING;
  // The state has to change before auto answer runs, so that the answer event it posts finds the
  // call alerting.
  fsm_change_state(fcb, __LINE__, FSMDEF_S_INCOMING_ALERTING);
  // With do-not-disturb on, an ordinary call that got this far is left unanswered; intercom calls
  // are still answered.
  if (dnd_get_current_state() && !icom) return SM_RC_END;

  // Auto answer.
  FSMDEF_ENTRY("fsmdef_auto_answer");
  if (fsmdef_line_config(CFGID_LINE_AAns, dcb->line) || icom) {
    if (icom) {
      // Intercom calls are answered without delay by calling the timer's handler directly.
      fsmdef_auto_answer_timeout(call_id);
    } else {
      int seconds = fsmdef_config(CFGID_autoAnswerTimer);
      // Anything below one second is raised to one: a setting of 0 gives 1000 ms, a setting of 5
      // gives 5000 ms.
      if (seconds < 1) seconds = 1;
      if (zprStartTimer(dcb->auto_answer_tmr, static_cast<uint32_t>(seconds) * 1000,
                        reinterpret_cast<void*>(static_cast<uintptr_t>(call_id))) != 0) {
        err_msg("TOVAK-FSM: DEF %-4d/%d: %-35s: %s:\n    zprStartTimer failed, errno= %d.\n", call_id, dcb->line, fname, "Auto Answer", 0);
        return SM_RC_END;
      }
    }
    // Dcb may have been answered (and changed) by now; it still names this call.
    int headset = platGetAudioDeviceStatus(1);
    // Zero means no active headset, so there is nobody to play the tone to; -1 means the query
    // itself failed.
    if (headset == 0) return SM_RC_END;
    if (headset == -1) {
      err_msg("TOVAK-FSM: DEF %-4d/%d: %-35s: %s\n", call_id, dcb->line, fname, "platGetAudioDeviceStatus() for headset failed.");
      return SM_RC_END;
    }
    if (dcb->session != FSMDEF_SESSION_RELAY_NEAREND && dcb->session != FSMDEF_SESSION_RELAY_FAREND &&
        dcb->session != FSMDEF_SESSION_MONITOR) {
      // Starts out empty so that the search below has a valid string to read even if the lookup
      // stores nothing.
      char mode[33] = "";
      config_get_line_string(CFGID_LINE_AAnsMode, mode, dcb->line, sizeof(mode));
      if (zpr_strcasestr(mode, "headset")) fsmdef_tone(dcb, CC_ACTION_PLAY_TONE, VCM_ZIP_ZIP);
    }
  }
  return SM_RC_END;
}

// Runs when the auto answer timer expires, and directly for intercom calls. It first looks for
// other calls that forbid answering, then chooses speaker or headset from the line's mode. A
// return without an event leaves the call ringing for the user; answers and rejections are posted
// as feature events.
void fsmdef_auto_answer_timeout(uint16_t call_id) {
  static const char fname[] = "fsmdef_auto_answer_timeout";
  if (call_id == 0) {
    err_msg("TOVAK-FSM: DEF %-4d/%d: %-35s: %s\n", 0, 0, fname, "invalid data");
    return;
  }
  fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  if (!dcb) {
    FSMDEF_DEBUG(call_id, 0, fname, "AutoAnswer timer expired but no dcb was found.");
    return;
  }
  const bool icom = fsmicom_get_icb_by_call_id(call_id) != nullptr;
  // Intercom calls skip the scan, so other calls on the phone do not keep them from being
  // answered.
  if (!icom) {
    const int alt = fsmdef_config(CFGID_autoAnswerAltBehavior);
    fsmdef_dcb_t* dcbs = fsmdef_dcb_table();
    for (int i = 0; i < FSM_MAX_CALLS; ++i) {
      const fsmdef_dcb_t* other = &dcbs[i];
      if (!other->call_id || other->call_id == call_id || !other->fcb) continue;
      const int state = other->fcb->state;
      // In these states the user is dialing or a call is being set up or joined, so auto answer
      // gives way whatever the alternative setting is.
      switch (state) {
        case FSMDEF_S_COLLECT_INFO:
        case FSMDEF_S_CALL_SENT:
        case FSMDEF_S_OUTGOING_PROCEEDING:
        case FSMDEF_S_KPML_COLLECT_INFO:
        case FSMDEF_S_CONNECTING:
        case FSMDEF_S_JOINING:
          return;
        default:
          break;
      }
      const fsmicom_icb_t* other_icb = fsmicom_get_icb_by_call_id(other->call_id);
      if (other_icb && other_icb->mode == FSMICOM_MODE_WHISPER) break;
      // Setting 1 gives way to nearly every other call, including ringing and held ones. Setting 0
      // gives way only to a call that is alerting at the far end, connected or preserved. With
      // another call in HOLDING, 1 returns here while 0 goes on to answer.
      if (alt == 1 && (state == FSMDEF_S_OUTGOING_ALERTING || state == FSMDEF_S_INCOMING_ALERTING ||
                       state == FSMDEF_S_CONNECTED || state == FSMDEF_S_CONNECTED_MEDIA_PEND ||
                       state == FSMDEF_S_HOLD_PENDING || state == FSMDEF_S_HOLDING ||
                       state == FSMDEF_S_RESUME_PENDING || state == FSMDEF_S_PRESERVED)) {
        return;
      }
      if (alt == 0 && (state == FSMDEF_S_OUTGOING_ALERTING || state == FSMDEF_S_CONNECTED ||
                       state == FSMDEF_S_CONNECTED_MEDIA_PEND || state == FSMDEF_S_PRESERVED)) {
        return;
      }
    }
  }
  int headset = platGetAudioDeviceStatus(1);
  if (headset == -1) {
    err_msg("TOVAK-FSM: DEF %-4d/%d: %-35s: %s\n", call_id, dcb->line, fname, "platGetAudioDeviceStatus() for headset failed.");
    // A failed query counts as no headset, so the choices below still have a definite value to
    // work with.
    headset = 0;
  }
  char mode[33] = "";
  config_get_line_string(CFGID_LINE_AAnsMode, mode, dcb->line, sizeof(mode));
  const bool speaker_enabled = fsmdef_config(CFGID_speakerEnabled) != 0;
  // Sent with the UI as its source, so it is handled like an answer given by the user.
  auto answer = [&] { cc_int_feature(CC_SRC_UI, CC_SRC_GSM, call_id, dcb->line, CC_FEATURE_ANSWER, nullptr); };
  auto end = [&] {
    cc_feature_data_t data = {};
    data.endcall.cause = CC_CAUSE_TEMP_NOT_AVAILABLE;
    cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, call_id, dcb->line, CC_FEATURE_END_CALL, &data);
  };
  // Tested before "headset", so a mode that contains both words is treated as speaker mode.
  if (zpr_strcasestr(mode, "speaker")) {
    if (speaker_enabled) {
      // An active headset keeps the audio; otherwise the speaker is switched on before the answer
      // is posted.
      if (headset != 1) platSetSpeakerMode(TRUE);
      answer();
    } else if (icom) {
      // With the speaker disabled an intercom call can still use the headset. Without one it is
      // ended, as it could not be heard.
      if (headset == 1) answer();
      else end();
    } else if (fsmdef_config(CFGID_autoAnswerOverride) == 0) {
      // An ordinary call is ended only when the override setting is 0; with another value it keeps
      // ringing for a manual answer.
      end();
    }
  } else if (zpr_strcasestr(mode, "headset")) {
    // An ordinary call in headset mode is answered only with an active headset and otherwise keeps
    // ringing. An intercom call falls back to the speaker, or is ended when that is disabled.
    if (headset == 1) {
      answer();
    } else if (icom) {
      if (speaker_enabled) {
        FSMDEF_DEBUG(call_id, dcb->line, fname, "Headset not active, Ans ICOM call through speaker");
        platSetSpeakerMode(TRUE);
        answer();
      } else {
        FSMDEF_DEBUG(call_id, dcb->line, fname, "Headset not active, speaker disabled, drop ICOM call");
        end();
      }
    }
  } else if (FSMDebugSM) {
    buginf("TOVAK-FSM: DEF %-4d/%d: %-35s: Unknown autoAnswer Mode: %s  AutoAnswer is disabled.\n", call_id, dcb->line, fname, mode);
  }
}

sm_rcs_t fsmdef_ev_inalerting_offhook(fsm_event_t* event) {
  FSMDEF_ENTRY("fsmdef_ev_inalerting_offhook");
  return fsmdef_handle_inalerting_offhook_answer(event->fcb);
}

// Answers a ringing call: builds the local SDP, starts receiving, sends CONNECTED with that SDP
// and waits in CONNECTING for the far end's acknowledgement. If the SDP cannot be built, the call
// is released and the state is not set to CONNECTING.
sm_rcs_t fsmdef_handle_inalerting_offhook_answer(fsm_fcb_rec_t* fcb) {
  fsmdef_dcb_t* dcb = fcb->dcb;
  cc_msg_body_info_t body;
  cc_initialize_msg_body_parts_info(&body);
  int cause = gsmsdp_encode_sdp_and_update_version(dcb, &body);
  if (cause != CC_CAUSE_OK) {
    if (FSMDebugSM) buginf("TOVAK-FSM: Unable to build SDP. \n");
    // The body is freed here because on this path it is not handed to cc_int_connected.
    cc_free_msg_body_parts(&body);
    return fsmdef_release(fcb, static_cast<uint32_t>(cause), dcb->send_release);
  }
  // Once answered, a forwarded call is shown as a plain incoming one unless the phone is set to
  // retain the forwarding details; the flag requests the display update.
  if (dcb->call_type == FSMDEF_CALL_TYPE_FORWARD && !fsmdef_check_retain_fwd_info_state()) {
    dcb->call_type = FSMDEF_CALL_TYPE_INCOMING;
    dcb->ui_update_required = 1;
  }
  // Stopped before the answer is reported, so the timer cannot expire later and post a second
  // answer for the same call.
  fsmdef_cancel_timer(dcb->auto_answer_tmr, "Auto Answer", dcb);
  fsmdef_report(dcb, CC_STATE_ANSWERED);
  // Receiving starts before CONNECTED goes out, so the phone is ready for media the far end sends
  // as soon as it has the answer.
  fsmdef_action(dcb, CC_ACTION_START_RCV);
  cc_int_connected(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, &dcb->caller_id, nullptr, &body);
  dcb->msgs_sent |= FSMDEF_MSG_CONNECTED;
  fsm_change_state(fcb, __LINE__, FSMDEF_S_CONNECTING);
  return SM_RC_END;
}

// ---- outgoing calls ----

void fsmdef_notify_hook_offhook(fsmdef_dcb_t* dcb, const char* global_call_id, uint16_t prim_call_id,
                                uint32_t hold_resume_reason, uint32_t monitor_mode, int32_t cfwdall_mode) {
  // Tells SIP about the new call, with the primary call id, hold or resume reason and monitor mode
  // that explain why it was started. fsmdef_offhook passes -1 as the forward-all mode.
  FSMDEF_ENTRY("fsmdef_notify_hook_event");
  cc_int_offhook(CC_SRC_GSM, CC_SRC_SIP, prim_call_id, hold_resume_reason, dcb->call_id, dcb->line, global_call_id,
                 monitor_mode, cfwdall_mode);
}

// TRUE means the request was posted again and the caller must stop now; the repeat starts the
// call. FALSE means nothing was in the way and the caller goes on itself.
boolean fsmdef_wait_to_start_new_call(boolean check_icom, int src_id, uint16_t call_id, uint16_t line,
                                      uint32_t feature_id, cc_feature_data_t* data) {
  if (!clear_the_way(check_icom, src_id, call_id)) return FALSE;
  // The request comes back once the other calls have changed state.
  cc_int_feature(src_id, CC_SRC_GSM, call_id, line, feature_id, data);
  return TRUE;
}

// Common start of outgoing calls. FSMDEF_GO_ON tells the caller to continue, SM_RC_END that the
// message was posted again because other calls must first get out of the way, and SM_RC_CLEANUP
// that the call cannot start. After GO_ON the control block has a call record.
sm_rcs_t fsmdef_offhook(fsm_fcb_rec_t* fcb, cc_msg_t* msg, const char* dialstring, const char* global_call_id,
                        uint16_t prim_call_id, uint32_t hold_resume_reason, uint32_t monitor_mode) {
  static const char fname[] = "fsmdef_offhook";
  const uint16_t call_id = msg->h.call_id;
  const uint16_t line = msg->h.line;
  if (fsmutil_found_shared_line_resuming()) {
    FSMDEF_DEBUG(call_id, line, fname, "exiting.");
    return SM_RC_CLEANUP;
  }
  // The record already exists when a reposted message comes round again, so this block is skipped
  // and SIP is told about the off-hook just once.
  if (!fcb->dcb) {
    if (fsm_get_new_outgoing_call_context(call_id, line, fcb, FALSE) != CC_CAUSE_OK) {
      fsm_display_no_free_lines();
      // With no line free, the speaker stays on only if another call is connected and may be using
      // it.
      lsm_speaker_mode(fsmdef_get_connected_call() ? 1 : 0);
      return SM_RC_CLEANUP;
    }
    fsmdef_notify_hook_offhook(fcb->dcb, global_call_id, prim_call_id, hold_resume_reason, monitor_mode, -1);
  }
  fsmdef_dcb_t* dcb = fcb->dcb;
  if (!clear_the_way(FALSE, static_cast<int>(msg->h.src_id), call_id)) return FSMDEF_GO_ON;
  const int src = static_cast<int>(msg->h.src_id);
  // The same kind of message is built again from its own fields, so the second pass enters through
  // the same event as the first.
  switch (msg->h.msg_id) {
    case CC_MSG_OFFHOOK:
      cc_int_offhook(src, CC_SRC_GSM, msg->offhook.prim_call_id, msg->offhook.hold_resume_reason, call_id, line,
                     msg->offhook.global_call_id, msg->offhook.monitor_mode, -1);
      return SM_RC_END;
    case CC_MSG_LINE:
      cc_int_line(src, CC_SRC_GSM, call_id, line);
      return SM_RC_END;
    case CC_MSG_DIALSTRING:
      cc_int_dialstring(src, CC_SRC_GSM, call_id, line, msg->dialstring.dialstring, msg->dialstring.global_call_id,
                        msg->dialstring.monitor_mode, msg->dialstring.dialstring_type);
      return SM_RC_END;
    case CC_MSG_FEATURE:
      // A feature that brings digits comes back as a dial string, so the next pass takes the
      // dialing path.
      if (dialstring && *dialstring) {
        cc_int_dialstring(src, CC_SRC_GSM, call_id, line, dialstring, global_call_id, monitor_mode, CC_DIALED_TYPE_NONE);
        return SM_RC_END;
      }
      if (dcb->active_feature == CC_FEATURE_ABBRDIAL) {
        // Cleared first, so that the repeated abbreviated-dial event sets the feature up again
        // from the start.
        dcb->active_feature = CC_FEATURE_NONE;
        cc_int_feature(src, CC_SRC_GSM, call_id, line, CC_FEATURE_ABBRDIAL, fsmdef_feature_data(msg));
        return SM_RC_END;
      }
      break;
    default:
      break;
  }
  // Reached by other message kinds and by a feature with neither digits nor abbreviated dialing.
  // There is nothing to repeat, so the call is given up.
  fsmdef_report_unknown(dcb);
  return SM_RC_CLEANUP;
}

sm_rcs_t fsmdef_ev_idle_offhook(fsm_event_t* event) {
  FSMDEF_ENTRY("fsmdef_ev_idle_offhook");
  cc_msg_t* msg = event->msg;
  // This handler also serves messages other than OFFHOOK, so the off-hook fields are read only
  // when the message id says they are there; otherwise null and zeros are passed.
  const bool offhook = msg->h.msg_id == CC_MSG_OFFHOOK;
  sm_rcs_t result = fsmdef_offhook(event->fcb, msg, nullptr, offhook ? msg->offhook.global_call_id : nullptr,
                                   offhook ? msg->offhook.prim_call_id : 0, offhook ? msg->offhook.hold_resume_reason : 0,
                                   offhook ? msg->offhook.monitor_mode : 0);
  if (result != FSMDEF_GO_ON) return result;
  fsmdef_dcb_t* dcb = event->fcb->dcb;
  // Runs only after GO_ON, when the record exists and no other call has to be waited for. The call
  // then collects digits in COLLECT_INFO.
  fsmdef_report(dcb, CC_STATE_OFFHOOK);
  fsmdef_call_cc_state_dialing(dcb, FALSE);
  fsm_change_state(event->fcb, __LINE__, FSMDEF_S_COLLECT_INFO);
  return SM_RC_END;
}

// Dialing with the number already known: the call goes from idle to CALL_SENT without passing
// through COLLECT_INFO. It uses the same start as the off-hook case, then fills in the call info
// that travels with the SETUP.
sm_rcs_t fsmdef_ev_idle_dialstring(fsm_event_t* event) {
  static const char fname[] = "fsmdef_ev_idle_dialstring";
  FSMDEF_ENTRY(fname);
  cc_dialstring_t* ds = &event->msg->dialstring;
  sm_rcs_t result = fsmdef_offhook(event->fcb, event->msg, ds->dialstring, ds->global_call_id, 0, 0, ds->monitor_mode);
  if (result != FSMDEF_GO_ON) return result;
  fsmdef_dcb_t* dcb = event->fcb->dcb;
  fsmdef_cancel_timer(dcb->reversion_tmr, "Reversion", dcb);
  lsm_set_lcb_dialed_str_flag(dcb->call_id);
  fsmdef_report(dcb, CC_STATE_OFFHOOK);
  fsmdef_tone(dcb, CC_ACTION_STOP_TONE, 0);
  dcb->send_release = 1;
  cc_call_info_t call_info = {};
  call_info.purpose = CC_CALLINFO_GLOBAL;
  sstrncpy(call_info.global_call_id, ds->global_call_id, sizeof(call_info.global_call_id));
  call_info.monitor_mode = ds->monitor_mode;
  // Noted now and passed to the UI by fsmdef_ev_connected, so the call is logged as a pickup once
  // it connects.
  if (strncmp(ds->dialstring, kBlfPickupUri, sizeof(kBlfPickupUri) - 1) == 0) dcb->log_disposition = FSMDEF_LOGDISP_PICKUP;
  update_dialstring_type(dcb, ds->dialstring_type, fname);
  if (ccsip_mlpp_enabled()) {
    // With MLPP on, the type is worked out from the string itself and replaces the one that was
    // just taken from the message.
    dcb->caller_id.called_number_type = isDN(ds->dialstring) ? CC_DIALED_TYPE_DN : CC_DIALED_TYPE_URI;
  }
  return fsmdef_dialstring(event->fcb, ds->dialstring, nullptr, FALSE, &call_info);
}

sm_rcs_t fsmdef_ev_dialstring(fsm_event_t* event) {
  static const char fname[] = "fsmdef_ev_dialstring";
  FSMDEF_ENTRY(fname);
  fsmdef_dcb_t* dcb = event->fcb->dcb;
  cc_dialstring_t* ds = &event->msg->dialstring;
  update_dialstring_type(dcb, ds->dialstring_type, fname);
  // In the ordinary case the digits start the call. Here no call info is passed, unlike in the
  // idle handler.
  if (dcb->active_feature != CC_FEATURE_NON_BRIXA_CFWDALL) {
    return fsmdef_dialstring(event->fcb, ds->dialstring, nullptr, FALSE, nullptr);
  }
  // The digits are the target of the phone's own call-forward-all.
  lsm_set_cfwd_all_nonbrixa(dcb->line, ds->dialstring);
  // No SETUP is sent for this number, so the call has done its work: the feature is cleared and
  // the call released without telling the far end.
  fsmdef_restore_kpml(dcb, fname);
  dcb->active_feature = CC_FEATURE_NONE;
  dcb->send_release = 0;
  return fsmdef_release(event->fcb, CC_CAUSE_NORMAL, FALSE);
}

// Sends the SETUP for an outgoing call: checks the length, stores the number, builds the SDP offer
// and moves to CALL_SENT. A null or empty dial string keeps the called number already on record.
// Failures before the SETUP release the call without a message to the far end.
sm_rcs_t fsmdef_dialstring(fsm_fcb_rec_t* fcb, const char* dialstring, const uint32_t* redirect, boolean replaces,
                           const cc_call_info_t* call_info) {
  static const char fname[] = "fsmdef_dialstring";
  fsmdef_dcb_t* dcb = fcb->dcb;
  // Counting stops one past the limit, so an overlong string is not read to its end. A string of
  // exactly CC_MAX_DIALSTRING_LEN characters passes; one more is refused.
  if (dialstring && strnlen(dialstring, CC_MAX_DIALSTRING_LEN + 1) > CC_MAX_DIALSTRING_LEN) {
    FSMDEF_DEBUG(dcb->call_id, dcb->line, fname, "Dial string too long");
    return fsmdef_release(fcb, CC_CAUSE_INVALID_NUMBER, FALSE);
  }
  switch (dcb->active_feature) {
    case CC_FEATURE_CFWD_ALL:
    case CC_FEATURE_MEETME:
    case CC_FEATURE_GRP_CALL_PICKUP:
    case CC_FEATURE_ABBRDIAL:
      // For these features the digits are an argument of the feature's URI rather than a number of
      // their own.
      fsmdef_append_dialstring_to_feature_uri(dcb, dialstring);
      break;
    default:
      if (dialstring && *dialstring) {
        dcb->caller_id.called_number = strlib_update(dcb->caller_id.called_number, dialstring, __FILE__, __LINE__);
        // The type is guessed from the string only if none was given, so a type from the message
        // is kept.
        if (dcb->caller_id.called_number_type == CC_DIALED_TYPE_NONE) {
          dcb->caller_id.called_number_type = isDN(dialstring) ? CC_DIALED_TYPE_DN : CC_DIALED_TYPE_URI;
          if (FSMDebugSM) {
            buginf("TOVAK-FSM: DEF %-4d/%d: %-35s: dialstring[%s] called_number_type updated to %d\n", dcb->call_id,
                   dcb->line, fname, dialstring, dcb->caller_id.called_number_type);
          }
        }
      }
      break;
  }
  cc_msg_body_info_t body;
  cc_initialize_msg_body_parts_info(&body);
  int cause = gsmsdp_create_local_sdp(dcb);
  // Encoding needs the local SDP made by the step before, so it is skipped when that step failed
  // and the first cause is kept.
  if (cause == CC_CAUSE_OK) cause = gsmsdp_encode_sdp_and_update_version(dcb, &body);
  if (cause != CC_CAUSE_OK) {
    if (FSMDebugSM) buginf("TOVAK-FSM: Unable to build SDP. \n");
    cc_free_msg_body_parts(&body);
    return fsmdef_release(fcb, static_cast<uint32_t>(cause), FALSE);
  }
  // Set only now that the SETUP is about to go out; from here on a release has a far end to
  // inform.
  dcb->send_release = 1;
  if (dcb->caller_id.called_number_type == CC_DIALED_TYPE_DN) {
    dcb->caller_id.called_number = lsm_parse_displaystr(dcb->caller_id.called_number);
  }
  dcb->orientation = 2;
  dcb->inbound = 0;
  fsmdef_set_call_info_cc_call_state(dcb, CC_STATE_DIALING_COMPLETED, 0);
  dcb->msgs_sent |= FSMDEF_MSG_SETUP;
  fsmdef_set_call_info_cc_call_state(dcb, CC_STATE_CALL_SENT, 0);
  cc_int_setup(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, &dcb->caller_id, dcb->alert_info,
               fsmutil_is_routine_call(dcb) ? 2 : 11, 0, redirect, call_info, replaces, "", &body, FALSE);
  fsm_change_state(fcb, __LINE__, FSMDEF_S_CALL_SENT);
  return SM_RC_END;
}

sm_rcs_t fsmdef_ev_kpml_dialstring(fsm_event_t* event) {
  fsmdef_dcb_t* dcb = event->fcb->dcb;
  const char* dialstring = event->msg->dialstring.dialstring;
  // The same limit as in fsmdef_dialstring. Digits that pass go to the KPML code, and the call's
  // state does not change.
  if (strnlen(dialstring, CC_MAX_DIALSTRING_LEN + 1) > CC_MAX_DIALSTRING_LEN) {
    FSMDEF_DEBUG(dcb->call_id, dcb->line, "fsmdef_ev_kpml_dialstring", "Dial string too long");
    return fsmdef_release(event->fcb, CC_CAUSE_INVALID_NUMBER, FALSE);
  }
  dp_kpml_dialstring(dcb->line, dcb->call_id, dialstring);
  return SM_RC_END;
}

sm_rcs_t fsmdef_ev_digit_begin(fsm_event_t* event) {
  fsmdef_dcb_t* dcb = event->fcb->dcb;
  if (FSMDebugSM) {
    buginf("TOVAK-FSM: DEF %-4d/%d: %-35s: Digit Received= %c: stopping dial tone..\n", dcb->call_id, dcb->line,
           "fsmdef_ev_digit_begin", lsm_digit2ch(static_cast<int>(event->msg->digit_begin.digit)));
  }
  // The dial tone stops at the first digit; repeating this for later digits does no harm.
  fsmdef_tone(dcb, CC_ACTION_STOP_TONE, 0);
  // The count stops at the maximum dial string length instead of growing without bound.
  if (dcb->digit_count < CC_MAX_DIALSTRING_LEN) ++dcb->digit_count;
  return SM_RC_END;
}

// Entered when the far side has accepted the SETUP but is not ringing yet. A release from now on
// is sent to it.
sm_rcs_t fsmdef_ev_proceeding(fsm_event_t* event) {
  fsmdef_dcb_t* dcb = event->fcb->dcb;
  dcb->send_release = 1;
  fsmdef_report(dcb, CC_STATE_FAR_END_PROCEEDING);
  fsm_change_state(event->fcb, __LINE__, FSMDEF_S_OUTGOING_PROCEEDING);
  return SM_RC_END;
}

// The far end is ringing. If it sends in-band media, the SDP answer is negotiated now; otherwise
// the ringback delay timer is started. The call then moves to OUTGOING_ALERTING unless its media
// failed to start.
sm_rcs_t fsmdef_ev_out_alerting(fsm_event_t* event) {
  static const char fname[] = "fsmdef_ev_out_alerting";
  FSMDEF_ENTRY(fname);
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmdef_dcb_t* dcb = fcb->dcb;
  cc_alerting_t* alerting = &event->msg->alerting;
  dcb->send_release = 1;
  dcb->alerting_cause = alerting->cause;
  dcb->inband = 0;
  if (alerting->inband) {
    dcb->inband = 1;
    int cause = gsmsdp_negotiate_answer_sdp(fcb, &alerting->msg_body);
    // Missing media is accepted when the alert's cause is CC_CAUSE_UI_STATE_BUSY, so such a call
    // stays up; every other negotiation failure releases it.
    if (cause != CC_CAUSE_OK && !(cause == CC_CAUSE_NO_MEDIA && dcb->alerting_cause == CC_CAUSE_UI_STATE_BUSY)) {
      fsmdef_report_unknown(dcb);
      return fsmdef_release(fcb, static_cast<uint32_t>(cause), dcb->send_release);
    }
    dcb->inband_received = 1;
    dcb->spoof_ringout_applied = 0;
    FSMDEF_DEBUG(dcb->call_id, dcb->line, fname, "inband_received, cancel timer.");
    fsmdef_cancel_timer(dcb->ringback_delay_tmr, "Ringback Delay", dcb);
  } else if (!zprIsTimerRunning(dcb->ringback_delay_tmr)) {
    // Entered only if the timer is not running, so a repeated alert does not restart the delay.
    dcb->inband_received = 0;
    if (FSMDebugSM) buginf("TOVAK-FSM: DEF %-4d/%d: %-35s: Starting Ringback Delay timer for %d ms.\n", dcb->call_id, dcb->line, fname, kRingbackDelayMs);
    fsmdef_set_feature_timer(dcb->ringback_delay_tmr, dcb, kRingbackDelayMs);
  }
  fsmdef_report(dcb, CC_STATE_FAR_END_ALERTING);
  if (dcb->media_start_failed) {
    // The ids are copied first because the release may free the record, and the final state report
    // still needs them.
    const uint16_t call_id = dcb->call_id;
    const uint16_t line = dcb->line;
    sm_rcs_t result = fsmdef_release(fcb, CC_CAUSE_NO_MEDIA, dcb->send_release);
    cc_call_state(call_id, line, CC_STATE_UNKNOWN, nullptr);
    return result;
  }
  fsm_change_state(fcb, __LINE__, FSMDEF_S_OUTGOING_ALERTING);
  return SM_RC_END;
}

// Handles the far end's answer: negotiates its SDP, stops the ringback, reports the call as
// connected, acknowledges to SIP and hands over to fsmdef_transition_to_connected. A failed
// negotiation or media start releases the call before the acknowledgement.
sm_rcs_t fsmdef_ev_connected(fsm_event_t* event) {
  static const char fname[] = "fsmdef_ev_connected";
  FSMDEF_ENTRY(fname);
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmdef_dcb_t* dcb = fcb->dcb;
  cc_connected_t* connected = &event->msg->connected;
  dcb->send_release = 1;
  int cause = gsmsdp_negotiate_answer_sdp(fcb, &connected->msg_body);
  if (cause != CC_CAUSE_OK) {
    fsmdef_report_unknown(dcb);
    return fsmdef_release(fcb, static_cast<uint32_t>(cause), dcb->send_release);
  }
  if (dcb->active_feature == CC_FEATURE_RESUME_SHR_LINE) {
    if (fsmshr_shrcb_t* shrcb = fcb->shrcb) {
      // A resumed shared-line call takes over the UI id of the shared-line block, so the user
      // keeps seeing one call. The parent call is then told that the resume has connected.
      lsm_set_ui_id(dcb->call_id, shrcb->ui_id);
      lsm_update_video_avail(dcb->line, dcb->call_id, dcb->video_avail);
      fsmshr_add_ui_alias(shrcb->ui_id, dcb->call_id);
      cc_int_connected(CC_SRC_GSM, CC_SRC_GSM, shrcb->parent_call_id, dcb->line, nullptr, nullptr, nullptr);
    } else {
      FSMDEF_DEBUG(dcb->call_id, dcb->line, fname, "No shared line control block available to notify");
    }
  }
  // Cleared after the shared-line test above, which still needs the value.
  dcb->active_feature = CC_FEATURE_NONE;
  fsmdef_clear_spoof_ringout(dcb, fname);
  fsmdef_cancel_timer(dcb->ringback_delay_tmr, "Ringback Delay", dcb);
  fsmdef_report(dcb, CC_STATE_CONNECTED);
  if (dcb->log_disposition != FSMDEF_LOGDISP_NONE) ui_log_disposition(dcb->call_id, static_cast<int>(dcb->log_disposition));
  ui_cc_capability(dcb->line, lsm_get_ui_id(dcb->call_id), connected->recv_info_list);
  if (dcb->media_start_failed) {
    // Copied before the release for the same reason as in the alerting handler.
    const uint16_t call_id = dcb->call_id;
    const uint16_t line = dcb->line;
    fsmdef_release(fcb, CC_CAUSE_NO_MEDIA, dcb->send_release);
    cc_call_state(call_id, line, CC_STATE_UNKNOWN, nullptr);
    return SM_RC_END;
  }
  cc_int_connected_ack(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, &dcb->caller_id, nullptr);
  dcb->msgs_sent |= FSMDEF_MSG_CONNECTED_ACK;
  // Taken before the transition, so the values do not depend on the record afterwards; an instance
  // of zero means there is nothing to mark.
  const uint16_t instance = dcb->caller_id.call_instance_id;
  const uint16_t line = dcb->line;
  sm_rcs_t result = fsmdef_transition_to_connected(fcb);
  if (instance) fsmutil_set_shown_calls_ci_element(instance, line);
  return result;
}

// ---- release and hook events of set-up ----

sm_rcs_t fsmdef_ev_callsent_release(fsm_event_t* event) {
  // Handles a release that arrives before the call is answered. Some causes count as a normal end,
  // a failed shared-line resume is released at once, and common failures stay on display until the
  // user hangs up or the error timer runs out. The rest are released and move to RELEASING.
  static const char fname[] = "fsmdef_ev_callsent_release";
  FSMDEF_ENTRY(fname);
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmdef_dcb_t* dcb = fcb->dcb;
  uint32_t cause = event->msg->release.cause;
  if (dcb->play_tone_action == 1) {
    // The request is used up and the direction put back to 1 before the tone starts, so a second
    // release does not play it again. Without audio media, -1 stands for the stream reference.
    dcb->play_tone_action = 0;
    const uint16_t direction = dcb->tone_direction;
    dcb->tone_direction = 1;
    fsmdef_media_t* audio = gsmsdp_find_audio_media(dcb);
    lsm_util_tone_start_with_speaker_as_backup(VCM_ZIP, 0, lsm_get_ms_ui_call_handle(dcb->line, dcb->call_id, 0),
                                               dcb->group_id, audio ? audio->refid : -1, direction);
  }
  // The far end has released the call, so no release needs to go back. For CC_CAUSE_UI_STATE_BUSY
  // the flag is kept as it was.
  if (cause != CC_CAUSE_UI_STATE_BUSY) dcb->send_release = 0;
  dcb->msgs_rcvd |= FSMDEF_MSG_RELEASE;

  const char* called = text_of(dcb->caller_id.called_number);
  const bool pickup = dcb->active_feature == CC_FEATURE_CALL_PICKUP || dcb->active_feature == CC_FEATURE_LST_CALL_PICKUP ||
                      dcb->active_feature == CC_FEATURE_GRP_CALL_PICKUP ||
                      strncmp(called, kBlfPickupUri, sizeof(kBlfPickupUri) - 1) == 0;
  bool normal = false;
  // A pickup that finds no call to take is not shown as a failed call. With CC_CAUSE_CONGESTION on
  // a pickup, a notice is shown first and the cause then becomes CC_CAUSE_OK; with CC_CAUSE_BUSY
  // the failure path below applies.
  if (cause == CC_CAUSE_REMOTE_SERVER_ERROR ||
      (pickup && (cause == CC_CAUSE_TEMP_NOT_AVAILABLE || cause == CC_CAUSE_CONGESTION))) {
    if (cause == CC_CAUSE_CONGESTION) {
      char text[128];
      if (platGetPhraseText(195, text, 127) == 0) ui_set_notification(0, 0, text, 2, FALSE, 20);
    }
    if (dcb->active_feature == CC_FEATURE_GRP_CALL_PICKUP) lsm_update_placed_callinfo(dcb);
    cause = CC_CAUSE_OK;
    normal = true;
  }
  // Skips the failure display and its 20 s wait.
  if (!normal && dcb->active_feature == CC_FEATURE_RESUME_SHR_LINE) return fsmdef_release(fcb, cause, dcb->send_release);
  if (!normal) {
    switch (cause) {
      case CC_CAUSE_ERROR:
      case CC_CAUSE_BUSY:
      case CC_CAUSE_NO_USER_ANS:
      case CC_CAUSE_INVALID_NUMBER:
      case CC_CAUSE_CONGESTION:
      case CC_CAUSE_PAYLOAD_MISMATCH:
      case CC_CAUSE_TEMP_NOT_AVAILABLE:
      case CC_CAUSE_NOT_FOUND:
      case CC_CAUSE_UI_STATE_BUSY: {
        // The failed call stays shown until the user hangs up (or 20 s pass).
        fsmdef_set_call_info_cc_call_state(dcb, CC_STATE_CALL_FAILED, cause);
        // Except for the UI busy cause, the release is completed towards SIP now, although the
        // call stays on the screen.
        if (cause != CC_CAUSE_UI_STATE_BUSY) {
          cc_int_release_complete(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, cause, nullptr);
        }
        // While this flag is set, fsmdef_ev_release_complete ignores the completion, so the failed
        // call is kept. fsmdef_ev_onhook clears it.
        if (event->msg->h.src_id == CC_SRC_SIP) dcb->wait_for_onhook = 1;
        // Without the timer nothing but the user would end the call, so it is cleaned up right
        // away.
        if (!start_error_onhook(dcb, fname)) return SM_RC_CLEANUP;
        // The call keeps its state here and only its status text changes; for the other causes it
        // moves to RELEASING.
        if (cause == CC_CAUSE_UI_STATE_BUSY) {
          char code[3];
          fsmdef_update_ui(dcb, CC_UPDATE_SET_CALL_STATUS, fsmdef_phrase_code(code, 0x19));
        } else {
          fsm_change_state(fcb, __LINE__, FSMDEF_S_RELEASING);
        }
        return SM_RC_END;
      }
      default:
        break;
    }
  }
  sm_rcs_t result = fsmdef_release(fcb, cause, dcb->send_release);
  // After SM_RC_CLEANUP the control block must not be touched any more, so the state changes only
  // for other results.
  if (result == SM_RC_CLEANUP) return result;
  fsm_change_state(fcb, __LINE__, FSMDEF_S_RELEASING);
  return result;
}

sm_rcs_t fsmdef_ev_collectinginfo_release(fsm_event_t* event) {
  static const char fname[] = "fsmdef_ev_collectinginfo_release";
  fsmdef_dcb_t* dcb = event->fcb->dcb;
  // No SETUP has gone out yet, so the call is just shown as failed with an invalid number and the
  // error timer is left to end it.
  fsmdef_set_call_info_cc_call_state(dcb, CC_STATE_CALL_FAILED, CC_CAUSE_INVALID_NUMBER);
  return start_error_onhook(dcb, fname) ? SM_RC_END : SM_RC_CLEANUP;
}

sm_rcs_t fsmdef_ev_release(fsm_event_t* event) {
  FSMDEF_ENTRY("fsmdef_ev_release");
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmdef_dcb_t* dcb = fcb->dcb;
  // A release during call park belongs to the parking code, so it is passed on before the flags
  // here are changed.
  if (dcb->active_feature == CC_FEATURE_CALL_PARK) {
    fsmdef_ev_parked_release(event);
    return SM_RC_END;
  }
  const uint32_t cause = event->msg->release.cause;
  dcb->send_release = 0;
  dcb->msgs_rcvd |= FSMDEF_MSG_RELEASE;
  if (cause == CC_CAUSE_REMOTE_DISCONN_REQ_PLAYTONE || cause == CC_CAUSE_CALL_PREMPTED_BY_UA ||
      cause == CC_CAUSE_CALL_PREMPTED_BY_NETWORK) {
    fsmdef_set_call_info_cc_call_state(dcb, CC_STATE_CALL_FAILED, cause);
    // A call preempted while MLPP is off is released at once. With MLPP on, or when the far end
    // asks for a tone, the call is only marked as failed here and SM_RC_UNKNOWN_STATE is returned.
    if (!ccsip_mlpp_enabled() && cause != CC_CAUSE_REMOTE_DISCONN_REQ_PLAYTONE) {
      return fsmdef_release(fcb, cause, FALSE) == SM_RC_CLEANUP ? SM_RC_CLEANUP : SM_RC_UNKNOWN_STATE;
    }
    return SM_RC_UNKNOWN_STATE;
  }
  return fsmdef_release(fcb, cause, FALSE);
}

sm_rcs_t fsmdef_ev_release_complete(fsm_event_t* event) {
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmdef_dcb_t* dcb = fcb->dcb;
  if (!dcb) return SM_RC_CLEANUP;
  // The user still has a failed call on display, so the record must survive until the handset goes
  // down.
  if (dcb->wait_for_onhook) {
    if (FSMDebugSM) buginf("TOVAK-FSM: default - ignoring.\n");
    return SM_RC_END;
  }
  fsm_change_state(fcb, __LINE__, FSMDEF_S_IDLE);
  // The record is freed while the control block still exists, and the control block goes last;
  // neither may be used afterwards.
  fsmdef_free_dcb(dcb);
  fsm_release(fcb, __LINE__);
  return SM_RC_CLEANUP;
}

// Ends the call when the user hangs up. On-hook during ringing rejects the call as busy; in other
// states it is a normal end and also lifts the wait set by a failed call.
sm_rcs_t fsmdef_ev_onhook(fsm_event_t* event) {
  static const char fname[] = "fsmdef_ev_onhook";
  FSMDEF_ENTRY(fname);
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmdef_dcb_t* dcb = fcb->dcb;
  if (dcb->active_feature == CC_FEATURE_NON_BRIXA_CFWDALL) {
    fsmdef_restore_kpml(dcb, fname);
    dcb->active_feature = CC_FEATURE_NONE;
  }
  // The flag swallows one on-hook event and is then cleared, so the next one ends the call.
  if (dcb->onhook_received) {
    dcb->onhook_received = 0;
    return SM_RC_END;
  }
  uint32_t cause = CC_CAUSE_NORMAL;
  if (fcb->state == FSMDEF_S_INCOMING_ALERTING) {
    cause = CC_CAUSE_BUSY;
  } else {
    dcb->wait_for_onhook = 0;
  }
  sm_rcs_t result = fsmdef_release(fcb, cause, dcb->send_release);
  if (result == SM_RC_CLEANUP) return result;
  // The release did not clean up and the call is on hold, so the ringer is switched on to remind
  // the user that it is still there.
  if (fcb->state == FSMDEF_S_HOLD_PENDING || fcb->state == FSMDEF_S_HOLDING) {
    cc_action_data_t data = {};
    data.ringer.on = 1;
    cc_call_action(dcb->call_id, dcb->line, CC_ACTION_RINGER, &data);
  }
  return SM_RC_END;
}

sm_rcs_t fsmdef_ev_offhook(fsm_event_t* event) {
  // Lifting the handset just turns the speaker off; the call's state does not change.
  cc_action_data_t data = {};
  data.speaker.on = 0;
  const fsmdef_dcb_t* dcb = event->fcb->dcb;
  cc_call_action(dcb->call_id, dcb->line, CC_ACTION_SPEAKER, &data);
  return SM_RC_END;
}

// Answers a session audit with the current SDP. The ids come from the message because the control
// block may have no call record.
sm_rcs_t fsmdef_ev_session_audit(fsm_event_t* event) {
  static const char fname[] = "fsmdef_ev_session_audit";
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmdef_dcb_t* dcb = fcb->dcb;
  cc_msg_body_info_t body;
  cc_initialize_msg_body_parts_info(&body);
  if (dcb && gsmsdp_encode_sdp_and_update_version(dcb, &body) != CC_CAUSE_OK) {
    if (FSMDebugSM) buginf("TOVAK-FSM: Unable to build SDP. \n");
    cc_free_msg_body_parts(&body);
  }
  cc_int_audit_sdp_ack(CC_SRC_GSM, CC_SRC_SIP, event->msg->h.call_id, event->msg->h.line, &body);
  // A local ring-out that is no longer requested is withdrawn and the call shown as connected
  // again. A held or holding call keeps it for now, since reporting it as connected would be
  // wrong.
  if (dcb && dcb->spoof_ringout_applied && !dcb->spoof_ringout_requested) {
    FSMDEF_DEBUG(dcb->call_id, dcb->line, fname, "clearing spoof_ringout_applied.");
    if (fcb->state != FSMDEF_S_HOLD_PENDING && fcb->state != FSMDEF_S_HOLDING) {
      dcb->spoof_ringout_applied = 0;
      fsmdef_report(dcb, CC_STATE_CONNECTED);
    }
  }
  return SM_RC_UNKNOWN_STATE;
}

// Posts an END_CALL event instead of releasing on the spot, so the record is still valid on return
// and callers may go on walking the table. A null record is ignored.
void fsmdef_end_call(fsmdef_dcb_t* dcb, uint32_t cause) {
  if (!dcb) return;
  cc_feature_data_t data = {};
  data.endcall.cause = cause;
  cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, dcb->call_id, dcb->line, CC_FEATURE_END_CALL, &data);
}

// Passes the end of this call on to the call named in its shared-line block, with the same cause.
// Nothing is sent when there is no control block.
void fsmdef_notify_shared_line_call_release(fsmdef_dcb_t* dcb, uint32_t cause) {
  if (!dcb || !dcb->fcb) {
    FSMDEF_DEBUG(dcb ? dcb->call_id : 0, dcb ? dcb->line : 0, "fsmdef_notify_shared_line_call_release", "No FCB");
    return;
  }
  const fsmshr_shrcb_t* shrcb = dcb->fcb->shrcb;
  // The block must exist, name a call and still be found under that call id; otherwise the event
  // would go to a call that is no longer shared.
  if (!shrcb || shrcb->call_id == 0 || !fsmshr_get_shrcb_by_call_id(shrcb->call_id)) return;
  cc_feature_data_t data = {};
  data.endcall.cause = cause;
  cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, shrcb->call_id, dcb->line, CC_FEATURE_END_CALL, &data);
}
