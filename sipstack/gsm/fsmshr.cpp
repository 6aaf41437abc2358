// The shared-line machine: other phones' calls on a shared line as remote calls of this one,
// their barge, resume, selection and join, and this phone's calls marked with the line's
// dialog information.

#include "sipstack/gsm/fsmshr.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/fsmutil.h"
#include "sipstack/gsm/gsm_apps.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/config_ids.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/ui_notify.h"

// Follows calls on shared lines through SIP dialog notifications, keeping one record per call in a
// table of FSM_MAX_CALLS. A notification for a call without a local call record leads to the
// active state and a UI entry; one with a local record leads to the local-dialog state. Resume and
// barge create a new call id and send it NEW_CALL; that call's own idle handler then looks up the
// first call as its parent. The records, UI aliases, selection count and pending join are shared
// by the handlers. fsmshr_init must run before records can be taken.
const fsm_dispatch_table_t* pfsmshr_sm_table = nullptr;

namespace {

const char kUndefined[] = "TOVAK-GSM: UNDEFINED";
constexpr const char* kStateNames[] = {"IDLE", "ACTIVE", "RESUME PENDING", "LOCAL DIAlOG ACTIVE", "BARGED"};
static_assert(sizeof(kStateNames) / sizeof(kStateNames[0]) == FSMSHR_S_MAX, "one name per state");

// UI call states and attributes the machine shows.
enum { kUiStateGone = 1, kUiStateHeld = 6, kUiStateRemoteInUse = 13 };
// These three index pelk_phrase_index_str_table; kPhraseMaxCalls below is passed as an index to
// lsm_ui_display_notify_str_index instead.
enum { kStatusHeld = 9, kStatusInUse = 17, kNoticeNoBarge = 20 };
constexpr int kPhraseMaxCalls = 149;

// Redirects a UI call id to the call that has taken over its place on the display. It is filled
// when a remote call replaces a local one.
struct ui_alias_t {
  uint16_t ui_id;  // 0: free
  uint16_t call_id;
};

fsmshr_shrcb_t s_shrcb_storage[FSM_MAX_CALLS];
// Null until init and after shutdown; lookups and allocation then return null.
fsmshr_shrcb_t* s_shrcbs = nullptr;
// Records in use, read by the SIP task (through gsm_is_idle).
std::atomic<int> s_in_use{0};
ui_alias_t s_aliases[FSM_MAX_CALLS];
// Must equal the number of entries with a nonzero ui_id; fsmshr_add_ui_alias checks capacity by
// this count, not by scanning.
int s_alias_count = 0;
// One flag for the whole machine, not one per call: it remembers that the RIU_LOCKED attribute was
// set and has still to be taken back.
bool s_riu_locked = false;
const int kSoftkeys[2] = {24, 25};  // BARGE, CBARGE

// Both conditions are needed: the line must be configured as shared and the call control mode must
// be BRIXA. The value starts at 0, so a lookup that writes nothing counts as not shared.
bool shared_line(uint16_t line) {
  int shared = 0;
  config_get_line_value(CFGID_LINE_Shared, &shared, sizeof(shared), line);
  return shared != 0 && sip_regmgr_get_cc_mode() == CC_MODE_BRIXA;
}

bool is_private(const fsmshr_shrcb_t* shrcb) { return (shrcb->dialog.dialog_flags & CC_DIALOG_FLAG_PRIVATE) != 0; }
bool is_held(const fsmshr_shrcb_t* shrcb) { return (shrcb->dialog.dialog_flags & CC_DIALOG_FLAG_HELD) != 0; }
bool is_shown(const fsmshr_shrcb_t* shrcb) {
  return fsmutil_is_shown_calls_ci_element_set(shrcb->dialog.call_instance_id, shrcb->line) != 0;
}

void log_line(const char* format, uint16_t line, uint16_t call_id, const char* fname) {
  if (FSMDebugSM) buginf(format, "FSM", line, call_id, fname);
}

// Takes the first record with call id 0. The UI id starts out equal to the call id; callers that
// take over an existing display entry overwrite it afterwards. A full table tells the user that no
// line is free, whereas a machine that is not running returns null silently.
fsmshr_shrcb_t* take_shrcb(fsm_fcb_rec_t* fcb, uint16_t call_id, uint16_t line) {
  if (!s_shrcbs) return nullptr;
  for (int i = 0; i < FSM_MAX_CALLS; ++i) {
    fsmshr_shrcb_t* shrcb = &s_shrcbs[i];
    if (shrcb->call_id != 0) continue;
    *shrcb = fsmshr_shrcb_t{};
    shrcb->call_id = call_id;
    shrcb->ui_id = call_id;
    shrcb->line = line;
    s_in_use.fetch_add(1);
    if (fcb) fcb->shrcb = shrcb;
    return shrcb;
  }
  fsm_display_no_free_lines();
  return nullptr;
}

// The test for call id 0 makes a repeated free harmless; without it the in-use count would drop
// twice. Other fields keep their old values, which is why take_shrcb clears the whole record
// before reuse.
void free_shrcb(fsmshr_shrcb_t* shrcb) {
  if (!shrcb || shrcb->call_id == 0) return;
  shrcb->call_id = 0;
  shrcb->dialog.call_instance_id = 0;
  s_in_use.fetch_sub(1);
}

void show_status(const fsmshr_shrcb_t* shrcb, int entry) {
  ui_set_call_status(pelk_phrase_index_str_table[entry], shrcb->line, shrcb->ui_id);
}

void offer_softkeys(const fsmshr_shrcb_t* shrcb) {
  ui_select_feature_key_set(shrcb->line, shrcb->ui_id, "RIU", kSoftkeys, 2);
}

// Overwrites the whole stored dialog, lock state included. A caller that has to compare old and
// new values must do so before calling this.
void update_dialog_data(fsmshr_shrcb_t* shrcb, const cc_dialog_notify_t& dialog) {
  shrcb->dialog = dialog;
  if (FSMDebugSM) {
    buginf("TOVAK-%s: %d/%d, %s: call_instance_id = %d\n", "FSM", shrcb->line, shrcb->call_id, "fsmshr_update_dialog_data",
           dialog.call_instance_id);
  }
  ui_update_gcid(shrcb->line, shrcb->ui_id, dialog.gcid);
}

// The same remote name and number go into one of two argument positions, depending on which side
// the remote party was. The alternate number is passed just when the remote party was not the
// called one.
void send_call_info(const fsmshr_shrcb_t* shrcb, bool remote_called) {
  const cc_dialog_notify_t& d = shrcb->dialog;
  const uint8_t display = (d.dialog_flags & CC_DIALOG_FLAG_SHOW_NUMBER) ? 1 : 0;
  if (remote_called) {
    ui_call_info("", "", "", "", 1, d.remote_name, d.remote_number, "", display, "", "", "", "", "", "", "", "", 2,
                 shrcb->line, shrcb->ui_id, d.call_instance_id, 1, 1);
  } else {
    ui_call_info(d.remote_name, d.remote_number, "", d.remote_alt_number, display, "", "", "", 1, "", "", "", "", "", "",
                 "", "", 1, shrcb->line, shrcb->ui_id, d.call_instance_id, 1, 1);
  }
}

// A remote call shown for the first time.
void new_ui(const fsmshr_shrcb_t* shrcb) {
  const cc_dialog_notify_t& d = shrcb->dialog;
  const bool shown = is_shown(shrcb);
  // A private call gets an entry and a state but no name, number or status text, so nothing about
  // the other party is shown.
  if (is_private(shrcb)) {
    ui_new_call(kUiStateRemoteInUse, shrcb->line, shrcb->ui_id, CC_ATTR_NORMAL, d.call_instance_id, FALSE);
    ui_call_state(kUiStateRemoteInUse, shrcb->line, shrcb->ui_id, shown ? 1 : 2, 0, 0);
    return;
  }
  const bool remote_called = d.initiator == 0;
  // The order differs by direction: for a called remote party the entry is created before its call
  // info is sent, otherwise after. The info is skipped unless both name and number are present.
  if (remote_called) ui_new_call(kUiStateRemoteInUse, shrcb->line, shrcb->ui_id, CC_ATTR_NORMAL, d.call_instance_id, FALSE);
  if (d.remote_name[0] && d.remote_number[0]) send_call_info(shrcb, remote_called);
  if (!remote_called) ui_new_call(kUiStateRemoteInUse, shrcb->line, shrcb->ui_id, CC_ATTR_NORMAL, d.call_instance_id, FALSE);
  ui_call_state(kUiStateRemoteInUse, shrcb->line, shrcb->ui_id, shown ? 0 : 2, 0, 0);
  show_status(shrcb, kStatusInUse);
}

// Derives the display from the held flag and the lock state. Held with lock 0 gives state 6 and
// status 9. Held with lock 2 is shown as in use, state 13 and status 17, with the barge softkeys
// and the locked attribute. A hidden call gets no state update, but its attributes, selection and
// status are still sent.
void update_ui_state(fsmshr_shrcb_t* shrcb) {
  const bool shown = is_shown(shrcb);
  if (is_private(shrcb)) {
    ui_call_state(kUiStateRemoteInUse, shrcb->line, shrcb->ui_id, shown ? 1 : 2, 0, 0);
    return;
  }
  const bool held = is_held(shrcb);
  const bool locked_and_held = shrcb->dialog.lock_state == 2 && held;
  int state = kUiStateRemoteInUse;
  int status = kStatusInUse;
  if (held && !locked_and_held) {
    state = kUiStateHeld;
    status = kStatusHeld;
  }
  if (shown) ui_call_state(state, shrcb->line, shrcb->ui_id, 0, 0, 0);
  if (locked_and_held) {
    offer_softkeys(shrcb);
    ui_set_call_attr(shrcb->line, shrcb->ui_id, CC_ATTR_RIU_LOCKED);
    s_riu_locked = true;
  } else if (shrcb->dialog.lock_state == 2 && !held) {
    // Lock 2 without hold puts the attribute back but leaves s_riu_locked set; the flag is dropped
    // by the next branch, once lock 0 arrives without hold.
    ui_set_call_attr(shrcb->line, shrcb->ui_id, CC_ATTR_NORMAL);
  } else if (s_riu_locked && shrcb->dialog.lock_state == 0 && !held) {
    ui_set_call_attr(shrcb->line, shrcb->ui_id, CC_ATTR_NORMAL);
    s_riu_locked = false;
  }
  ui_call_selected(shrcb->line, shrcb->ui_id, shrcb->dialog.lock_state == 1 ? 1 : 0);
  show_status(shrcb, status);
}

void update_ui(fsmshr_shrcb_t* shrcb) {
  if (!is_private(shrcb)) {
    const int32_t orientation = shrcb->dialog.orientation;
    // For a call that is not private, an orientation other than 1 or 2 stops the whole update, so
    // the state and status on the display stay as they were.
    if (orientation != 1 && orientation != 2) {
      log_line("TOVAK-%s: %d/%d, %s: Unknown orientation\n", shrcb->line, shrcb->call_id, "fsmshr_update_ui");
      return;
    }
    send_call_info(shrcb, orientation == 2);
  }
  update_ui_state(shrcb);
}

// Used when a dialog goes away: the call that barged into it gets its normal attribute back.
// Nothing happens if no barge was recorded or the barging call's record is gone.
void clear_barge_attr(const fsmshr_shrcb_t* shrcb) {
  if (!shrcb->barge_call_id) return;
  if (const fsmshr_shrcb_t* barge = fsmshr_get_shrcb_by_call_id(shrcb->barge_call_id)) {
    ui_set_call_attr(barge->line, barge->ui_id, CC_ATTR_NORMAL);
  }
}

// Reads the state of the call's DEF machine, or -1 when it has none, which matches neither of the
// hold states tested by the caller.
int local_state(uint16_t call_id) {
  const fsm_fcb_rec_t* fcb = fsm_get_fcb_by_call_id_and_type(call_id, FSM_TYPE_DEF);
  return fcb ? fcb->state : -1;
}

// Applies a dialog notification to a call of this phone. The data is stored in every case, but the
// display changes for dialog state 4 alone.
void local_dialog_update(fsmshr_shrcb_t* shrcb, const cc_dialog_notify_t& dialog) {
  static const char fname[] = "fsmshr_ev_local_dialog_notify_common";
  update_dialog_data(shrcb, dialog);
  if (dialog.dialog_state >= 1 && dialog.dialog_state <= 3) {
    log_line("TOVAK-%s: %d/%d, %s: Ignore local dialog notify in a wrong state\n", shrcb->line, shrcb->call_id, fname);
    return;
  }
  if (dialog.dialog_state != 4) return;
  if (is_private(shrcb)) {
    ui_call_state(kUiStateRemoteInUse, shrcb->line, shrcb->ui_id, 1, 0, 0);
    return;
  }
  const int state = local_state(shrcb->call_id);
  // Hold is judged by the call's own DEF machine here, not by the held flag in the notification as
  // for remote calls.
  const bool held = state == FSMDEF_S_HOLD_PENDING || state == FSMDEF_S_HOLDING;
  switch (shrcb->dialog.lock_state) {
    case 0:
      ui_call_selected(shrcb->line, shrcb->ui_id, 0);
      if (held) {
        ui_call_state(kUiStateHeld, shrcb->line, shrcb->ui_id, is_shown(shrcb) ? 0 : 2, 0, 0);
        show_status(shrcb, kStatusHeld);
      }
      break;
    case 1:
      ui_call_selected(shrcb->line, shrcb->ui_id, 1);
      break;
    case 2:
      if (held) {
        // Lock 2 on a call held here is shown as remote in use, with the barge softkeys, as
        // update_ui_state does for a held remote call.
        ui_call_state(kUiStateRemoteInUse, shrcb->line, shrcb->ui_id, 0, 0, 0);
        show_status(shrcb, kStatusInUse);
        offer_softkeys(shrcb);
      } else {
        log_line("TOVAK-%s: %d/%d, %s: Ignore remote lock, the call is not held\n", shrcb->line, shrcb->call_id, fname);
      }
      break;
    default:
      break;
  }
}

const cc_dialog_notify_t* dialog_of(const cc_msg_t* msg) {
  return msg->feature.data_valid ? &msg->feature.data.notify.dialog : nullptr;
}

bool dialog_notify(const cc_msg_t* msg) {
  return msg->h.src_id == CC_SRC_SIP && msg->feature.feature_id == CC_FEATURE_NOTIFY && msg->feature.data_valid &&
         msg->feature.data.notify.subscription == CC_SUBSCRIPTIONS_DIALOG;
}

// Asks the SIP side to toggle the selection: lock state 1 sends 0, any other sends 1. The stored
// lock state is not touched here; it changes when a dialog notification reports the new one.
void select_request(fsm_fcb_rec_t* fcb) {
  fsmshr_shrcb_t* shrcb = fcb->shrcb;
  if (!shrcb) {
    // A local call may be selected before any notification has arrived for it, so it gets a record
    // here with dialog state 4. Without a call record there is nothing to select.
    if (!fcb->dcb) return;
    shrcb = take_shrcb(fcb, fcb->call_id, fcb->dcb->line);
    if (!shrcb) return;
    shrcb->dialog.dialog_state = 4;
    fsm_change_state(fcb, __LINE__, FSMSHR_S_LOCAL_DIALOG_ACTIVE);
  }
  // Selecting the call that waits as the first half of a join cancels that join.
  if (g_b2bjoin_pending && g_b2bjoin_callid == shrcb->call_id) {
    g_b2bjoin_pending = 0;
    g_b2bjoin_callid = 0;
  }
  cc_feature_data_t data = {};
  data.select.select = shrcb->dialog.lock_state != 1 ? 1 : 0;
  cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, shrcb->call_id, shrcb->line, CC_FEATURE_SELECT, &data);
}

// Joins in two steps when nothing is selected. Example: a press on call 21 selects it and
// remembers 21; the notification with lock state 1 raises the count to 1; a press on call 30 then
// sends call_id 30 with join_target_call_id 21. If calls are selected but no join is pending, both
// fields carry this call's id. Data supplied with the request is forwarded unchanged.
void b2bjoin(fsm_fcb_rec_t* fcb, cc_msg_t* msg) {
  if (fsmutil_sis_major_version() <= 2) {
    fsm_display_feature_unavailable();
    fsm_sm_ignore_ftr(fcb, __LINE__, CC_FEATURE_B2BJOIN);
    return;
  }
  fsmshr_shrcb_t* shrcb = fcb->shrcb;
  if (!shrcb) return;
  cc_feature_data_t data = {};
  if (msg->feature.data_valid) {
    data = msg->feature.data;
  } else if (g_numofselected_calls == 0) {
    select_request(fcb);
    // Set after select_request, which would otherwise clear a pending join on this same call.
    g_b2bjoin_pending = 1;
    g_b2bjoin_callid = shrcb->call_id;
    fsm_display_use_line_or_join_to_complete();
    return;
  } else if (g_b2bjoin_pending) {
    int across = 0;
    config_get_value(CFGID_joinAcrossLines, &across, sizeof(across));
    // With joinAcrossLines off, a join reaching over to another line is dropped, and the user has
    // to start again.
    if (!across && !fsmdef_are_join_calls_on_same_line(shrcb->line)) {
      fsm_display_use_line_or_join_to_complete();
      g_b2bjoin_pending = 0;
      g_b2bjoin_callid = 0;
      return;
    }
    // A second press on the same call backs out: the pending join is dropped and SELECT is sent
    // once more, which deselects the call if its lock state is 1.
    if (g_b2bjoin_callid == shrcb->call_id) {
      g_b2bjoin_pending = 0;
      g_b2bjoin_callid = 0;
      cc_int_feature(CC_SRC_UI, CC_SRC_GSM, shrcb->call_id, shrcb->line, CC_FEATURE_SELECT, nullptr);
      return;
    }
    data.b2bjoin.call_id = shrcb->call_id;
    data.b2bjoin.join_target_call_id = g_b2bjoin_callid;
  } else {
    data.b2bjoin.call_id = shrcb->call_id;
    data.b2bjoin.join_target_call_id = shrcb->call_id;
  }
  cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, shrcb->call_id, shrcb->line, CC_FEATURE_B2BJOIN, &data);
  g_b2bjoin_pending = 0;
  g_b2bjoin_callid = 0;
}

// RESUME of a held remote call: a local call replaces it.
sm_rcs_t resume(fsm_fcb_rec_t* fcb) {
  fsmshr_shrcb_t* shrcb = fcb->shrcb;
  if (!shrcb) return SM_RC_END;
  cc_feature_data_t data = {};
  data.newcall.cause = CC_CAUSE_REPLACE;
  sstrncpy(data.newcall.dialstring, shrcb->dialog.remote_number, sizeof(data.newcall.dialstring));
  // The new call's idle handler uses this id to find this record as its parent and to take over
  // its UI id.
  data.newcall.replace_call_id = shrcb->call_id;
  // Kept in the record so that the replacing call can be ended if the dialog terminates while the
  // resume is pending.
  shrcb->resume_call_id = cc_get_new_call_id();
  cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, shrcb->resume_call_id, shrcb->line, CC_FEATURE_NEW_CALL, &data);
  fsm_change_state(fcb, __LINE__, FSMSHR_S_RESUME_PENDING);
  return SM_RC_END;
}

// Starts a call that joins the remote one. It needs a free instance on the line and a number to
// dial, preferring the remote number over the alternate one.
sm_rcs_t barge(fsm_fcb_rec_t* fcb, uint32_t feature) {
  fsmshr_shrcb_t* shrcb = fcb->shrcb;
  if (!shrcb) return SM_RC_END;
  if (lsm_get_instances_available_cnt(shrcb->line, FALSE) <= 0) {
    lsm_ui_display_notify_str_index(kPhraseMaxCalls);
    return SM_RC_END;
  }
  const char* number = shrcb->dialog.remote_number[0] ? shrcb->dialog.remote_number : shrcb->dialog.remote_alt_number;
  // With no number to dial, a notice is shown and the line key is pressed through a URI instead.
  // The buffer holds the 8 characters of "Key:Line", up to five digits and the terminator, 14 in
  // all.
  if (!number[0]) {
    ui_set_notification(0, 0, pelk_phrase_index_str_table[kNoticeNoBarge], 5, FALSE, 20);
    char uri[14];
    snprintf(uri, sizeof(uri), "Key:Line%d", shrcb->line);
    ui_execute_uri(uri);
    return SM_RC_END;
  }
  // The same field serves resume and barge; here it holds the barging call's id.
  shrcb->resume_call_id = cc_get_new_call_id();
  cc_feature_data_t data = {};
  // The cause decides the display later: with BARGE the new call keeps its own UI id, with CBARGE
  // it takes over this call's.
  data.newcall.cause = feature == CC_FEATURE_BARGE ? CC_CAUSE_BARGE : CC_CAUSE_CBARGE;
  data.newcall.join_target_call_id = shrcb->call_id;
  sstrncpy(data.newcall.dialstring, number, sizeof(data.newcall.dialstring));
  lsm_set_ui_id(shrcb->call_id, 0);
  cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, shrcb->resume_call_id, shrcb->line, CC_FEATURE_NEW_CALL, &data);
  if (FSMDebugSM) buginf("TOVAK-FSM: SHR %-4d/%d/%d: %8d: Barge initiated\n", shrcb->call_id, shrcb->line, shrcb->resume_call_id, __LINE__);
  fsm_change_state(fcb, __LINE__, FSMSHR_S_BARGED);
  return SM_RC_END;
}

sm_rcs_t active_dialog_notify(fsm_fcb_rec_t* fcb, const cc_msg_t* msg) {
  static const char fname[] = "fsmshr_ev_active_dialog_notify";
  fsmshr_shrcb_t* shrcb = fcb->shrcb;
  const cc_dialog_notify_t* dialog = dialog_of(msg);
  if (!dialog || !shrcb) {
    err_msg("GSM : %d/%d : %s : No data with notify feature\n", msg->h.line, msg->h.call_id, fname);
    return SM_RC_END;
  }
  // Must run before the stored dialog is overwritten, since it compares the old lock state with
  // the new. A change from 0 to 1 adds a selected call and one from 1 to 0 removes it; a repeated
  // notification with the same lock state changes nothing.
  if (shrcb->dialog.lock_state == 0 && dialog->lock_state == 1) ++g_numofselected_calls;
  if (shrcb->dialog.lock_state == 1 && dialog->lock_state == 0 && g_numofselected_calls > 0) --g_numofselected_calls;
  update_dialog_data(shrcb, *dialog);
  const uint32_t state = dialog->dialog_state;
  // Values above 5 are stored but not shown.
  if (state > 5) return SM_RC_END;
  // States 0 and 5 both mean the remote call leaves the display. The barge attribute is reset
  // first, while this record still holds the barging call's id.
  if (state == 0 || state == 5) {
    clear_barge_attr(shrcb);
    ui_call_state(kUiStateGone, shrcb->line, shrcb->ui_id, 0, 0, 0);
    return SM_RC_CLEANUP;
  }
  update_ui(shrcb);
  // For state 4 the softkeys are left to update_ui_state, which offers them when the call is
  // locked and held.
  if (state != 4) offer_softkeys(shrcb);
  return SM_RC_END;
}

// ---- handlers ----

sm_rcs_t ev_idle_default(fsm_event_t*) {
  if (FSMDebugSM) buginf("TOVAK-FSM: default - ignoring.\n");
  return SM_RC_DEF_CONT;
}

// A message for a local call goes on to the other machines, while one for another phone's call
// stops here.
sm_rcs_t ev_default(fsm_event_t* event) {
  if (FSMDebugSM) buginf("TOVAK-FSM: default - ignoring.\n");
  return event->fcb->dcb ? SM_RC_CONT : SM_RC_END;
}

// Fills indexes 2 and 3 of the local-dialog row, so those messages stop here even though the call
// is local.
sm_rcs_t ev_end(fsm_event_t*) { return SM_RC_END; }

// Links a call started by resume or barge to the shared-line call it came from. Any other new call
// passes through with SM_RC_CONT and gets no record.
sm_rcs_t idle_new_call(fsm_fcb_rec_t* fcb, const cc_msg_t* msg) {
  static const char fname[] = "fsmshr_ev_idle_feature";
  if (!msg->feature.data_valid) return SM_RC_CONT;
  const cc_feature_data_newcall_t& nc = msg->feature.data.newcall;
  const bool replace = nc.cause == CC_CAUSE_REPLACE && nc.replace_call_id;
  const bool barging = (nc.cause == CC_CAUSE_BARGE || nc.cause == CC_CAUSE_CBARGE) && nc.join_target_call_id;
  if (!replace && !barging) return SM_RC_CONT;
  // The replace id wins when both ids are set. The parent must still have a record, otherwise the
  // new call is cleaned up.
  fsmshr_shrcb_t* parent = fsmshr_get_shrcb_by_call_id(nc.replace_call_id ? nc.replace_call_id : nc.join_target_call_id);
  if (!parent) {
    log_line("TOVAK-%s: %d/%d, %s: No shared line parent of the new call feature\n", msg->h.line, fcb->call_id, fname);
    return SM_RC_CLEANUP;
  }
  fsmshr_shrcb_t* shrcb = take_shrcb(fcb, fcb->call_id, msg->h.line);
  if (!shrcb) return SM_RC_CLEANUP;
  // Walks the kinds from ICOM up to DEF by number and so depends on their enum order. Each machine
  // of this call needs a control block, because each is given the pointer to the shared record.
  for (int kind = FSM_TYPE_ICOM; kind <= FSM_TYPE_DEF; ++kind) {
    fsm_fcb_rec_t* other = fsm_get_fcb_by_call_id_and_type(fcb->call_id, kind);
    if (!other) {
      log_line("TOVAK-%s: %d/%d, %s: Unable to set shared line control block to call chain\n", msg->h.line, fcb->call_id, fname);
      free_shrcb(shrcb);
      fcb->shrcb = nullptr;
      fsm_change_state(fcb, __LINE__, FSMSHR_S_IDLE);
      return SM_RC_CLEANUP;
    }
    other->shrcb = shrcb;
  }
  // A BARGE call keeps its own UI id and is recorded in the parent, so its attribute can be reset
  // later. REPLACE and CBARGE take over the parent's display entry and lock state instead. If
  // parent 40 has UI id 40, a replacing call 57 gets UI id 40.
  if (nc.cause == CC_CAUSE_BARGE && nc.join_target_call_id) {
    parent->barge_call_id = fcb->call_id;
  } else {
    shrcb->ui_id = parent->ui_id;
    shrcb->dialog.lock_state = parent->dialog.lock_state;
    parent->barge_call_id = 0;
  }
  shrcb->parent_call_id = parent->call_id;
  fsm_change_state(fcb, __LINE__, FSMSHR_S_LOCAL_DIALOG_ACTIVE);
  return SM_RC_CONT;
}

sm_rcs_t idle_dialog_notify(fsm_fcb_rec_t* fcb, const cc_msg_t* msg) {
  const cc_dialog_notify_t* dialog = dialog_of(msg);
  const uint16_t line = msg->h.line;
  // A call record on the control block means the dialog belongs to a call of this phone; the rest
  // of the function deals with other phones' calls.
  if (fcb->dcb) {
    if (!dialog) {
      err_msg("GSM : %d/%d : %s : No data with notify feature\n", line, fcb->call_id, "fsmshr_ev_idle_local_dialog_notify");
      return SM_RC_END;
    }
    fsmshr_shrcb_t* shrcb = take_shrcb(fcb, fcb->call_id, fcb->dcb->line);
    if (!shrcb) return SM_RC_END;
    // Replaces the default from take_shrcb with the id under which the call is already displayed,
    // and has to precede the update that uses it.
    shrcb->ui_id = lsm_get_ui_id(fcb->call_id);
    local_dialog_update(shrcb, *dialog);
    fsm_change_state(fcb, __LINE__, FSMSHR_S_LOCAL_DIALOG_ACTIVE);
    return SM_RC_END;
  }
  static const char fname[] = "fsmshr_ev_idle_remote_dialog_notify";
  if (!dialog) {
    err_msg("GSM : %d/%d : %s : No data with notify feature\n", line, fcb->call_id, fname);
    return SM_RC_CLEANUP;
  }
  // A dialog first heard of when it is already over is dropped before a record is taken.
  if (dialog->dialog_state == 0 || dialog->dialog_state == 5) return SM_RC_CLEANUP;
  if (lsm_get_instances_available_cnt(line, FALSE) <= 0) {
    err_msg("GSM : %d/%d : %s : No free instances for shared line\n", line, fcb->call_id, fname);
    return SM_RC_CLEANUP;
  }
  fsmshr_shrcb_t* shrcb = take_shrcb(fcb, fcb->call_id, line);
  if (!shrcb) return SM_RC_CLEANUP;
  update_dialog_data(shrcb, *dialog);
  const uint16_t instance = dialog->call_instance_id;
  fsmdef_dcb_t* local = nullptr;
  bool looked_up = false;
  // Decides whether the call is shown, before new_ui and update_ui read that mark. With this
  // do-not-disturb option on, a call is hidden unless the notification carries the REPORT_IN_DND
  // flag or the instance belongs to a local park-revert call.
  if (dnd_get_current_option() == 1 && dnd_get_current_state()) {
    local = fsmdef_get_dcb_by_call_instance_id(line, instance);
    looked_up = true;
    if (local && lsm_is_park_revert_call(local->call_id)) {
      if (FSMDebugSM) buginf("Park Revert DND enabled report NOTIFY\n");
      fsmutil_set_shown_calls_ci_element(instance, line);
    } else if (!(dialog->dialog_flags & CC_DIALOG_FLAG_REPORT_IN_DND)) {
      if (FSMDebugSM) buginf("DND enabled suppress NOTIFY\n");
      fsmutil_clear_shown_calls_ci_element(instance, line);
    } else {
      fsmutil_set_shown_calls_ci_element(instance, line);
    }
  } else {
    fsmutil_set_shown_calls_ci_element(instance, line);
  }
  const uint32_t state = dialog->dialog_state;
  if (state >= 1 && state <= 3) {
    new_ui(shrcb);
    offer_softkeys(shrcb);
    fsm_change_state(fcb, __LINE__, FSMSHR_S_ACTIVE);
    return SM_RC_END;
  }
  if (state != 4) return SM_RC_END;
  // The do-not-disturb branch has already done this lookup; looked_up also covers the case where
  // it found nothing.
  if (!looked_up) local = fsmdef_get_dcb_by_call_instance_id(line, instance);
  // The same call instance is still present here as a local call, so the remote call takes over
  // its display entry. Example: local call 40 with UI id 40 and remote call 57. The record gets UI
  // id 40, the local call's becomes 0, and the alias maps 40 to 57, so UI requests for 40 can be
  // redirected.
  if (local && local->call_id != fcb->call_id) {
    if (FSMDebugSM) {
      buginf("TOVAK-%s: %d/%d, %s: Remote shared line call id %d replaces the local call id %d\n", "FSM", line, fcb->call_id,
             fname, fcb->call_id, local->call_id);
    }
    cc_call_action(local->call_id, local->line, CC_ACTION_STOP_MEDIA, nullptr);
    // Has to be read before the local call's UI id is set to 0 below.
    shrcb->ui_id = lsm_get_ui_id(local->call_id);
    if (const fsmshr_shrcb_t* local_shrcb = fsmshr_get_shrcb_by_call_id(local->call_id)) {
      // The local call's lock state replaces the one from the notification, so update_ui below
      // works with the inherited value.
      shrcb->dialog.lock_state = local_shrcb->dialog.lock_state;
    }
    lsm_set_ui_id(local->call_id, 0);
    if (!fsmshr_add_ui_alias(shrcb->ui_id, fcb->call_id)) {
      err_msg("GSM : %d/%d : %s : Can not alias UI to new call id\n", line, fcb->call_id, fname);
      return SM_RC_CLEANUP;
    }
  } else {
    new_ui(shrcb);
  }
  update_ui(shrcb);
  fsm_change_state(fcb, __LINE__, FSMSHR_S_ACTIVE);
  return SM_RC_END;
}

sm_rcs_t ev_idle_feature(fsm_event_t* event) {
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  const uint32_t feature = msg->feature.feature_id;
  const int src = static_cast<int>(msg->h.src_id);
  fsm_sm_ftr(static_cast<int>(feature), src);
  // Requests from the UI and the GSM side are handled on shared lines alone. SIP notifications are
  // not put to this test.
  if ((src == CC_SRC_GSM || src == CC_SRC_UI) && !shared_line(msg->h.line)) {
    fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
    return SM_RC_DEF_CONT;
  }
  if (src == CC_SRC_GSM && feature == CC_FEATURE_NEW_CALL) return idle_new_call(fcb, msg);
  if (src == CC_SRC_SIP && feature == CC_FEATURE_NOTIFY) {
    if (!dialog_notify(msg)) return SM_RC_CONT;
    return idle_dialog_notify(fcb, msg);
  }
  if (src == CC_SRC_UI && feature == CC_FEATURE_SELECT) {
    select_request(fcb);
    return SM_RC_END;
  }
  fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
  return SM_RC_DEF_CONT;
}

// Handles requests on another phone's call while it is displayed. The same feature can end
// differently by source: B2BJOIN from the GSM side returns SM_RC_CONT, from the UI SM_RC_END.
sm_rcs_t ev_active_feature(fsm_event_t* event) {
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  const uint32_t feature = msg->feature.feature_id;
  const int src = static_cast<int>(msg->h.src_id);
  fsm_sm_ftr(static_cast<int>(feature), src);
  if (src == CC_SRC_GSM) {
    switch (feature) {
      case CC_FEATURE_B2BJOIN:
        b2bjoin(fcb, msg);
        return SM_RC_CONT;
      case CC_FEATURE_SELECT:
        select_request(fcb);
        return SM_RC_END;
      case CC_FEATURE_END_CALL:
        // Another phone's call has nothing to end here; a call of this phone on the same id
        // (taken off hook on it) must still be ended by its own machine.
        return fcb->dcb ? SM_RC_CONT : SM_RC_END;
      default:
        break;
    }
  } else if (src == CC_SRC_UI) {
    switch (feature) {
      case CC_FEATURE_RESUME:
        return resume(fcb);
      case CC_FEATURE_BARGE:
      case CC_FEATURE_CBARGE:
        return barge(fcb, feature);
      case CC_FEATURE_SELECT:
        select_request(fcb);
        return SM_RC_END;
      case CC_FEATURE_IMM_DIVERT: {
        log_line("TOVAK-%s: %d/%d, %s: CC_FEATURE_IDIVERT\n", msg->h.line, fcb->call_id, "fsmshr_ev_active_feature");
        cc_feature_data_t data = {};
        // Sent again to the same call with the GSM side as its source, since this handler has no
        // work of its own for the feature.
        cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, fcb->call_id, msg->h.line, CC_FEATURE_IMM_DIVERT, &data);
        return SM_RC_END;
      }
      case CC_FEATURE_UPD_SESSION_MEDIA_CAP: {
        const uint32_t direction = msg->feature.data_valid ? msg->feature.data.media_cap.video_pref : 0;
        if (FSMDebugSM) buginf("TOVAK-%s: %d/%d, %s: set_next_sess_video_pref = %d\n", "FSM", msg->h.line, fcb->call_id, "fsmshr_ev_active_feature", direction);
        set_next_sess_video_pref(direction);
        return SM_RC_END;
      }
      case CC_FEATURE_B2BJOIN:
        b2bjoin(fcb, msg);
        return SM_RC_END;
      default:
        break;
    }
  } else if (src == CC_SRC_SIP && feature == CC_FEATURE_NOTIFY) {
    if (!dialog_notify(msg)) return SM_RC_CONT;
    return active_dialog_notify(fcb, msg);
  }
  fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
  return SM_RC_CONT;
}

// Waits for the replacing call to connect or fail while notifications for the original dialog
// still arrive. UI features it does not handle are swallowed, so the user cannot start a second
// action meanwhile.
sm_rcs_t ev_resume_pending_feature(fsm_event_t* event) {
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmshr_shrcb_t* shrcb = fcb->shrcb;
  const uint32_t feature = msg->feature.feature_id;
  const int src = static_cast<int>(msg->h.src_id);
  fsm_sm_ftr(static_cast<int>(feature), src);
  if (src == CC_SRC_GSM && feature == CC_FEATURE_END_CALL && shrcb) {
    const uint32_t cause = msg->feature.data_valid ? msg->feature.data.endcall.cause : static_cast<uint32_t>(CC_CAUSE_ERROR);
    err_msg("GSM : %d/%d : %s : Failed to resume remotely held shared line: cause %d\n", shrcb->line, shrcb->call_id,
            "fsmshr_ev_resume_pending_end_call", cause);
    // The resume failed. If the remote dialog still exists, the call goes back to its former
    // display and the active state; if it ended meanwhile, the entry is removed and the call
    // cleaned up.
    if (!(shrcb->shr_flags & FSMSHR_F_DIALOG_ENDED)) {
      update_ui(shrcb);
      fsm_change_state(fcb, __LINE__, FSMSHR_S_ACTIVE);
      return SM_RC_END;
    }
    clear_barge_attr(shrcb);
    ui_call_state(kUiStateGone, shrcb->line, shrcb->ui_id, 0, 0, 0);
    return SM_RC_CLEANUP;
  }
  if (src == CC_SRC_SIP && feature == CC_FEATURE_NOTIFY) {
    if (!dialog_notify(msg)) return SM_RC_CONT;
    static const char fname[] = "fsmshr_ev_resume_pending_dialog_notify";
    const cc_dialog_notify_t* dialog = dialog_of(msg);
    if (!dialog || !shrcb) {
      err_msg("GSM : %d/%d : %s : No data with notify feature\n", msg->h.line, msg->h.call_id, fname);
      return SM_RC_END;
    }
    update_dialog_data(shrcb, *dialog);
    if (dialog->dialog_state == 0) {
      log_line("TOVAK-%s: %d/%d, %s: Received local dialog terminated\n", shrcb->line, shrcb->call_id, fname);
      // Set before END_CALL is sent to the replacing call, so a later end-call on this one takes
      // the cleanup path above rather than bringing back a dialog that is gone.
      shrcb->shr_flags |= FSMSHR_F_DIALOG_ENDED;
      cc_feature_data_t data = {};
      data.endcall.cause = CC_CAUSE_ERROR;
      cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, shrcb->resume_call_id, shrcb->line, CC_FEATURE_END_CALL, &data);
    } else if (dialog->dialog_state == 5) {
      shrcb->shr_flags |= FSMSHR_F_DIALOG_ENDED;
    } else if (dialog->dialog_state >= 1 && dialog->dialog_state <= 3) {
      log_line("TOVAK-%s: %d/%d, %s: Ignore dialog notify in a wrong state\n", shrcb->line, shrcb->call_id, fname);
    }
    return SM_RC_END;
  }
  fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
  return src == CC_SRC_UI ? SM_RC_END : SM_RC_CONT;
}

// Once the replacing call has connected, this record has done its work: the new call has its own,
// holding the UI id it took over.
sm_rcs_t ev_resume_pending_connected(fsm_event_t* event) {
  log_line("TOVAK-%s: %d/%d, %s: Successfully resumed remotely held shared line\n", event->msg->h.line, event->fcb->call_id,
           "fsmshr_ev_resume_pending_connected");
  return SM_RC_CLEANUP;
}

sm_rcs_t ev_local_dialog_act_feature(fsm_event_t* event) {
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  const uint32_t feature = msg->feature.feature_id;
  const int src = static_cast<int>(msg->h.src_id);
  fsm_sm_ftr(static_cast<int>(feature), src);
  if (src == CC_SRC_SIP && feature == CC_FEATURE_NOTIFY && msg->feature.data_valid) {
    const cc_feature_data_notify_t& notify = msg->feature.data.notify;
    // The remote-control notification about SELECT stops here; other subscriptions except DIALOG
    // go on to the next machine.
    if (notify.subscription == CC_SUBSCRIPTIONS_REMOTECC && notify.notified_feature == CC_FEATURE_SELECT) return SM_RC_END;
    if (notify.subscription != CC_SUBSCRIPTIONS_DIALOG) return SM_RC_CONT;
    if (fcb->shrcb) local_dialog_update(fcb->shrcb, notify.dialog);
    return SM_RC_END;
  }
  if (src == CC_SRC_UI && feature == CC_FEATURE_SELECT) {
    select_request(fcb);
    return SM_RC_END;
  }
  fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
  return SM_RC_CONT;
}

// While barged, dialog notifications are treated as in the active state, and the state stays
// BARGED unless they end the call. An end-call from the GSM side returns it to ACTIVE without
// touching the display.
sm_rcs_t ev_barged_feature(fsm_event_t* event) {
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  const uint32_t feature = msg->feature.feature_id;
  const int src = static_cast<int>(msg->h.src_id);
  fsm_sm_ftr(static_cast<int>(feature), src);
  if (src == CC_SRC_GSM) {
    if (feature == CC_FEATURE_END_CALL) {
      fsm_change_state(fcb, __LINE__, FSMSHR_S_ACTIVE);
      return SM_RC_END;
    }
    if (feature == CC_FEATURE_SELECT) {
      select_request(fcb);
      return SM_RC_END;
    }
    return SM_RC_CONT;
  }
  if (src == CC_SRC_SIP) {
    if (feature == CC_FEATURE_NOTIFY) return dialog_notify(msg) ? active_dialog_notify(fcb, msg) : SM_RC_CONT;
  } else if (src == CC_SRC_UI) {
    if (feature == CC_FEATURE_SELECT) {
      select_request(fcb);
      return SM_RC_END;
    }
    if (feature == CC_FEATURE_RESUME) return resume(fcb);
  }
  fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
  return SM_RC_CONT;
}

// On-hook without the softkey leaves the display alone and cleans up just when the call has no
// local record. With the softkey the entry is removed and the call cleaned up in either case.
sm_rcs_t ev_active_onhook(fsm_event_t* event) {
  fsm_fcb_rec_t* fcb = event->fcb;
  if (!event->msg->onhook.softkey) return fcb->dcb ? SM_RC_CONT : SM_RC_CLEANUP;
  log_line("TOVAK-%s: %d/%d, %s: Signaled to cleanup\n", event->msg->h.line, fcb->call_id, "fsmshr_ev_active_onhook");
  if (fsmshr_shrcb_t* shrcb = fcb->shrcb) {
    clear_barge_attr(shrcb);
    ui_call_state(kUiStateGone, shrcb->line, shrcb->ui_id, 0, 0, 0);
  }
  return SM_RC_CLEANUP;
}

constexpr sm_function_t D = ev_default;
constexpr sm_function_t I = ev_idle_default;
// Each row lists all 18 columns, so no entry is null by omission. Index 8 holds the feature
// handlers, index 4 the connected handler used while a resume is pending, and index 11 the on-hook
// handler, which the idle and local-dialog rows do not use.
const sm_function_t fsmshr_function_table[FSMSHR_S_MAX][CC_MSG_MAX] = {
    /* IDLE */ {I, I, I, I, I, I, I, I, ev_idle_feature, I, I, I, I, I, I, I, I, I},
    /* ACTIVE */ {D, D, D, D, D, D, D, D, ev_active_feature, D, D, ev_active_onhook, D, D, D, D, D, D},
    /* RESUME PENDING */
    {D, D, D, D, ev_resume_pending_connected, D, D, D, ev_resume_pending_feature, D, D, ev_active_onhook, D, D, D, D, D, D},
    /* LOCAL DIAlOG ACTIVE */ {D, D, ev_end, ev_end, D, D, D, D, ev_local_dialog_act_feature, D, D, D, D, D, D, D, D, D},
    /* BARGED */ {D, D, D, D, D, D, D, D, ev_barged_feature, D, D, ev_active_onhook, D, D, D, D, D, D},
};
static_assert(sizeof(fsmshr_function_table) / sizeof(fsmshr_function_table[0]) == FSMSHR_S_MAX, "one row per state");

const fsm_dispatch_table_t fsmshr_sm_table = {FSMSHR_S_MIN, FSMSHR_S_MAX, -1, CC_MSG_MAX, &fsmshr_function_table[0][0]};

}  // namespace

const char* fsmshr_state_name(int state) {
  if (state < 0 || state >= FSMSHR_S_MAX) return kUndefined;
  return kStateNames[state];
}

void fsmshr_init() {
  s_shrcbs = s_shrcb_storage;
  for (fsmshr_shrcb_t& shrcb : s_shrcb_storage) shrcb = fsmshr_shrcb_t{};
  s_in_use.store(0);
  for (ui_alias_t& alias : s_aliases) alias = ui_alias_t{};
  s_alias_count = 0;
  s_riu_locked = false;
  pfsmshr_sm_table = &fsmshr_sm_table;
}

// Drops access to the records and resets the count, so fsm_all_shrfcb_idle reports idle. Aliases
// stay in place until the next init.
void fsmshr_shutdown() {
  s_shrcbs = nullptr;
  s_in_use.store(0);
  pfsmshr_sm_table = nullptr;
}

fsmshr_shrcb_t* fsmshr_get_shrcb_by_call_id(uint16_t call_id) {
  if (!s_shrcbs || call_id == 0) return nullptr;
  for (int i = 0; i < FSM_MAX_CALLS; ++i) {
    if (s_shrcbs[i].call_id == call_id) return &s_shrcbs[i];
  }
  return nullptr;
}

// Reads the atomic counter and not the record table, which is what allows a call from another
// thread.
boolean fsm_all_shrfcb_idle() { return s_in_use.load(std::memory_order_acquire) == 0 ? TRUE : FALSE; }

boolean fsmshr_is_shared_line_resuming(int state) {
  if (FSMDebugSM) buginf("TOVAK-%s: %s:  called state is: %s\n", "FSM", "fsmshr_is_shared_line_resuming", fsmshr_state_name(state));
  return state == FSMSHR_S_RESUME_PENDING ? TRUE : FALSE;
}

// Resume is allowed when the call has a shared-line record whose last stored dialog carries the
// held flag. It changes nothing.
boolean fsmshr_check_if_ok_to_resume_call(uint16_t call_id) {
  static const char fname[] = "fsmshr_check_if_ok_to_resume_call";
  const fsmshr_shrcb_t* shrcb = fsmshr_get_shrcb_by_call_id(call_id);
  if (!shrcb) {
    if (FSMDebugSM) buginf("TOVAK-%s: %s: No shared line cb\n", "FSM", fname);
    return FALSE;
  }
  if (!is_held(shrcb)) {
    if (FSMDebugSM) buginf("TOVAK-%s: %s: Remote dialog not in held state\n", "FSM", fname);
    return FALSE;
  }
  return TRUE;
}

// An id without an alias, including 0, comes back unchanged, so callers can pass every UI id
// through here.
uint16_t fsmshr_map_ui_call_id(uint16_t ui_id) {
  if (ui_id == 0) return ui_id;
  for (const ui_alias_t& alias : s_aliases) {
    if (alias.ui_id == ui_id) {
      if (FSMDebugSM) buginf("TOVAK-%s: %s: Map UI call id 0x%x to 0x%x\n", "FSM", "fsmshr_map_ui_call_id", ui_id, alias.call_id);
      return alias.call_id;
    }
  }
  return ui_id;
}

boolean fsmshr_add_ui_alias(uint16_t ui_id, uint16_t call_id) {
  static const char fname[] = "fsmshr_add_ui_alias";
  if (ui_id == 0) {
    err_msg("GSM : %s : Attempt to add no call ID to UI alias id 0x%x\n", fname, call_id);
    return FALSE;
  }
  // An existing entry is redirected before a new one is considered, which keeps each UI id in the
  // table once and leaves the count as it is. If 40 mapped to 57 and call 63 takes over, 40 then
  // maps to 63.
  for (ui_alias_t& alias : s_aliases) {
    if (alias.ui_id == ui_id) {
      if (FSMDebugSM) {
        buginf("TOVAK-%s: %s: Replace existing UI alias ID 0x%x with 0x%x for 0x%x, total alias %d\n", "FSM", fname, alias.call_id,
               call_id, ui_id, s_alias_count);
      }
      alias.call_id = call_id;
      return TRUE;
    }
  }
  if (s_alias_count >= FSM_MAX_CALLS) {
    err_msg("GSM : %s : No UI alias map element available\n", fname);
    return FALSE;
  }
  for (ui_alias_t& alias : s_aliases) {
    if (alias.ui_id == 0) {
      alias.ui_id = ui_id;
      alias.call_id = call_id;
      ++s_alias_count;
      if (FSMDebugSM) {
        buginf("TOVAK-%s: %s: Add UI alias ID 0x%x for 0x%x, total alias %d\n", "FSM", "fsmshr_new_ui_alias", ui_id, call_id,
               s_alias_count);
      }
      return TRUE;
    }
  }
  err_msg("GSM : %s : Inconsistent free alias element count\n", fname);
  return FALSE;
}

// Goes through the whole table without stopping at the first match, because several UI ids may
// point to the same call.
void fsmshr_remove_ui_alias(uint16_t call_id) {
  for (ui_alias_t& alias : s_aliases) {
    if (alias.ui_id != 0 && alias.call_id == call_id) {
      if (FSMDebugSM) {
        buginf("TOVAK-%s: %s: Removing UI alias ID 0x%x for 0x%x, total alias %d\n", "FSM", "fsmshr_remove_ui_alias",
               alias.ui_id, call_id, s_alias_count);
      }
      alias = ui_alias_t{};
      --s_alias_count;
    }
  }
}

// Brings calls that were hidden back to the display. Records without a call instance id are
// skipped, since the shown mark is kept by instance and line.
void fsmshr_unhide_calls() {
  if (!s_shrcbs) return;
  for (int i = 0; i < FSM_MAX_CALLS; ++i) {
    fsmshr_shrcb_t* shrcb = &s_shrcbs[i];
    if (!shrcb->call_id || !shrcb->dialog.call_instance_id || is_shown(shrcb)) continue;
    // Must precede the update, which sends no call state for a call still marked as hidden.
    fsmutil_set_shown_calls_ci_element(shrcb->dialog.call_instance_id, shrcb->line);
    update_ui_state(shrcb);
  }
}

// Releases everything kept under a call id: record, aliases and SHR control block. The steps do
// not depend on each other's success, so a call with an alias but no record is still cleared.
void fsmshr_free_cb(uint16_t call_id) {
  if (call_id == 0) return;
  free_shrcb(fsmshr_get_shrcb_by_call_id(call_id));
  fsmshr_remove_ui_alias(call_id);
  if (fsm_fcb_rec_t* fcb = fsm_get_fcb_by_call_id_and_type(call_id, FSM_TYPE_SHR)) {
    fsm_change_state(fcb, __LINE__, FSMSHR_S_IDLE);
    fsm_init_fcb(fcb, 0, nullptr, FSM_TYPE_NONE);
  }
}
