// The relay machine: a target call and the legs that relay it (call recording).

#include "sipstack/gsm/fsmrelay.h"

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/fsmutil.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/src-common/ui_notify.h"

// Turns JOIN features carrying the relay cause into records that tie calls together, and takes
// those records apart when a call ends. The idle handler claims a record for the target and points
// both calls' REL control blocks at it; a further JOIN in the active state fills the other leg
// slot. End-call and on-hook run end_legs before fsmrelay_cleanup, because cleanup wipes the ids
// that end_legs reads. fsmrelay_init has to run first: before it, and again after shutdown, the
// record and dispatch table pointers are null and the lookups find nothing.
const fsm_dispatch_table_t* pfsmrelay_sm_table = nullptr;

namespace {

const char kUndefined[] = "TOVAK-GSM: UNDEFINED";
constexpr const char* kStateNames[] = {"IDLE", "ACTIVE"};
static_assert(sizeof(kStateNames) / sizeof(kStateNames[0]) == FSMRELAY_S_MAX, "one name per state");

fsmrelay_rcb_t s_rcb_storage[FSMRELAY_MAX_RCBS];
// Null outside the span from init to shutdown, so testing this pointer is how the functions below
// tell whether the machine is up.
fsmrelay_rcb_t* s_rcbs = nullptr;
uint32_t s_relay_id = 0;

uint32_t next_relay_id() {
  // After the largest id comes 1: 0 marks a free block.
  s_relay_id = s_relay_id == UINT32_MAX ? 1 : s_relay_id + 1;
  return s_relay_id;
}

void log_rcb(const char* fname, const fsmrelay_rcb_t* rcb) {
  if (FSMDebugSM && rcb) {
    buginf("TOVAK-FSM_RELAY: %-4d/%d/%d/%d: %-35s: rcb= %p\n", rcb->rel_id, rcb->target_call_id, rcb->relay_call_id[0],
           rcb->relay_call_id[1], fname, static_cast<const void*>(rcb));
  }
}

// The joining call's REL FCB and both calls' records, when the JOIN is a relay's.
bool relay_join(const cc_msg_t* msg, fsm_fcb_rec_t** joining_fcb, fsmdef_dcb_t** target_dcb, fsmdef_dcb_t** joining_dcb,
                uint16_t target_call_id) {
  // The message is addressed to the target call; join_target_call_id names the call that is
  // joining it, not the target.
  if (msg->h.src_id != CC_SRC_GSM || msg->feature.feature_id != CC_FEATURE_JOIN || !msg->feature.data_valid) return false;
  const uint16_t joining = msg->feature.data.newcall.join_target_call_id;
  *joining_fcb = fsm_get_fcb_by_call_id_and_type(joining, FSM_TYPE_REL);
  // Without a REL control block on the joining call there is nothing to attach. The two call
  // records set next may still be null when the function returns true, so callers have to test
  // them.
  if (!*joining_fcb) return false;
  *target_dcb = fsmdef_get_dcb_by_call_id(target_call_id);
  *joining_dcb = fsmdef_get_dcb_by_call_id(joining);
  return msg->feature.data.newcall.cause == CC_CAUSE_RELAY;
}

// Ends the relaying legs of a target call.
void end_legs(const fsmrelay_rcb_t* rcb, uint16_t call_id) {
  // A leg that ends must not take the others with it, so this acts on the target's own id alone. A
  // null record, as with a call that has no relay, is also accepted.
  if (!rcb || rcb->target_call_id != call_id) return;
  const fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  if (!dcb) return;
  // The request goes to each leg's call id but carries the target's line.
  for (uint16_t leg : rcb->relay_call_id) {
    if (leg) cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, leg, dcb->line, CC_FEATURE_END_CALL, nullptr);
  }
}

// Starts a relay. Messages from other sources and features other than JOIN leave with
// SM_RC_DEF_CONT, while a JOIN that is not a relay's leaves with SM_RC_CONT.
sm_rcs_t ev_idle_feature(fsm_event_t* event) {
  static const char fname[] = "fsmrelay_ev_idle_feature";
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  fsm_sm_ftr(static_cast<int>(msg->feature.feature_id), static_cast<int>(msg->h.src_id));
  if (msg->h.src_id != CC_SRC_GSM) {
    fsm_sm_ignore_src(fcb, __LINE__, static_cast<int>(msg->h.src_id));
    return SM_RC_DEF_CONT;
  }
  if (msg->feature.feature_id != CC_FEATURE_JOIN) {
    fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(msg->feature.feature_id));
    return SM_RC_DEF_CONT;
  }
  fsm_fcb_rec_t* joining_fcb = nullptr;
  fsmdef_dcb_t* target_dcb = nullptr;
  fsmdef_dcb_t* joining_dcb = nullptr;
  if (!relay_join(msg, &joining_fcb, &target_dcb, &joining_dcb, fcb->call_id)) return SM_RC_CONT;
  // A target has at most one record. Further legs are added by the active handler, so finding a
  // record here means the idle state and the table disagree, and nothing is changed.
  if (fsmrelay_get_rcb_by_target_call_id(fcb->call_id) || !target_dcb || !joining_dcb) {
    if (FSMDebugSM) buginf("TOVAK-%s: %d/%d, %s: Relay context already exists or no call chain\n", "FSM", msg->h.line, fcb->call_id, fname);
    return SM_RC_CONT;
  }
  fsmrelay_rcb_t* rcb = nullptr;
  for (int i = 0; s_rcbs && i < FSMRELAY_MAX_RCBS; ++i) {
    if (s_rcbs[i].rel_id == 0) {
      rcb = &s_rcbs[i];
      rcb->rel_id = next_relay_id();
      rcb->target_call_id = fcb->call_id;
      rcb->relay_call_id[0] = joining_fcb->call_id;
      rcb->relay_call_id[1] = 0;
      log_rcb("fsmrelay_get_new_relay_context", rcb);
      break;
    }
  }
  fcb->rcb = rcb;
  joining_fcb->rcb = rcb;
  // The group id is copied from the joining call to the target, here and again when a second leg
  // joins.
  target_dcb->group_id = joining_dcb->group_id;
  fsm_change_state(fcb, __LINE__, FSMRELAY_S_ACTIVE);
  fsm_change_state(joining_fcb, __LINE__, FSMRELAY_S_ACTIVE);
  return SM_RC_CONT;
}

sm_rcs_t ev_active_feature(fsm_event_t* event) {
  static const char fname[] = "fsmrelay_ev_active_feature";
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  if (!fcb) {
    err_msg("GSM : %s : fcb is NULL\n", fname);
    return SM_RC_END;
  }
  const uint32_t feature = msg->feature.feature_id;
  const int src = static_cast<int>(msg->h.src_id);
  fsm_sm_ftr(static_cast<int>(feature), src);
  if (src == CC_SRC_GSM && feature == CC_FEATURE_JOIN) {
    fsm_fcb_rec_t* joining_fcb = nullptr;
    fsmdef_dcb_t* target_dcb = nullptr;
    fsmdef_dcb_t* joining_dcb = nullptr;
    fsmrelay_rcb_t* rcb = fcb->rcb;
    if (!relay_join(msg, &joining_fcb, &target_dcb, &joining_dcb, fcb->call_id) || !rcb || !target_dcb || !joining_dcb) {
      return SM_RC_CONT;
    }
    // The first empty slot takes the new leg: with slots {12, 0}, a JOIN from call 15 gives {12,
    // 15}. A third leg finds no zero slot and the handler returns SM_RC_END. The target is already
    // active, so just the joining call changes state.
    for (uint16_t& slot : rcb->relay_call_id) {
      if (slot == 0) {
        slot = joining_fcb->call_id;
        log_rcb("fsmrelay_update_rel_context", rcb);
        fcb->rcb = rcb;
        joining_fcb->rcb = rcb;
        target_dcb->group_id = joining_dcb->group_id;
        fsm_change_state(joining_fcb, __LINE__, FSMRELAY_S_ACTIVE);
        return SM_RC_CONT;
      }
    }
    if (FSMDebugSM) buginf("TOVAK-%s: %s: Could not add the new relay to the context\n", "FSM", fname);
    return SM_RC_END;
  }
  if (feature == CC_FEATURE_END_CALL && (src == CC_SRC_GSM || src == CC_SRC_UI)) {
    fsmrelay_rcb_t* rcb = fcb->rcb;
    if (!rcb) {
      // The call ends all the same: the other machines get the request.
      if (FSMDebugSM) buginf("TOVAK-%s: %s: rcb is NULL\n", "FSM", fname);
      return SM_RC_CONT;
    }
    // A user's end-call on a leg is swallowed: SM_RC_END stops it here. The same request from the
    // GSM side on a leg passes this test and detaches that leg.
    if (src == CC_SRC_UI && rcb->target_call_id != fcb->call_id) {
      fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
      return SM_RC_END;
    }
    // For a leg this call does nothing, since the ids differ. For the target it must precede the
    // cleanup, which zeroes the target id and the leg slots.
    end_legs(rcb, fcb->call_id);
    fsmrelay_cleanup(fcb);
    return SM_RC_CONT;
  }
  if (src != CC_SRC_GSM && src != CC_SRC_UI) {
    fsm_sm_ignore_src(fcb, __LINE__, src);
  } else {
    fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
  }
  return SM_RC_CONT;
}

// Needs no null test on the record: both calls below return at once when the control block has
// none.
sm_rcs_t ev_active_onhook(fsm_event_t* event) {
  fsm_fcb_rec_t* fcb = event->fcb;
  end_legs(fcb->rcb, event->msg->h.call_id);
  fsmrelay_cleanup(fcb);
  return SM_RC_CONT;
}

// Entries not written out in a row are null. The feature handler sits at index 8 in both rows; in
// the active row the on-hook handler is at indexes 6 and 11, so either message takes the relay
// apart.
const sm_function_t fsmrelay_function_table[FSMRELAY_S_MAX][CC_MSG_MAX] = {
    /* IDLE */ {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ev_idle_feature},
    /* ACTIVE */
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ev_active_onhook, nullptr, ev_active_feature, nullptr, nullptr,
     ev_active_onhook},
};
static_assert(sizeof(fsmrelay_function_table) / sizeof(fsmrelay_function_table[0]) == FSMRELAY_S_MAX, "one row per state");

// The table is handed over as a flat pointer, so the bounds given here must match its row and
// column counts.
const fsm_dispatch_table_t fsmrelay_sm_table = {FSMRELAY_S_MIN, FSMRELAY_S_MAX, -1, CC_MSG_MAX, &fsmrelay_function_table[0][0]};

}  // namespace

const char* fsmrelay_state_name(int state) {
  if (state < 0 || state >= FSMRELAY_S_MAX) return kUndefined;
  return kStateNames[state];
}

// Empties every record and publishes the dispatch table last. The id counter is left alone, so ids
// go on counting after a restart of the machine.
void fsmrelay_init() {
  s_rcbs = s_rcb_storage;
  for (fsmrelay_rcb_t& rcb : s_rcb_storage) rcb = fsmrelay_rcb_t{};
  pfsmrelay_sm_table = &fsmrelay_sm_table;
}

void fsmrelay_shutdown() {
  s_rcbs = nullptr;
  pfsmrelay_sm_table = nullptr;
}

// Id 0 is refused up front because a record has target id 0 for a moment while fsmrelay_cleanup is
// taking it apart.
fsmrelay_rcb_t* fsmrelay_get_rcb_by_target_call_id(uint16_t call_id) {
  if (!s_rcbs || call_id == 0) return nullptr;
  for (int i = 0; i < FSMRELAY_MAX_RCBS; ++i) {
    if (s_rcbs[i].rel_id && s_rcbs[i].target_call_id == call_id) return &s_rcbs[i];
  }
  return nullptr;
}

// Id 0 has to be refused: a record with a single leg, such as {12, 0}, would otherwise report call
// 0 as a leg.
boolean fsmrelay_is_relaying_leg(uint16_t call_id) {
  if (!s_rcbs || call_id == 0) return FALSE;
  for (int i = 0; i < FSMRELAY_MAX_RCBS; ++i) {
    if (s_rcbs[i].rel_id && (s_rcbs[i].relay_call_id[0] == call_id || s_rcbs[i].relay_call_id[1] == call_id)) return TRUE;
  }
  return FALSE;
}

// Detaches one call from its record. For the target it first calls itself for each attached leg,
// and those inner calls take the leg branch. Example: target 10 with legs {12, 15}. Cleaning 12
// leaves {0, 15}; cleaning 15 leaves {0, 0}, which resets target 10, tells the UI and clears the
// record. The outer call then finds target id 0 and does not notify again.
void fsmrelay_cleanup(fsm_fcb_rec_t* fcb) {
  if (!fcb || !fcb->rcb) return;
  fsmrelay_rcb_t* rcb = fcb->rcb;
  const uint16_t call_id = fcb->call_id;
  if (rcb->target_call_id == call_id) {
    for (uint16_t leg : rcb->relay_call_id) {
      if (!leg) continue;
      fsm_fcb_rec_t* leg_fcb = fsm_get_fcb_by_call_id_and_type(leg, FSM_TYPE_REL);
      // The pointer comparison skips a leg whose control block has since been tied to another
      // record or to none.
      if (leg_fcb && leg_fcb->rcb == rcb) fsmrelay_cleanup(leg_fcb);
    }
    // Cleared after the legs: the last leg's cleanup needs the target id to find the target and
    // report that recording stopped.
    rcb->target_call_id = 0;
  } else {
    for (uint16_t& leg : rcb->relay_call_id) {
      if (leg == call_id) leg = 0;
    }
  }
  if (FSMDebugSM) {
    buginf("TOVAK-FSM_RELAY: %-4d/%d/%d/%d: %-35s: rcb= %p\n", rcb->rel_id, rcb->target_call_id, rcb->relay_call_id[0],
           rcb->relay_call_id[1], "fsmrelay_update_relay_context", static_cast<const void*>(rcb));
  }
  if (rcb->relay_call_id[0] == 0 && rcb->relay_call_id[1] == 0) {
    // The last leg is gone: recording stopped for the target.
    if (rcb->target_call_id) {
      if (fsm_fcb_rec_t* target = fsm_get_fcb_by_call_id_and_type(rcb->target_call_id, FSM_TYPE_REL)) {
        fsm_change_state(target, __LINE__, FSMRELAY_S_IDLE);
        const fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(target->call_id);
        ui_call_record_stopped(lsm_get_ui_id(target->call_id), dcb ? dcb->line : 0);
        // The control block keeps its call id, call record and kind, so the target call goes on
        // and can be relayed again.
        fsm_init_fcb(target, target->call_id, target->dcb, FSM_TYPE_REL);
      }
    }
    *rcb = fsmrelay_rcb_t{};
  }
  fsm_change_state(fcb, __LINE__, FSMRELAY_S_IDLE);
  fsm_init_fcb(fcb, call_id, fcb->dcb, FSM_TYPE_REL);
}

void fsmrelay_free_cb(uint16_t call_id) {
  if (call_id == 0) return;
  fsm_fcb_rec_t* fcb = fsm_get_fcb_by_call_id_and_type(call_id, FSM_TYPE_REL);
  if (!fcb) return;
  // Must come before the reset below, because cleanup uses the control block's call id to decide
  // whether the target or a leg is leaving.
  fsmrelay_cleanup(fcb);
  fsm_init_fcb(fcb, 0, nullptr, FSM_TYPE_NONE);
}

int fsmrelay_show_cmd(int argc, const char* argv[]) {
  if (fsmutil_show_usage(argc, argv, "show fsmrelay")) return 0;
  debugif_printf("\n-------------------------- fsmrelay rcbs ------------------------------------");
  debugif_printf("\ni   rel_id  rcb         target_call_id  relay_call_id[0]   relay_call_id[1]");
  debugif_printf("\n----------------------------------------------------------------------------\n");
  if (!s_rcbs) return 0;
  for (int i = 0; i < FSMRELAY_MAX_RCBS; ++i) {
    debugif_printf("%-2d  %-6d  %p  %-14d  %-16d  %-16d\n", i, s_rcbs[i].rel_id, static_cast<const void*>(&s_rcbs[i]),
                   s_rcbs[i].target_call_id, s_rcbs[i].relay_call_id[0], s_rcbs[i].relay_call_id[1]);
  }
  return 0;
}
