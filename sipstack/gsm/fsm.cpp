// The call machines' framework: FCBs, state changes, call contexts, notices.

#include "sipstack/gsm/fsm.h"

#include <cstring>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/gsm/dcsm.h"
#include "sipstack/gsm/fsm_cac.h"
#include "sipstack/gsm/fsmb2bcnf.h"
#include "sipstack/gsm/fsmcnf.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/fsmicom.h"
#include "sipstack/gsm/fsmrelay.h"
#include "sipstack/gsm/fsmshr.h"
#include "sipstack/gsm/fsmutil.h"
#include "sipstack/gsm/fsmxfr.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

// Runs the pool of FCBs that the call machines share and ties the FCBs of a call to its DCB. An
// FCB is taken per machine kind with fsm_get_new_fcb, and the two context functions then create a
// DCB and store it in the FCBs found by call id and kind, so the FCBs must exist first. State
// changes go through fsm_change_state, which keeps the deferral machine and the published call
// view in step. An entry with call id 0 is free, and a null s_fcbs means the pool is not in use.
const char kUndefined[] = "TOVAK-GSM: UNDEFINED";
// Indexed by kind, so the order must follow the FSM_TYPE values. The assertion below checks the
// number of names, not their order.
constexpr const char* kTypeNames[] = {"HEAD", "ICOM", "REL", "CNF", "B2BCNF", "XFR", "SHR", "DEF"};
static_assert(sizeof(kTypeNames) / sizeof(kTypeNames[0]) == FSM_TYPE_MAX, "one name per machine kind");

// Phrases of the notices.
constexpr int kPhraseNoFreeLines = 1057;
constexpr int kPhraseFeatureUnavailable = 148;
constexpr int kPhraseUseLineOrJoin = 1;

fsm_fcb_rec_t s_fcb_storage[FSM_MAX_FCBS];
fsm_fcb_rec_t* s_fcbs = nullptr;
// Stands in when a call has no DCB, see fsm_get_dcb. It is one object for all such calls, so a
// value written to it is seen by the next caller that gets it.
fsmdef_dcb_t s_spare_dcb;

// Resets the pointers without freeing what they point to; the machines own that data. Clearing
// call_id is what makes the entry free for fsm_get_new_fcb.
void clear_fcb(fsm_fcb_rec_t* fcb) {
  fcb->call_id = 0;
  fcb->state = 0;
  fcb->old_state = 0;
  fcb->fsm_type = FSM_TYPE_NONE;
  fcb->dcb = nullptr;
  fcb->xcb = nullptr;
  fcb->ccb = nullptr;
  fcb->b2bccb = nullptr;
  fcb->shrcb = nullptr;
  fcb->rcb = nullptr;
  fcb->icb = nullptr;
}

void log_ptr(uint16_t call_id, const char* lookup, const void* fcb) {
  if (FSMDebugSM) buginf("TOVAK-GSM_DBG_PTR: %s %-4d: %-35s: %s= %p\n", "FSM", call_id, lookup, "fcb", fcb);
}

// Shows a phrase of the platform as a device notification when the platform has it.
void notify_phrase(int phrase) {
  char text[128];
  // If the platform has no text for the phrase, nothing is shown and the caller is not told.
  if (platGetPhraseText(phrase, text, 127) == 0) lsm_ui_display_notify(text, 4);
}

// The part of a new call context both directions share: store the DCB in the call's FCBs.
int link_context(fsmdef_dcb_t* dcb) {
  // ICOM and REL are not in the list, so their FCBs keep whatever DCB pointer they have.
  static const int kinds[] = {FSM_TYPE_CNF, FSM_TYPE_B2BCNF, FSM_TYPE_XFR, FSM_TYPE_SHR, FSM_TYPE_DEF};
  for (int kind : kinds) {
    fsm_fcb_rec_t* fcb = fsm_get_fcb_by_call_id_and_type(dcb->call_id, kind);
    // Stops at the first kind without an FCB and undoes nothing. If XFR is missing, CNF and B2BCNF
    // already point to the DCB while SHR and DEF do not.
    if (!fcb) return 1;
    fcb->dcb = dcb;
  }
  return 0;
}

}  // namespace

const char* fsm_type_name(int kind) {
  // Callers that have no FCB pass -1, which lands here and yields the undefined name rather than
  // an index before the array.
  if (kind < FSM_TYPE_HEAD || kind >= FSM_TYPE_MAX) return kUndefined;
  return kTypeNames[kind];
}

const char* fsm_state_name(int kind, int state) {
  switch (kind) {
    case FSM_TYPE_NONE: return "IDLE";
    case FSM_TYPE_ICOM: return fsmicom_state_name(state);
    case FSM_TYPE_REL: return fsmrelay_state_name(state);
    case FSM_TYPE_CNF: return fsmcnf_state_name(state);
    case FSM_TYPE_B2BCNF: return fsmb2bcnf_state_name(state);
    case FSM_TYPE_XFR: return fsmxfr_state_name(state);
    case FSM_TYPE_SHR: return fsmshr_state_name(state);
    case FSM_TYPE_DEF: return fsmdef_state_name(state);
    default: return kUndefined;
  }
}

fsm_fcb_rec_t* fsm_fcb_table() { return s_fcbs; }

void fsm_init() {
  // The spare DCB gets call id 0 and no line. Its caller id is released in fsm_shutdown, which
  // makes the two functions a pair.
  fsmdef_init_dcb(&s_spare_dcb, 0, FSMDEF_CALL_TYPE_NONE, nullptr, 0, nullptr);
  fsmdef_init();
  fsmicom_init();
  fsmb2bcnf_init();
  fsmshr_init();
  fsmrelay_init();
  fsmcnf_init();
  fsmxfr_init();
  fsm_cac_init();
  s_fcbs = s_fcb_storage;
  // The storage is static and fsm_shutdown only drops the pointer, so entries from an earlier run
  // may still hold call ids. Without this loop they would count as taken.
  for (fsm_fcb_rec_t& fcb : s_fcb_storage) clear_fcb(&fcb);
  fsmutil_init_ci_map();
  fsmutil_init_shown_calls_ci_map();
}

void fsm_shutdown() {
  fsmdef_shutdown();
  fsmicom_shutdown();
  fsmb2bcnf_shutdown();
  fsmshr_shutdown();
  fsmrelay_shutdown();
  fsmcnf_shutdown();
  fsmxfr_shutdown();
  fsm_cac_shutdown();
  s_fcbs = nullptr;
  fsmutil_free_ci_map();
  cc_free_caller_id(&s_spare_dcb.caller_id);
}

void fsm_init_fcb(fsm_fcb_rec_t* fcb, uint16_t call_id, fsmdef_dcb_rec_t* dcb, int kind) {
  if (!fcb) return;
  // Wipes the entry first so that no control block pointer of an earlier call survives, then sets
  // the three values known at this point.
  clear_fcb(fcb);
  fcb->call_id = call_id;
  fcb->fsm_type = kind;
  fcb->dcb = dcb;
}

fsm_fcb_rec_t* fsm_get_new_fcb(uint16_t call_id, int kind) {
  if (!s_fcbs) return nullptr;
  log_ptr(0, "fsm_get_fcb_by_call_id", nullptr);
  for (int i = 0; i < FSM_MAX_FCBS; ++i) {
    // The first free entry is taken, so the FCBs of one call need not be neighbours. The caller
    // must pass a nonzero call id: with 0 the entry would still look free and be handed out again.
    if (s_fcbs[i].call_id == 0) {
      fsm_init_fcb(&s_fcbs[i], call_id, nullptr, kind);
      log_ptr(call_id, "fsm_get_new_fcb", &s_fcbs[i]);
      return &s_fcbs[i];
    }
  }
  log_ptr(call_id, "fsm_get_new_fcb", nullptr);
  return nullptr;
}

fsm_fcb_rec_t* fsm_get_fcb_by_call_id(uint16_t call_id) {
  if (!s_fcbs) return nullptr;
  for (int i = 0; i < FSM_MAX_FCBS; ++i) {
    // Returns the first entry of the call whatever its kind; use the lookup by kind when the
    // machine matters. For call id 0 this matches a free entry, not a call.
    if (s_fcbs[i].call_id == call_id) {
      log_ptr(call_id, "fsm_get_fcb_by_call_id", &s_fcbs[i]);
      return &s_fcbs[i];
    }
  }
  log_ptr(call_id, "fsm_get_fcb_by_call_id", nullptr);
  return nullptr;
}

fsm_fcb_rec_t* fsm_get_fcb_by_call_id_and_type(uint16_t call_id, int kind) {
  if (!s_fcbs) return nullptr;
  for (int i = 0; i < FSM_MAX_FCBS; ++i) {
    if (s_fcbs[i].call_id == call_id && s_fcbs[i].fsm_type == kind) {
      log_ptr(call_id, "fsm_get_fcb_by_call_id_and_type", &s_fcbs[i]);
      return &s_fcbs[i];
    }
  }
  log_ptr(call_id, "fsm_get_fcb_by_call_id_and_type", nullptr);
  return nullptr;
}

// Looks among the other calls for one that is connected or alerting and for one the user has
// selected. Only DEF entries count, since the call states compared here are those of that machine.
void fsm_get_fcb_by_selected_or_connected_call_fcb(uint16_t call_id, fsm_fcb_rec_t** connected,
                                                   fsm_fcb_rec_t** selected) {
  *connected = nullptr;
  *selected = nullptr;
  if (!s_fcbs) return;
  for (int i = 0; i < FSM_MAX_FCBS; ++i) {
    fsm_fcb_rec_t* fcb = &s_fcbs[i];
    if (fcb->call_id == 0 || fcb->call_id == call_id || fcb->fsm_type != FSM_TYPE_DEF) continue;
    if (fcb->state == FSMDEF_S_OUTGOING_ALERTING || fcb->state == FSMDEF_S_CONNECTED ||
        fcb->state == FSMDEF_S_CONNECTED_MEDIA_PEND) {
      *connected = fcb;
    }
    // The first selected call ends the scan, while the connected result is overwritten by later
    // matches until then. With connected calls at entries 7 and 15 and a selected, idle one at 23,
    // the results are 15 and 23, and later entries are not examined. A call that is both connected
    // and selected fills both results.
    if (fcb->dcb && fcb->dcb->selected) {
      *selected = fcb;
      return;
    }
  }
}

int fsm_set_fcb_dcbs(fsmdef_dcb_rec_t* dcb) {
  if (!dcb) return 1;
  // The result is 1 if one of the five FCBs is missing, the same value as for a null DCB.
  int result = link_context(dcb);
  if (FSMDebugSM) buginf("TOVAK-GSM_DBG_PTR: %s %-4d: %-35s: %s= %p\n", "FSM", dcb->call_id, "fsm_set_fcb_dcbs", "dcb", static_cast<void*>(dcb));
  return result;
}

int fsm_get_new_incoming_call_context(uint16_t call_id, fsm_fcb_rec_t* fcb, const char* called_number,
                                      boolean expected_line) {
  static const char fname[] = "fsm_get_new_incoming_call_context";
  fsmdef_dcb_t* dcb = fsmdef_get_new_dcb(call_id);
  if (!dcb) return CC_CAUSE_NO_RESOURCE;
  uint16_t line = 0;
  int cause = lsm_get_facility_by_called_number(call_id, called_number, &line, expected_line, dcb);
  if (cause != CC_CAUSE_OK) {
    line = 1;
    if (FSMDebugSM) {
      buginf("TOVAK-FSM_FAC_ERR: %-4d: %-35s:\n    %s, rc= %s\n", call_id, fname, "lsm_get_facility_by_called_number",
             cc_cause_name(cause));
    }
  }
  fsmdef_init_dcb(dcb, call_id, FSMDEF_CALL_TYPE_INCOMING, called_number, line, fcb);
  int missing = link_context(dcb);
  if (FSMDebugSM) buginf("TOVAK-FSM: %-4d: %-35s: facility found(%d)\n", call_id, fname, dcb->line);
  // A missing FCB outranks the lookup's cause, so CC_CAUSE_OK means that the line was found and
  // all five FCBs are linked.
  return missing ? CC_CAUSE_ERROR : cause;
}

int fsm_get_new_outgoing_call_context(uint16_t call_id, uint16_t line, fsm_fcb_rec_t* fcb, boolean consult) {
  static const char fname[] = "fsm_get_new_outgoing_call_context";
  fsmdef_dcb_t* dcb = fsmdef_get_new_dcb(call_id);
  if (!dcb) return CC_CAUSE_NO_RESOURCE;
  int cause = lsm_get_facility_by_line(call_id, line, consult, dcb);
  if (cause != CC_CAUSE_OK) {
    line = 0;
    if (FSMDebugSM) {
      buginf("TOVAK-FSM_FAC_ERR: %-4d: %-35s:\n    %s, rc= %s\n", call_id, fname, "lsm_get_facility_by_line failed",
             cc_cause_name(cause));
    }
  }
  fsmdef_init_dcb(dcb, call_id, FSMDEF_CALL_TYPE_OUTGOING, nullptr, line, fcb);
  int missing = link_context(dcb);
  if (FSMDebugSM) buginf("TOVAK-FSM: %-4d: %-35s: facility found(%d)\n", call_id, fname, dcb->line);
  return missing ? CC_CAUSE_ERROR : cause;
}

fsmdef_dcb_rec_t* fsm_get_dcb(uint16_t call_id) {
  fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  // Does not return null, so callers can read fields without a test. To learn whether the call
  // really has a DCB, use fsmdef_get_dcb_by_call_id.
  return dcb ? dcb : &s_spare_dcb;
}

void fsm_change_state(fsm_fcb_rec_t* fcb, int source_line, int new_state) {
  if (!fcb) return;
  if (g_DEFDebug) {
    buginf("TOVAK-%s: %d/%d, %s: %s: %s -> %s\n", "FSM", fcb->dcb ? fcb->dcb->line : 0, fcb->call_id, "fsm_change_state",
           fsm_type_name(fcb->fsm_type), fsm_state_name(fcb->fsm_type, fcb->state),
           fsm_state_name(fcb->fsm_type, new_state));
  }
  (void)source_line;
  // The log above needs the old state, so it comes before this. The new state is stored before the
  // deferral machine is told and the view is published, so both see the FCB as it now is.
  fcb->old_state = fcb->state;
  fcb->state = new_state;
  dcsm_update_gsm_state(fcb, fcb->call_id, new_state);
  // Only DEF changes are published from here; the other machines' states do not trigger it.
  if (fcb->fsm_type == FSM_TYPE_DEF && fcb->dcb) fsmdef_publish_call_view(fcb->dcb);
}

void fsm_release(fsm_fcb_rec_t* fcb, int source_line) {
  if (!fcb) return;
  // The order matters: the state change and the admission cleanup both need the call id, and the
  // state change also uses the DCB. clear_fcb wipes these and so comes last. The DCB itself is not
  // freed here.
  fsm_change_state(fcb, source_line, 0);
  fsm_cac_call_release_cleanup(fcb->call_id);
  clear_fcb(fcb);
}

void fsm_sm_ignore_src(fsm_fcb_rec_t* fcb, int source_line, int src_id) {
  if (FSMDebugSM) {
    buginf("TOVAK-FSM: %s %-4d: %8d: ignoring src= %s\n", fsm_type_name(fcb ? fcb->fsm_type : -1),
           fcb ? fcb->call_id : 0, source_line, cc_src_name(src_id));
  }
}

void fsm_sm_ignore_ftr(fsm_fcb_rec_t* fcb, int source_line, int feature_id) {
  if (FSMDebugSM) {
    buginf("TOVAK-FSM: %s %-4d: %8d: ignoring feature= %s\n", fsm_type_name(fcb ? fcb->fsm_type : -1),
           fcb ? fcb->call_id : 0, source_line, cc_feature_name(feature_id));
  }
}

void fsm_sm_ftr(int feature_id, int src_id) {
  if (FSMDebugSM) buginf("TOVAK-FSM: feature= %s, src= %s\n", cc_feature_name(feature_id), cc_src_name(src_id));
}

void fsm_display_no_free_lines() { notify_phrase(kPhraseNoFreeLines); }
void fsm_display_feature_unavailable() { notify_phrase(kPhraseFeatureUnavailable); }
void fsm_display_use_line_or_join_to_complete() { notify_phrase(kPhraseUseLineOrJoin); }

void fsm_set_call_status_feature_unavailable(uint16_t call_id, uint16_t line) {
  char text[128];
  // Goes to the status of one call, under the id the user interface uses for it, whereas the
  // notices above are shown for the whole device.
  if (platGetPhraseText(kPhraseFeatureUnavailable, text, 127) == 0) ui_set_call_status(text, line, lsm_get_ui_id(call_id));
}

void fsm_display_control_ringin_calls(boolean hide) {
  if (!s_fcbs) return;
  for (int i = 0; i < FSM_MAX_FCBS; ++i) {
    fsm_fcb_rec_t* fcb = &s_fcbs[i];
    // Only calls still ringing are touched; a call that has been answered keeps its place on the
    // display.
    if (fcb->call_id == 0 || fcb->fsm_type != FSM_TYPE_DEF || fcb->state != FSMDEF_S_INCOMING_ALERTING) continue;
    // Intercom and priority calls stay visible even while do-not-disturb hides the rest.
    if (fsmicom_get_icb_by_call_id(fcb->call_id) || lsm_is_it_priority_call(fcb->call_id)) continue;
    fsmdef_dcb_t* dcb = fcb->dcb;
    uint16_t line = dcb ? dcb->line : 0;
    lsm_display_control_ringin_call(fcb->call_id, line, hide);
    uint16_t instance = dcb ? dcb->caller_id.call_instance_id : 0;
    // The map of shown calls has to follow the display: hiding a call clears its instance on that
    // line and showing it sets it again. Without a DCB, both the instance and the line are 0.
    if (hide) {
      fsmutil_clear_shown_calls_ci_element(instance, line);
    } else {
      fsmutil_set_shown_calls_ci_element(instance, line);
    }
  }
}

int fsm_show_cmd(int argc, const char* argv[]) {
  if (fsmutil_show_usage(argc, argv, "show fsm")) return 0;
  debugif_printf("\n----------------------------- FSM fcbs -------------------------------");
  debugif_printf("\ni    call_id  fcb         type       state      dcb         cb        ");
  debugif_printf("\n----------------------------------------------------------------------\n");
  if (!s_fcbs) return 0;
  for (int i = 0; i < FSM_MAX_FCBS; ++i) {
    const fsm_fcb_rec_t* fcb = &s_fcbs[i];
    const void* cb = nullptr;
    // Each kind keeps its control block in a field of its own, so the last column depends on the
    // kind. For DEF it repeats the DCB column.
    switch (fcb->fsm_type) {
      case FSM_TYPE_ICOM: cb = fcb->icb; break;
      case FSM_TYPE_REL: cb = fcb->rcb; break;
      case FSM_TYPE_CNF: cb = fcb->ccb; break;
      case FSM_TYPE_B2BCNF: cb = fcb->b2bccb; break;
      case FSM_TYPE_XFR: cb = fcb->xcb; break;
      case FSM_TYPE_DEF: cb = fcb->dcb; break;
      default: break;
    }
    debugif_printf("%-3d  %-7d  %p  %-9s  %-9s  %p  %p\n", i, fcb->call_id, static_cast<const void*>(fcb),
                   fsm_type_name(fcb->fsm_type), fsm_state_name(fcb->fsm_type, fcb->state),
                   static_cast<const void*>(fcb->dcb), cb);
  }
  return 0;
}
