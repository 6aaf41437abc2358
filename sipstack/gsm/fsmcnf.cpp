// The local conference machine: conferences the phone mixes itself, server-side joins, the
// hold and resume of one leg mirrored onto the other, and the hand-over when the host leaves.

#include "sipstack/gsm/fsmcnf.h"

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/fsmutil.h"
#include "sipstack/gsm/fsmxfr.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/gsmsdp.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/config_ids.h"
#include "sipstack/src-common/ui_notify.h"

// Runs conferences of two call legs held by this phone, as a state machine going from IDLE through
// CNFING (second call being set up) to CNFED. Both legs' control blocks (fcb) point to one shared
// record from a fixed table, and the record's cnf_call_id and cns_call_id tie the legs together.
// Events reach the handlers through the state and message table that fsmcnf_init publishes in this
// pointer, which is null before init and after shutdown. Handlers act on the other leg by posting
// internal features such as HOLD, RESUME and END_CALL to it. Leaving a conference goes through
// cleanup, which empties the legs and frees the record once both are 0, or through replace_leg,
// which puts another call in a leg's place.
const fsm_dispatch_table_t* pfsmcnf_sm_table = nullptr;

namespace {

const char kUndefined[] = "TOVAK-GSM: UNDEFINED";
constexpr const char* kStateNames[] = {"IDLE", "CNFING", "CNFED"};
// Names are looked up by state number, so a state added without a name stops the build here
// instead of reading past the array.
static_assert(sizeof(kStateNames) / sizeof(kStateNames[0]) == FSMCNF_S_MAX, "one name per state");
constexpr int kPhraseMaxCalls = 149;
constexpr int kPhraseResumeFailed = 1054;

fsmcnf_ccb_t s_ccb_storage[FSMCNF_MAX_CCBS];
// Null until fsmcnf_init and again after fsmcnf_shutdown. The lookups and new_ccb test it, so they
// find nothing while the machine is down.
fsmcnf_ccb_t* s_ccbs = nullptr;
// The last id handed out. fsmcnf_init does not reset it, so ids go on rising across a shutdown and
// a new init.
uint32_t s_cnf_id = 0;

// Empties a record and thereby frees it, since cnf_id becomes 0. cnf_orig is carried over, so a
// free record still shows its last originator until the next user of the record overwrites it.
void init_ccb(fsmcnf_ccb_t* ccb) {
  const int32_t orig = ccb->cnf_orig;
  *ccb = fsmcnf_ccb_t{};
  ccb->cnf_orig = orig;
}

// Takes the first free record, gives it an id and puts the caller's call in the first leg. The
// second leg gets a newly allocated call id; callers that already have a second call overwrite it.
// Returns null when the table is full or the machine is shut down, so callers must test the
// result. The caller also has to set cnf_orig, because init_ccb keeps the old value.
fsmcnf_ccb_t* new_ccb(uint16_t call_id) {
  static const char fname[] = "fsmcnf_get_new_cnf_context";
  for (int i = 0; s_ccbs && i < FSMCNF_MAX_CCBS; ++i) {
    fsmcnf_ccb_t* ccb = &s_ccbs[i];
    if (ccb->cnf_id != 0) continue;
    init_ccb(ccb);
    // After the largest id comes 1: 0 marks a free record.
    s_cnf_id = s_cnf_id >= static_cast<uint32_t>(INT32_MAX) ? 1 : s_cnf_id + 1;
    ccb->cnf_id = static_cast<int32_t>(s_cnf_id);
    ccb->cnf_call_id = call_id;
    ccb->cns_call_id = cc_get_new_call_id();
    if (FSMDebugSM) buginf("TOVAK-FSM: CNF %-4d/%d/%d: %-35s: ncb= %p\n", ccb->cnf_id, call_id, ccb->cns_call_id, fname, static_cast<void*>(ccb));
    return ccb;
  }
  err_msg("GSM : %s : Failed to get new ccb.\n", fname);
  return nullptr;
}

fsm_fcb_rec_t* cnf_fcb(uint16_t call_id) { return fsm_get_fcb_by_call_id_and_type(call_id, FSM_TYPE_CNF); }
fsm_fcb_rec_t* def_fcb(uint16_t call_id) { return fsm_get_fcb_by_call_id_and_type(call_id, FSM_TYPE_DEF); }
// State of the call in the basic call machine, not in this one. A call without a control block
// there gives -1.
int def_state(uint16_t call_id) {
  const fsm_fcb_rec_t* fcb = def_fcb(call_id);
  return fcb ? fcb->state : -1;
}
// The call's current line, or the fallback when its dcb is already gone, as can happen while a
// call is being released.
uint16_t line_of(uint16_t call_id, uint16_t fallback) {
  const fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  return dcb ? dcb->line : fallback;
}

void link(fsm_fcb_rec_t* fcb, fsmcnf_ccb_t* ccb) {
  if (fcb) fcb->ccb = ccb;
}

// Swaps one leg's call id and leaves the other alone. With legs 10/11, replacing 11 by 12 gives
// 10/12, and replacing 11 by 0 gives 10/0, an empty leg. If the old id is in neither leg, nothing
// changes. The control blocks are not touched, so callers must link and unlink them themselves.
void replace_leg(fsmcnf_ccb_t* ccb, uint16_t old_call_id, uint16_t new_call_id) {
  if (ccb->cnf_call_id == old_call_id) {
    ccb->cnf_call_id = new_call_id;
  } else if (ccb->cns_call_id == old_call_id) {
    ccb->cns_call_id = new_call_id;
  }
  if (FSMDebugSM) buginf("TOVAK-FSM: CNF %-4d/%d/%d: %-35s: ncb= %p\n", ccb->cnf_id, ccb->cnf_call_id, ccb->cns_call_id, "fsmcnf_update_cnf_context", static_cast<void*>(ccb));
}

// Takes a leg out of its conference and returns its control block to IDLE, keeping its call id and
// dcb. With both set, the other leg goes first through a nested call. For legs 10/11 started on
// 10, the nested call leaves 10/0, then this one leaves 0/0 and the record is freed. With both
// false the record stays in use as long as the other leg is filled.
void cleanup(fsm_fcb_rec_t* fcb, int source_line, bool both) {
  if (!fcb) return;
  fsmcnf_ccb_t* ccb = fcb->ccb;
  const uint16_t call_id = fcb->call_id;
  if (ccb) {
    // Must be read before replace_leg empties this leg, since afterwards the call id no longer
    // matches the record and the lookup would give 0.
    const uint16_t other = fsmcnf_get_other_call_id(ccb, call_id);
    if (ccb->cnf_call_id == call_id && other) {
      const fsmcnf_ccb_t* first = fsmcnf_get_ccb_by_call_id(call_id);
      cc_call_attribute(other, first ? first->cnf_line : ccb->cnf_line, CC_ATTR_NORMAL);
    }
    // Undoes the local conference session that complete_conference may have set on this call.
    if (fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id)) dcb->session = FSMDEF_SESSION_PRIMARY;
    if (both) {
      fsm_fcb_rec_t* other_fcb = other ? cnf_fcb(other) : nullptr;
      // The other call may meanwhile be linked to a different record; then it is left alone.
      // Passing false keeps the nested call from coming back to this leg.
      if (other_fcb && other_fcb->ccb == ccb) cleanup(other_fcb, source_line, false);
    }
    replace_leg(ccb, call_id, 0);
    // Only the leg that leaves last frees the record, so the remaining leg never points to a
    // record that has been given to another conference.
    if (ccb->cnf_call_id == 0 && ccb->cns_call_id == 0) init_ccb(ccb);
  } else if (fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id)) {
    dcb->session = FSMDEF_SESSION_PRIMARY;
  }
  fsm_change_state(fcb, source_line, FSMCNF_S_IDLE);
  fsm_init_fcb(fcb, call_id, fcb->dcb, FSM_TYPE_CNF);
}

// Ends what is still ringing out when a conference set-up is given up, then tells the SIP side
// with a CANCEL naming both calls. A call id of 0 is skipped in the loop. It reads the legs' ids
// from its arguments, so callers run it before cleanup empties the record.
void feature_cancel(const fsmcnf_ccb_t* ccb, uint16_t line, uint16_t call_id, uint16_t target_call_id) {
  for (uint16_t id : {call_id, target_call_id}) {
    const fsm_fcb_rec_t* fcb = id ? def_fcb(id) : nullptr;
    const fsmdef_dcb_t* dcb = fcb ? fcb->dcb : nullptr;
    // A call the user has selected is not ended here, whatever its state.
    if (!dcb || dcb->selected) continue;
    // A connected call counts as still ringing when a spoofed ringout was both requested and
    // applied.
    if (fcb->state == FSMDEF_S_OUTGOING_ALERTING ||
        (fcb->state == FSMDEF_S_CONNECTED && dcb->spoof_ringout_requested && dcb->spoof_ringout_applied)) {
      cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, id, line, CC_FEATURE_END_CALL, nullptr);
    }
  }
  // No CANCEL goes to SIP in BOCQ mode or for a conference started by remote call control. A null
  // record counts as not started that way.
  if (sip_regmgr_get_cc_mode() == CC_MODE_BOCQ || (ccb && ccb->cnf_orig == CC_SRC_RCC)) return;
  cc_feature_data_t data = {};
  data.cnf.cause = 0;
  data.cnf.call_id = call_id;
  data.cnf.target_call_id = target_call_id;
  cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, call_id, line, CC_FEATURE_CANCEL, &data);
}

void update_display(uint16_t call_id, uint16_t line, uint32_t kind) {
  cc_action_data_t data = {};
  data.update_ui.kind = kind;
  cc_call_action(call_id, line, CC_ACTION_UPDATE_UI, &data);
}

// RESUME (GSM to GSM) with cause CONF and a call's own local SDP; false when no SDP could be made.
bool resume_with_sdp(uint16_t call_id, uint32_t cause, bool refresh) {
  fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  if (!dcb) return false;
  cc_feature_data_t data = {};
  data.resume.cause = cause;
  if (refresh) gsmsdp_update_local_sdp_media_capability(dcb, TRUE, FALSE);
  if (gsmsdp_encode_sdp_and_update_version(dcb, &data.resume.msg_body) != CC_CAUSE_OK) {
    if (FSMDebugSM) buginf("TOVAK-FSM: Unable to build SDP. \n");
    // No event will carry the body after a failure, so whatever parts were built are freed here.
    cc_free_msg_body_parts(&data.resume.msg_body);
    return false;
  }
  cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, call_id, dcb->line, CC_FEATURE_RESUME, &data);
  return true;
}

// A bridged host leaving hands its two far parties to each other (when joining is allowed).
bool hand_over(const fsmcnf_ccb_t* ccb) {
  int join = 0;
  config_get_value(CFGID_cnfJoinEnable, &join, sizeof(join));
  const bool server_join = (ccb->cnf_flags & FSMCNF_F_JOIN) != 0;
  const bool barge = (ccb->cnf_flags & FSMCNF_F_BARGE) != 0;
  // The call must be bridged and, besides, either joining is enabled in the configuration and this
  // is no server join, or it is a barge. A server join with the JOIN flag alone is refused even
  // with joining enabled, while JOIN and BARGE together pass even with it disabled.
  if (!(ccb->bridged && ((join && !server_join) || barge))) return false;
  cc_feature_data_t data = {};
  data.xfer.cause = CC_CAUSE_XFER_CNF;
  data.xfer.target_call_id = ccb->cns_call_id;
  const uint16_t host = ccb->cnf_call_id;
  // Posted as if the user had asked for a transfer of the host's call to the second leg. The
  // caller must run cleanup after this, not before, because both ids come from the record.
  cc_int_feature(CC_SRC_UI, CC_SRC_GSM, host, line_of(host, ccb->cnf_line), CC_FEATURE_XFER, &data);
  return true;
}

// Dissolves the conference when one leg goes away, without ending the other call: it only updates
// that call's display and attributes and then clears both legs. Without a record or a second leg,
// cleanup alone runs.
void update_release(fsm_fcb_rec_t* fcb) {
  fsmcnf_ccb_t* ccb = fcb->ccb;
  const uint16_t call_id = fcb->call_id;
  const uint16_t other = ccb ? fsmcnf_get_other_call_id(ccb, call_id) : 0;
  if (ccb && other) {
    const uint16_t line = line_of(call_id, ccb->cnf_line);
    update_display(other, line, CC_UPDATE_CONF_RELEASE);
    const fsmdef_dcb_t* other_dcb = fsmdef_get_dcb_by_call_id(other);
    // In BOCQ mode a remaining call that is on hold gets its security display updated, unless its
    // dcb already has that value.
    if (sip_regmgr_get_cc_mode() == CC_MODE_BOCQ && def_state(other) == FSMDEF_S_HOLDING && other_dcb && other_dcb->security != 1) {
      ui_update_call_security(line, lsm_get_ui_id(other), 1);
    }
    const fsm_fcb_rec_t* other_b2b = fsm_get_fcb_by_call_id_and_type(other, FSM_TYPE_B2BCNF);
    const fsm_fcb_rec_t* other_xfr = fsm_get_fcb_by_call_id_and_type(other, FSM_TYPE_XFR);
    if (ccb->cnf_call_id == call_id && cnf_fcb(other) && other_b2b && !other_b2b->b2bccb && other_xfr && !other_xfr->xcb) {
      cc_call_attribute(other, other_dcb ? other_dcb->line : line, CC_ATTR_NORMAL);
    }
  }
  cleanup(fcb, __LINE__, true);
}

uint16_t msg_line(const cc_msg_t* msg) { return msg->h.line; }

// ---- IDLE ----

sm_rcs_t ev_idle_setup(fsm_event_t* event) {
  fsm_fcb_rec_t* fcb = event->fcb;
  if (!event->msg->setup.replaces) return SM_RC_DEF_CONT;
  fsmcnf_ccb_t* ccb = fsmcnf_get_ccb_by_call_id(fcb->call_id);
  if (!ccb) return SM_RC_DEF_CONT;
  link(fcb, ccb);
  fsm_change_state(fcb, __LINE__, FSMCNF_S_CNFING);
  return SM_RC_CONT;
}

// Starts a conference from a single connected call: holds it and opens a second call on the same
// line under the id new_ccb reserved. The line and free-instance checks come first, so a refusal
// takes no record and leaves the call as it was.
sm_rcs_t conf_from_one_call(fsm_fcb_rec_t* fcb, cc_msg_t* msg) {
  const uint16_t call_id = fcb->call_id;
  const uint16_t line = msg_line(msg);
  if (def_state(call_id) != FSMDEF_S_CONNECTED) return SM_RC_CONT;
  if (lsm_get_newcall_line(line) == 0) {
    lsm_ui_display_notify_str_index(kPhraseMaxCalls);
    return SM_RC_CONT;
  }
  if (lsm_get_instances_available_cnt(line, FALSE) <= 0) {
    fsm_display_no_free_lines();
    return SM_RC_CONT;
  }
  fsmcnf_ccb_t* ccb = new_ccb(call_id);
  if (!ccb || ccb->cnf_id == 0) return SM_RC_CONT;
  ccb->cnf_orig = static_cast<int32_t>(msg->h.src_id);
  link(fcb, ccb);
  ccb->cnf_line = line;
  ccb->cns_line = line;
  cc_feature_data_t hold = {};
  hold.hold.call_info.purpose = CC_CALLINFO_HOLD;
  // The reason matters: in CNFING, a hold whose data gives a reason other than CONF, SWAP or
  // INTERNAL cancels the set-up, so the conference's own hold must be marked.
  hold.hold.call_info.flags = CC_HOLD_REASON_CONF;
  cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, call_id, line, CC_FEATURE_HOLD, &hold);
  cc_feature_data_t newcall = {};
  newcall.newcall.cause = CC_CAUSE_CONF;
  // The second call starts with the reserved id, and by that id consultation_joins finds the
  // record and links the new leg.
  cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, ccb->cns_call_id, line, CC_FEATURE_NEW_CALL, &newcall);
  if (FSMDebugSM) buginf("TOVAK-FSM: CNF %-4d/%d/%d: %8d: conf initiated\n", ccb->cnf_id, call_id, ccb->cns_call_id, __LINE__);
  fsm_change_state(fcb, __LINE__, FSMCNF_S_CNFING);
  return SM_RC_END;
}

// Joins two calls that both exist already. The target becomes the first leg and the call that got
// the request the second.
sm_rcs_t conf_of_two_calls(fsm_fcb_rec_t* fcb, cc_msg_t* msg, fsm_fcb_rec_t* target_fcb) {
  static const char fname[] = "fsmcnf_ev_idle_feature";
  const uint16_t target = target_fcb->call_id;
  // In BOCQ mode a target that is already in a conference, or setting one up, is refused before a
  // record is taken.
  if (sip_regmgr_get_cc_mode() == CC_MODE_BOCQ &&
      (target_fcb->state == FSMCNF_S_CNFING || target_fcb->state == FSMCNF_S_CNFED)) {
    if (FSMDebugSM) buginf("TOVAK-%s: %d/%d, %s:  target call already in conference", "FSM", msg->h.line, fcb->call_id, fname);
    return SM_RC_END;
  }
  fsmcnf_ccb_t* ccb = new_ccb(target);
  if (!ccb) return SM_RC_END;
  ccb->cnf_orig = static_cast<int32_t>(msg->h.src_id);
  // Replaces the id new_ccb had reserved, as no new call has to be opened here.
  ccb->cns_call_id = fcb->call_id;
  link(fcb, ccb);
  link(target_fcb, ccb);
  ccb->cnf_line = msg->h.line;
  ccb->cns_line = msg->h.line;
  fsm_change_state(fcb, __LINE__, FSMCNF_S_CNFING);
  fsm_change_state(target_fcb, __LINE__, FSMCNF_S_CNFING);
  // Both legs are in CNFING by now, so this CONF is handled by ev_cnfing_feature and ends in
  // complete_conference, the same path as when the user presses the key a second time.
  cc_int_feature(CC_SRC_UI, CC_SRC_GSM, fcb->call_id, line_of(target, msg->h.line), CC_FEATURE_CONF, nullptr);
  return SM_RC_END;
}

// Joins the connected call with the held call on the same line. There is no consultation call to
// wait for, so both legs go straight to CNFED. If the other call is not on hold, the user is told
// that the feature is unavailable.
sm_rcs_t join_held_call(fsm_fcb_rec_t* fcb, cc_msg_t* msg) {
  const uint16_t call_id = fcb->call_id;
  if (def_state(call_id) != FSMDEF_S_CONNECTED) return SM_RC_CONT;
  const fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  fsmdef_dcb_t* other_dcb = dcb ? fsmdef_get_other_dcb_by_line(call_id, dcb->line) : nullptr;
  fsm_fcb_rec_t* other_def = other_dcb ? def_fcb(other_dcb->call_id) : nullptr;
  if (!other_def) return SM_RC_CONT;
  if (other_def->state != FSMDEF_S_HOLDING) {
    fsm_display_feature_unavailable();
    return SM_RC_CONT;
  }
  fsmcnf_ccb_t* ccb = new_ccb(call_id);
  if (!ccb) return SM_RC_CONT;
  ccb->cnf_orig = static_cast<int32_t>(msg->h.src_id);
  link(fcb, ccb);
  fsm_change_state(fcb, __LINE__, FSMCNF_S_CNFED);
  fsm_fcb_rec_t* other_cnf = cnf_fcb(other_dcb->call_id);
  if (!other_cnf) {
    cleanup(fcb, __LINE__, true);
    return SM_RC_CONT;
  }
  link(other_cnf, ccb);
  fsm_change_state(other_cnf, __LINE__, FSMCNF_S_CNFED);
  ccb->cnf_call_id = call_id;
  ccb->cns_call_id = other_dcb->call_id;
  // Set before the RESUME is sent: ev_cnfed_feature mirrors a RESUME onto the other leg only while
  // bridged is 0, so this one stops at the held leg.
  ccb->bridged = 1;
  if (!resume_with_sdp(other_dcb->call_id, CC_CAUSE_CONF, false)) return SM_RC_END;
  update_display(other_dcb->call_id, other_dcb->line, CC_UPDATE_CONF_ACTIVE);
  return SM_RC_CONT;
}

// Ties two calls together for a barge or monitor request. The call that got the event becomes the
// first leg and the join target the second, and both go straight to CNFED. The call must be
// connected or about to be resumed.
sm_rcs_t server_join(fsm_fcb_rec_t* fcb, cc_msg_t* msg) {
  static const char fname[] = "fsmcnf_ev_idle_feature";
  const cc_feature_data_newcall_t& join = msg->feature.data.newcall;
  const int state = def_state(fcb->call_id);
  if (state != FSMDEF_S_CONNECTED && state != FSMDEF_S_RESUME_PENDING) {
    if (FSMDebugSM) {
      buginf("TOVAK-%s: %d/%d, %s: Join target                             call is not at connected state\n", "FSM",
             msg->h.line, fcb->call_id, fname);
    }
    return SM_RC_CONT;
  }
  fsm_fcb_rec_t* target_fcb = cnf_fcb(join.join_target_call_id);
  // The target is checked first so that a missing one does not use up a record.
  fsmcnf_ccb_t* ccb = target_fcb ? new_ccb(fcb->call_id) : nullptr;
  if (!target_fcb || !ccb) {
    if (FSMDebugSM) {
      buginf("TOVAK-%s: %d/%d, %s: Could not                             find the conference context\n", "FSM",
             msg->h.line, fcb->call_id, fname);
    }
    return SM_RC_CONT;
  }
  ccb->cnf_orig = static_cast<int32_t>(msg->h.src_id);
  link(fcb, ccb);
  link(target_fcb, ccb);
  fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(fcb->call_id);
  fsmdef_dcb_t* target_dcb = fsmdef_get_dcb_by_call_id(target_fcb->call_id);
  ccb->cnf_call_id = dcb ? dcb->call_id : fcb->call_id;
  ccb->cns_call_id = target_fcb->call_id;
  // Both calls have to share one group; the target takes over the first leg's.
  if (dcb && target_dcb) target_dcb->group_id = dcb->group_id;
  fsm_change_state(fcb, __LINE__, FSMCNF_S_CNFED);
  fsm_change_state(target_fcb, __LINE__, FSMCNF_S_CNFED);
  static const int kConnectedKeys[1] = {14};
  ui_select_feature_key_set(msg->h.line, fcb->call_id, "CONNECTED", kConnectedKeys, 1);
  ccb->cnf_flags |= FSMCNF_F_JOIN;
  // JOIN is set for barge and monitor alike, BARGE for barge alone. BARGE lets hand_over run
  // regardless of the configuration and changes how HOLD is treated in CNFED.
  if (join.cause == CC_CAUSE_BARGE) ccb->cnf_flags |= FSMCNF_F_BARGE;
  // While this is 0, an END_CALL in CNFED only dissolves the record and does not end the other
  // call.
  ccb->bridged = 0;
  return SM_RC_CONT;
}

// Links a newly opened call to the record that already holds its id. A new call that merely
// replaces another one is ignored, and a call found in no record continues as an ordinary call.
sm_rcs_t consultation_joins(fsm_fcb_rec_t* fcb, cc_msg_t* msg) {
  if (msg->feature.data_valid && msg->feature.data.newcall.cause == CC_CAUSE_REPLACE && msg->feature.data.newcall.replace_call_id) {
    fsm_sm_ignore_ftr(fcb, __LINE__, CC_FEATURE_NEW_CALL);
    return SM_RC_CONT;
  }
  fsmcnf_ccb_t* ccb = fsmcnf_get_ccb_by_call_id(fcb->call_id);
  if (!ccb) return SM_RC_CONT;
  link(fcb, ccb);
  const fsm_fcb_rec_t* other = cnf_fcb(fsmcnf_get_other_call_id(ccb, fcb->call_id));
  if (!other) {
    err_msg("GSM : %s : Failed to get FCB.\n", "fsmcnf_ev_idle_feature");
    return SM_RC_CONT;
  }
  // Copying the other leg's state keeps both in step: CNFING during a normal set-up, CNFED if the
  // conference is already running.
  fsm_change_state(fcb, __LINE__, other->state);
  return SM_RC_CONT;
}

// When a leg transfers itself away, the transfer's new call takes its place. With legs 10/11 and
// 11 transferring to 12, the record becomes 10/12, 11 goes back to IDLE and 12 takes on the state
// of 10. It acts only if this call is the transfer's consultation call and the transferring call
// is in a conference.
sm_rcs_t leg_replaced_by_transfer(fsm_fcb_rec_t* fcb) {
  fsmxfr_xcb_t* xcb = fsmxfr_get_xcb_by_call_id(fcb->call_id);
  if (!xcb || xcb->cns_call_id != fcb->call_id) return SM_RC_CONT;
  const uint16_t transferor = xcb->xfr_call_id;
  fsm_fcb_rec_t* transferor_fcb = cnf_fcb(transferor);
  fsmcnf_ccb_t* ccb = transferor_fcb ? transferor_fcb->ccb : nullptr;
  if (!ccb) return SM_RC_CONT;
  link(fcb, ccb);
  replace_leg(ccb, transferor, fcb->call_id);
  // The old leg is detached by hand. Going through cleanup with both set would also take the
  // remaining leg out of the conference.
  transferor_fcb->ccb = nullptr;
  fsm_change_state(transferor_fcb, __LINE__, FSMCNF_S_IDLE);
  fsm_init_fcb(transferor_fcb, transferor, transferor_fcb->dcb, FSM_TYPE_CNF);
  // This lookup works only after replace_leg, because before it the new call's id is not in the
  // record.
  const uint16_t other = fsmcnf_get_other_call_id(ccb, fcb->call_id);
  const fsm_fcb_rec_t* other_fcb = cnf_fcb(other);
  if (!other_fcb) {
    err_msg("GSM : %s : Conference fcb null\n", "fsmcnf_ev_idle_feature");
    return SM_RC_CONT;
  }
  fsm_change_state(fcb, __LINE__, other_fcb->state);
  // If the conference was already up, the remaining leg is resumed with a new SDP. bridged is set
  // first so that this RESUME is not mirrored back.
  if (other_fcb->state == FSMCNF_S_CNFED) {
    ccb->bridged = 1;
    if (!resume_with_sdp(other, CC_CAUSE_CONF, false)) {
      err_msg("TOVAK-FSM: Unable to build SDP. \n");
      cleanup(fcb, __LINE__, true);
      return SM_RC_END;
    }
  }
  update_display(fcb->call_id, line_of(fcb->call_id, ccb->cnf_line), CC_UPDATE_CONF_ACTIVE);
  return SM_RC_CONT;
}

sm_rcs_t ev_idle_feature(fsm_event_t* event) {
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  const uint32_t feature = msg->feature.feature_id;
  const int src = static_cast<int>(msg->h.src_id);
  fsm_sm_ftr(static_cast<int>(feature), src);
  // Null when the message carries no valid data, so the branches below test it before reading the
  // union.
  const cc_feature_data_t* data = msg->feature.data_valid ? &msg->feature.data : nullptr;
  if (src == CC_SRC_UI && feature == CC_FEATURE_CONF) {
    fsm_fcb_rec_t* target_fcb = data && data->cnf.target_call_id ? cnf_fcb(data->cnf.target_call_id) : nullptr;
    // A target without a conference control block is treated like no target at all, and a new
    // consultation call is started.
    return target_fcb ? conf_of_two_calls(fcb, msg, target_fcb) : conf_from_one_call(fcb, msg);
  }
  if (src == CC_SRC_UI && feature == CC_FEATURE_JOIN) return join_held_call(fcb, msg);
  if (src == CC_SRC_GSM && feature == CC_FEATURE_JOIN && data &&
      (data->newcall.cause == CC_CAUSE_BARGE || data->newcall.cause == CC_CAUSE_MONITOR) && data->newcall.join_target_call_id) {
    return server_join(fcb, msg);
  }
  if (src == CC_SRC_GSM && feature == CC_FEATURE_NEW_CALL) return consultation_joins(fcb, msg);
  if (src == CC_SRC_SIP && feature == CC_FEATURE_NOTIFY) {
    if (data && data->notify.subscription == CC_SUBSCRIPTIONS_XFER && data->notify.method == FSMXFR_METHOD_REFER) {
      return leg_replaced_by_transfer(fcb);
    }
    return SM_RC_CONT;
  }
  if (src != CC_SRC_GSM && src != CC_SRC_UI && src != CC_SRC_SIP) {
    fsm_sm_ignore_src(fcb, __LINE__, src);
  } else {
    fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
  }
  return SM_RC_DEF_CONT;
}

// ---- CNFING ----

sm_rcs_t complete_conference(fsm_fcb_rec_t* fcb, fsmcnf_ccb_t* ccb) {
  const uint16_t call_id = fcb->call_id;
  const uint16_t other = fsmcnf_get_other_call_id(ccb, call_id);
  ccb->bridged = 1;
  ccb->active = 1;
  ccb->cnf_flags |= FSMCNF_F_LOCAL_COMPLETE;
  fsmdef_dcb_t* other_dcb = fsmdef_get_dcb_by_call_id(other);
  if (!other_dcb) return SM_RC_END;
  cc_feature_data_t data = {};
  data.resume.cause = CC_CAUSE_CONF;
  gsmsdp_update_local_sdp_media_capability(other_dcb, TRUE, FALSE);
  if (gsmsdp_encode_sdp_and_update_version(other_dcb, &data.resume.msg_body) != CC_CAUSE_OK) {
    if (FSMDebugSM) buginf("TOVAK-FSM: Unable to build SDP. \n");
    cc_free_msg_body_parts(&data.resume.msg_body);
    return SM_RC_END;
  }
  fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  if (def_state(other) == FSMDEF_S_HOLDING) {
    // cleanup sets this back to the primary session when the leg leaves the conference.
    other_dcb->session = FSMDEF_SESSION_LOCAL_CONF;
    cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, other, other_dcb->line, CC_FEATURE_RESUME, &data);
    if (def_state(call_id) == FSMDEF_S_HOLDING && dcb) {
      cc_feature_data_t own = {};
      gsmsdp_update_local_sdp_media_capability(dcb, TRUE, FALSE);
      if (gsmsdp_encode_sdp_and_update_version(dcb, &own.resume.msg_body) != CC_CAUSE_OK) {
        if (FSMDebugSM) buginf("TOVAK-FSM: Unable to build SDP. \n");
        cc_free_msg_body_parts(&own.resume.msg_body);
        return SM_RC_END;
      }
      if (GSMDebug) buginf("send resume on third fcb if its state is holding\n");
      cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, call_id, dcb->line, CC_FEATURE_RESUME, &own);
    }
  } else {
    if (dcb) dcb->session = FSMDEF_SESSION_LOCAL_CONF;
    cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, call_id, ccb->cnf_line, CC_FEATURE_RESUME, &data);
  }
  update_display(call_id, line_of(call_id, ccb->cnf_line), CC_UPDATE_CONF_ACTIVE);
  // Both legs must reach CNFED together, because the mirroring of hold, resume and hang-up exists
  // only in that state's handlers.
  if (fsm_fcb_rec_t* other_fcb = cnf_fcb(other)) fsm_change_state(other_fcb, __LINE__, FSMCNF_S_CNFED);
  fsm_change_state(fcb, __LINE__, FSMCNF_S_CNFED);
  return SM_RC_END;
}

sm_rcs_t ev_cnfing_feature(fsm_event_t* event) {
  static const char fname[] = "fsmcnf_ev_cnfing_feature";
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmcnf_ccb_t* ccb = fcb->ccb;
  const uint32_t feature = msg->feature.feature_id;
  const int src = static_cast<int>(msg->h.src_id);
  fsm_sm_ftr(static_cast<int>(feature), src);
  if (src == CC_SRC_SIP) {
    fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
    return SM_RC_CONT;
  }
  if (src != CC_SRC_GSM && src != CC_SRC_UI) {
    fsm_sm_ignore_src(fcb, __LINE__, src);
    return SM_RC_CONT;
  }
  if (!ccb) return SM_RC_CONT;
  const cc_feature_data_t* data = msg->feature.data_valid ? &msg->feature.data : nullptr;
  switch (feature) {
    case CC_FEATURE_ANSWER:
      if (src == CC_SRC_UI) {
        fsmdef_dcb_t* other = fsmdef_get_dcb_by_call_id(fsmcnf_get_other_call_id(ccb, fcb->call_id));
        fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(fcb->call_id);
        if (other && dcb) {
          // Answering puts this call in the other leg's group and moves this leg alone to CNFED.
          dcb->group_id = other->group_id;
          fsm_change_state(fcb, __LINE__, FSMCNF_S_CNFED);
        } else {
          fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
        }
        return SM_RC_CONT;
      }
      break;
    case CC_FEATURE_CANCEL:
      if (src == CC_SRC_UI) {
        feature_cancel(ccb, ccb->cnf_line, ccb->cnf_call_id, ccb->cns_call_id);
        cleanup(fcb, __LINE__, true);
        return SM_RC_END;
      }
      break;
    case CC_FEATURE_HOLD: {
      const uint32_t reason = data ? data->hold.call_info.flags : static_cast<uint32_t>(CC_HOLD_REASON_NONE);
      // A hold without data does not disturb the set-up. One with data and a reason other than
      // these three is taken as the user turning to something else, so the conference is given up.
      if (data && reason != CC_HOLD_REASON_CONF && reason != CC_HOLD_REASON_SWAP && reason != CC_HOLD_REASON_INTERNAL) {
        if (g_DEFDebug) buginf("TOVAK-%s: %s: Invoke hold call_id = %d t_call_id=%d\n", "FSM", fname, ccb->cnf_call_id, ccb->cns_call_id);
        ui_terminate_feature(line_of(fcb->call_id, ccb->cnf_line), ccb->cnf_call_id, ccb->cns_call_id);
        // Has to come before cleanup, which zeroes the two ids read from the record here.
        feature_cancel(ccb, ccb->cnf_line, ccb->cnf_call_id, ccb->cns_call_id);
        cleanup(fcb, __LINE__, true);
        return SM_RC_END;
      }
      return SM_RC_CONT;
    }
    case CC_FEATURE_END_CALL:
      update_release(fcb);
      return SM_RC_CONT;
    case CC_FEATURE_CONF:
      return complete_conference(fcb, ccb);
    default:
      break;
  }
  fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
  return SM_RC_CONT;
}

// If the released leg was the transferring side of a transfer, the set-up survives: with legs
// 10/11 and 11 transferring to 12, the record becomes 10/12 and 12 enters CNFING. In other cases
// the release dissolves the set-up but does not end the other call.
sm_rcs_t ev_cnfing_release(fsm_event_t* event) {
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmcnf_ccb_t* ccb = fcb->ccb;
  fsmxfr_xcb_t* xcb = fsmxfr_get_xcb_by_call_id(fcb->call_id);
  if (ccb && xcb && xcb->xfr_call_id == fcb->call_id) {
    const uint16_t consult = xcb->cns_call_id;
    replace_leg(ccb, fcb->call_id, consult);
    fcb->ccb = nullptr;
    fsm_change_state(fcb, __LINE__, FSMCNF_S_IDLE);
    fsm_init_fcb(fcb, fcb->call_id, fcb->dcb, FSM_TYPE_CNF);
    if (fsm_fcb_rec_t* consult_fcb = cnf_fcb(consult)) {
      link(consult_fcb, ccb);
      fsm_change_state(consult_fcb, __LINE__, FSMCNF_S_CNFING);
    }
    return SM_RC_CONT;
  }
  update_release(fcb);
  return SM_RC_CONT;
}

sm_rcs_t ev_cnfing_onhook(fsm_event_t* event) {
  update_release(event->fcb);
  return SM_RC_CONT;
}

// ---- CNFED ----

sm_rcs_t ev_cnfed_feature(fsm_event_t* event) {
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmcnf_ccb_t* ccb = fcb->ccb;
  const uint32_t feature = msg->feature.feature_id;
  const int src = static_cast<int>(msg->h.src_id);
  fsm_sm_ftr(static_cast<int>(feature), src);
  const cc_feature_data_t* data = msg->feature.data_valid ? &msg->feature.data : nullptr;
  if (!ccb) return SM_RC_CONT;
  const uint16_t call_id = fcb->call_id;
  const uint16_t other = fsmcnf_get_other_call_id(ccb, call_id);
  const uint16_t line = line_of(call_id, ccb->cnf_line);
  if (src == CC_SRC_SIP) {
    if ((feature == CC_FEATURE_XFER || feature == CC_FEATURE_BLIND_XFER) && data && data->xfer.method == FSMXFR_METHOD_REFER &&
        data->xfer.cause == CC_CAUSE_XFER_REMOTE && data->xfer.target_call_id) {
      // This leg is being replaced by a remote transfer: the new call takes its place.
      replace_leg(ccb, call_id, data->xfer.target_call_id);
      fcb->ccb = nullptr;
      fsm_change_state(fcb, __LINE__, FSMCNF_S_IDLE);
      fsm_init_fcb(fcb, call_id, fcb->dcb, FSM_TYPE_CNF);
      return SM_RC_CONT;
    }
    if (feature == CC_FEATURE_CALLINFO && (ccb->cnf_flags & FSMCNF_F_JOIN) && ccb->cns_call_id == call_id) return SM_RC_END;
    fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
    return SM_RC_CONT;
  }
  if (src != CC_SRC_GSM && src != CC_SRC_UI) {
    fsm_sm_ignore_src(fcb, __LINE__, src);
    return SM_RC_CONT;
  }
  switch (feature) {
    case CC_FEATURE_HOLD:
      // While a mirrored hold or resume awaits its answer, further hold and resume keys are
      // refused. ev_cnfed_feature_ack clears the flag.
      if (src == CC_SRC_UI && ccb->hold_resume_pending) return SM_RC_END;
      if (ccb->bridged) {
        // In a barge, a hold coming from the call control itself ends the conference instead of
        // holding both legs.
        if ((ccb->cnf_flags & FSMCNF_F_BARGE) && src == CC_SRC_GSM) {
          cleanup(fcb, __LINE__, true);
          return SM_RC_CONT;
        }
        if ((ccb->cnf_flags & FSMCNF_F_BARGE) && fsmxfr_get_xcb_by_call_id(call_id)) return SM_RC_CONT;
        // A hold on one leg holds the other too. With bridged then at 0, the copy stops at the
        // other leg instead of bouncing back.
        cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, other, line, CC_FEATURE_HOLD, nullptr);
        ccb->hold_resume_pending = 1;
        ccb->bridged = 0;
      }
      return SM_RC_CONT;
    case CC_FEATURE_RESUME:
      if (src == CC_SRC_UI && ccb->hold_resume_pending) return SM_RC_END;
      // The mirror image of HOLD: the resume is passed on only while bridged is 0, and setting it
      // to 1 stops the copy at the other leg.
      if (!ccb->bridged) {
        cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, other, line, CC_FEATURE_RESUME, nullptr);
        ccb->hold_resume_pending = 1;
        ccb->bridged = 1;
      }
      return SM_RC_CONT;
    case CC_FEATURE_END_CALL: {
      // In a server join that was never bridged, or is on hold, ending this call leaves the other
      // one running.
      if ((ccb->cnf_flags & FSMCNF_F_JOIN) && !ccb->bridged) {
        cleanup(fcb, __LINE__, true);
        return SM_RC_CONT;
      }
      sm_rcs_t result = SM_RC_CONT;
      // Either the two far parties are connected to each other or the other call is ended as well.
      // Both need the record intact, so cleanup follows.
      if (hand_over(ccb)) {
        result = SM_RC_END;
      } else {
        cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, other, line, CC_FEATURE_END_CALL, nullptr);
      }
      cleanup(fcb, __LINE__, true);
      return result;
    }
    case CC_FEATURE_CANCEL:
      cleanup(fcb, __LINE__, true);
      return SM_RC_END;
    default:
      fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
      return SM_RC_CONT;
  }
}

// Handles SIP's answer to a hold or resume. An answer of REQUEST_PENDING leaves
// hold_resume_pending set, so the keys stay blocked until a final answer comes; other answers
// clear it.
sm_rcs_t ev_cnfed_feature_ack(fsm_event_t* event) {
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmcnf_ccb_t* ccb = fcb->ccb;
  const uint32_t feature = msg->feature_ack.feature_id;
  const uint32_t cause = msg->feature_ack.cause;
  fsm_sm_ftr(static_cast<int>(feature), static_cast<int>(msg->h.src_id));
  if (msg->h.src_id != CC_SRC_SIP) {
    fsm_sm_ignore_src(fcb, __LINE__, static_cast<int>(msg->h.src_id));
    return SM_RC_CONT;
  }
  if (!ccb) return SM_RC_CONT;
  if (feature == CC_FEATURE_HOLD) {
    if (cause == CC_CAUSE_REQUEST_PENDING) {
      fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
    } else {
      ccb->hold_resume_pending = 0;
    }
    return SM_RC_CONT;
  }
  if (feature == CC_FEATURE_RESUME) {
    if (cause == CC_CAUSE_REQUEST_PENDING) {
      fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
      return SM_RC_CONT;
    }
    ccb->hold_resume_pending = 0;
    if (cause == CC_CAUSE_NORMAL || cause == CC_CAUSE_OK) return SM_RC_CONT;
    // The held leg could not be resumed: the conference dissolves, the host goes on alone.
    char text[128];
    if (platGetPhraseText(kPhraseResumeFailed, text, 127) == 0) lsm_ui_display_notify(text, 4);
    const uint16_t line = line_of(fcb->call_id, ccb->cnf_line);
    cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, ccb->cns_call_id, line, CC_FEATURE_END_CALL, nullptr);
    // resume_with_sdp also returns false for a call without a dcb, so the dcb is tested first: a
    // host that is already gone must not count as an SDP failure. Cause 0 marks a plain resume,
    // not a conference one.
    if (fsmdef_get_dcb_by_call_id(ccb->cnf_call_id) && !resume_with_sdp(ccb->cnf_call_id, 0, false)) return SM_RC_END;
    cleanup(fcb, __LINE__, true);
    return SM_RC_CONT;
  }
  fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
  return SM_RC_CONT;
}

// Hanging up leaves the conference: the far parties are handed to each other if that is allowed,
// otherwise the other call is ended too. The other call is marked as on hook first, since the user
// has left both calls.
sm_rcs_t ev_cnfed_onhook(fsm_event_t* event) {
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmcnf_ccb_t* ccb = fcb->ccb;
  if (!ccb) return SM_RC_CONT;
  const uint16_t other = fsmcnf_get_other_call_id(ccb, fcb->call_id);
  if (fsmdef_dcb_t* other_dcb = fsmdef_get_dcb_by_call_id(other)) other_dcb->onhook_received = 1;
  sm_rcs_t result = SM_RC_CONT;
  // Both legs must be filled, as a hand-over with an empty leg would have no target.
  if (fsmcnd_conf_call_id_valid(ccb) && hand_over(ccb)) {
    result = SM_RC_END;
  } else {
    cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, other, line_of(fcb->call_id, ccb->cnf_line), CC_FEATURE_END_CALL, nullptr);
  }
  cleanup(fcb, __LINE__, true);
  return result;
}

// A released leg that was transferring itself is replaced by the transfer's consultation call, and
// the conference goes on. In other cases, and always for a server join, the conference dissolves
// through update_release.
sm_rcs_t ev_cnfed_release(fsm_event_t* event) {
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmcnf_ccb_t* ccb = fcb->ccb;
  if (!ccb) return SM_RC_CONT;
  ccb->active = 0;
  const uint16_t call_id = fcb->call_id;
  const uint16_t other = fsmcnf_get_other_call_id(ccb, call_id);
  const bool server_join = (ccb->cnf_flags & FSMCNF_F_JOIN) != 0;
  if (server_join) {
    const fsm_fcb_rec_t* other_b2b = fsm_get_fcb_by_call_id_and_type(other, FSM_TYPE_B2BCNF);
    const fsm_fcb_rec_t* other_xfr = fsm_get_fcb_by_call_id_and_type(other, FSM_TYPE_XFR);
    // The other call goes back to the normal attribute only when neither a back-to-back conference
    // nor a transfer is using it.
    if (other_b2b && !other_b2b->b2bccb && other_xfr && !other_xfr->xcb) {
      cc_call_attribute(other, line_of(other, ccb->cns_line), CC_ATTR_NORMAL);
    }
  }
  fsmxfr_xcb_t* xcb = fsmxfr_get_xcb_by_call_id(call_id);
  if (xcb && xcb->xfr_call_id == call_id && !server_join) {
    const uint16_t consult = xcb->cns_call_id;
    // With legs 10/11 and 10 transferring to 12, the record becomes 12/11. The lookup below from
    // 12 then gives 11, the call that stays and gets the RESUME.
    replace_leg(ccb, call_id, consult);
    fcb->ccb = nullptr;
    fsm_change_state(fcb, __LINE__, FSMCNF_S_IDLE);
    fsm_init_fcb(fcb, call_id, fcb->dcb, FSM_TYPE_CNF);
    // Set before the RESUME so that the staying leg does not mirror it onto the new one.
    ccb->bridged = 1;
    const uint16_t stays = fsmcnf_get_other_call_id(ccb, consult);
    if (!resume_with_sdp(stays, CC_CAUSE_CONF, false)) return SM_RC_END;
    if (fsm_fcb_rec_t* consult_fcb = cnf_fcb(consult)) {
      link(consult_fcb, ccb);
      fsm_change_state(consult_fcb, __LINE__, FSMCNF_S_CNFED);
      update_display(consult, line_of(consult, ccb->cns_line), CC_UPDATE_CONF_ACTIVE);
      return SM_RC_CONT;
    }
    return SM_RC_CONT;
  }
  update_release(fcb);
  return SM_RC_CONT;
}

// One row per state, one column per message type, so a handler's position must match the message's
// number. Rows may be short: the columns left out are null, meaning no handler in that state.
const sm_function_t fsmcnf_function_table[FSMCNF_S_MAX][CC_MSG_MAX] = {
    /* IDLE */ {ev_idle_setup, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ev_idle_feature},
    /* CNFING */
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ev_cnfing_release, nullptr, ev_cnfing_feature, nullptr, nullptr,
     ev_cnfing_onhook},
    /* CNFED */
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ev_cnfed_release, nullptr, ev_cnfed_feature, ev_cnfed_feature_ack,
     nullptr, ev_cnfed_onhook},
};
static_assert(sizeof(fsmcnf_function_table) / sizeof(fsmcnf_function_table[0]) == FSMCNF_S_MAX, "one row per state");

// The table is passed as a flat pointer, so CC_MSG_MAX also serves as the row width and has to
// match the array's second dimension.
const fsm_dispatch_table_t fsmcnf_sm_table = {FSMCNF_S_MIN, FSMCNF_S_MAX, -1, CC_MSG_MAX, &fsmcnf_function_table[0][0]};

}  // namespace

const char* fsmcnf_state_name(int state) {
  // Takes any number: with three states, -1 and 3 both give the undefined text instead of reading
  // outside the array.
  if (state < 0 || state >= FSMCNF_S_MAX) return kUndefined;
  return kStateNames[state];
}

// Clears the records completely, including cnf_orig, which init_ccb would keep. Running it again
// while conferences exist drops them without telling their control blocks.
void fsmcnf_init() {
  s_ccbs = s_ccb_storage;
  for (fsmcnf_ccb_t& ccb : s_ccb_storage) ccb = fsmcnf_ccb_t{};
  pfsmcnf_sm_table = &fsmcnf_sm_table;
}

// Only unhooks the table and the dispatch pointer. The records keep their contents until the next
// init, and control blocks still linked to them are not reset.
void fsmcnf_shutdown() {
  s_ccbs = nullptr;
  pfsmcnf_sm_table = nullptr;
}

fsmcnf_ccb_t* fsmcnf_ccb_table() { return s_ccbs; }

fsmcnf_ccb_t* fsmcnf_get_ccb_by_call_id(uint16_t call_id) {
  // An empty leg holds 0, so without this test a search for 0 would match a half-empty record such
  // as 10/0.
  if (!s_ccbs || call_id == 0) return nullptr;
  for (int i = 0; i < FSMCNF_MAX_CCBS; ++i) {
    // The cnf_id test skips free records. If a call is in two records, the lower index wins.
    if (s_ccbs[i].cnf_id && (s_ccbs[i].cnf_call_id == call_id || s_ccbs[i].cns_call_id == call_id)) return &s_ccbs[i];
  }
  return nullptr;
}

// For legs 10/11, 10 gives 11 and 11 gives 10. A result of 0 means no record, a call that is not
// in it, or an empty other leg, so callers must test for 0 before using it as a call.
uint16_t fsmcnf_get_other_call_id(const fsmcnf_ccb_t* ccb, uint16_t call_id) {
  if (!ccb) return 0;
  if (ccb->cnf_call_id == call_id) return ccb->cns_call_id;
  if (ccb->cns_call_id == call_id) return ccb->cnf_call_id;
  return 0;
}

boolean fsmcnf_is_rcc_orig_cnf(uint16_t call_id) {
  const fsmcnf_ccb_t* ccb = fsmcnf_get_ccb_by_call_id(call_id);
  return ccb && ccb->cnf_orig == CC_SRC_RCC;
}

// True when both legs are filled. It does not look at cnf_id or at whether the calls still exist.
boolean fsmcnd_conf_call_id_valid(const fsmcnf_ccb_t* ccb) {
  if (ccb && FSMDebugSM) {
    buginf("TOVAK-FSM: CNF %-4d/%d/%d: %-35s: ncb= %p\n", ccb->cnf_id, ccb->cnf_call_id, ccb->cns_call_id,
           "fsmcnd_conf_call_id_valid", static_cast<const void*>(ccb));
  }
  return ccb && ccb->cnf_call_id && ccb->cns_call_id;
}

boolean fsmutil_is_cnf_consult_call(uint16_t call_id) {
  // After shutdown the table is null, so a length of 0 is passed with it.
  return fsmutil_is_cnf_consult_leg(call_id, s_ccbs, s_ccbs ? FSMCNF_MAX_CCBS : 0);
}

int cc_is_cnf_call(uint16_t call_id) {
  // 0 marks an empty leg, so it must not be looked up as a call.
  if (call_id == 0) return 0;
  return fsmutil_is_cnf_leg(call_id, s_ccbs, s_ccbs ? FSMCNF_MAX_CCBS : 0) ? 1 : 0;
}

void fsmcnf_free_cb(uint16_t call_id) {
  if (call_id == 0) return;
  fsm_fcb_rec_t* fcb = cnf_fcb(call_id);
  if (!fcb) return;
  // Only this leg is taken out: the other one stays linked, and the record stays in use until that
  // leg is cleaned up too. Afterwards the control block is reset to no call and no type, which
  // cleanup alone would not do.
  cleanup(fcb, __LINE__, false);
  fsm_init_fcb(fcb, 0, nullptr, FSM_TYPE_NONE);
}

int fsmcnf_show_cmd(int argc, const char* argv[]) {
  if (fsmutil_show_usage(argc, argv, "show fsmcnf")) return 0;
  debugif_printf("\n-------------------------- FSMCNF ccbs --------------------------");
  debugif_printf("\ni   cnf_id  ccb         cnf_call_id  cns_call_id  active  bridged");
  debugif_printf("\n-----------------------------------------------------------------\n");
  // After shutdown only the heading is printed. Otherwise all rows are listed, free ones too,
  // recognisable by a cnf_id of 0.
  if (!s_ccbs) return 0;
  for (int i = 0; i < FSMCNF_MAX_CCBS; ++i) {
    const fsmcnf_ccb_t& ccb = s_ccbs[i];
    debugif_printf("%-2d  %-6d  %p  %-11d  %-11d  %-6d  %-7d\n", i, ccb.cnf_id, static_cast<const void*>(&ccb),
                   ccb.cnf_call_id, ccb.cns_call_id, ccb.active, ccb.bridged);
  }
  return 0;
}
