// The back-to-back conference machine: two calls the call-control server is asked to merge
// through a remote-call-control subscription.

#include "sipstack/gsm/fsmb2bcnf.h"

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/call_dialog.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/fsmshr.h"
#include "sipstack/gsm/fsmutil.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/gsm_sub.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/ui_notify.h"

// Pairs two calls in one record and asks the server to merge them, with a dispatch table of two
// states, IDLE and ACTIVE. In IDLE a conference request either joins an existing target call or
// holds the current call and starts a consult call; both FCBs then point to the same record. In
// ACTIVE a further conference request sends the subscription, and a notice, hold, cancel or call
// end takes the pair apart. The record's two call ids are the shared state: each side clears its
// own, and the record is free again when both are 0. fsmb2bcnf_init must run first, as the record
// table and the dispatch table are null until then.
const fsm_dispatch_table_t* pfsmb2bcnf_sm_table = nullptr;

namespace {

const char kUndefined[] = "TOVAK-GSM: UNDEFINED";
constexpr const char* kStateNames[] = {"IDLE", "ACTIVE"};
// The array is indexed by state, so a new state needs a name at its own position.
static_assert(sizeof(kStateNames) / sizeof(kStateNames[0]) == FSMB2BCNF_S_MAX, "one name per state");
constexpr int kPhraseMaxCalls = 149;
constexpr unsigned char kPhraseConferenceFailed = 38;

fsmb2bcnf_ccb_t s_ccb_storage[FSMB2BCNF_MAX_CCBS];
// Null before init and after shutdown. The scans test this pointer, which makes them find nothing
// while the machine is stopped.
fsmb2bcnf_ccb_t* s_ccbs = nullptr;
uint32_t s_b2bcnf_id = 0;

// Returns a record to its free form: id 0, no calls, and an originator of -1, which stands for no
// source.
void init_ccb(fsmb2bcnf_ccb_t* ccb) {
  *ccb = fsmb2bcnf_ccb_t{};
  ccb->b2bcnf_orig = -1;
}

// Takes the first free record and gives the consult side a newly allocated call id and the first
// call's line. Callers that know the consult call or its line better overwrite these afterwards.
// Null means that all records are in use or the machine is not running.
fsmb2bcnf_ccb_t* new_ccb(uint16_t call_id, uint16_t line) {
  static const char fname[] = "fsmb2bcnf_get_new_b2bcnf_context";
  for (int i = 0; s_ccbs && i < FSMB2BCNF_MAX_CCBS; ++i) {
    fsmb2bcnf_ccb_t* ccb = &s_ccbs[i];
    if (ccb->b2bcnf_id != 0) continue;
    init_ccb(ccb);
    // After the largest id comes 1: 0 marks a free record.
    s_b2bcnf_id = s_b2bcnf_id >= static_cast<uint32_t>(INT32_MAX) ? 1 : s_b2bcnf_id + 1;
    ccb->b2bcnf_id = static_cast<int32_t>(s_b2bcnf_id);
    ccb->cnf_call_id = call_id;
    ccb->cns_call_id = cc_get_new_call_id();
    ccb->cnf_line = line;
    ccb->cns_line = line;
    if (FSMDebugSM) buginf("TOVAK-FSM: B2BCNF %-4d/%d/%d: %-35s: ncb= %p\n", ccb->b2bcnf_id, call_id, ccb->cns_call_id, fname, static_cast<void*>(ccb));
    return ccb;
  }
  err_msg("GSM : %s : Failed to get new b2bccb.\n", fname);
  return nullptr;
}

// The requester reference of a record's subscription: its table index and the low bits of
// its id, so that an answer for a record used again since is recognised as stale.
uint16_t reference_of(const fsmb2bcnf_ccb_t* ccb) {
  // For record 0 with id 5 the result is (5 << 4) | 1 = 0x51. The low four bits hold the index
  // plus one, so the table must not exceed 15 records, and a reference is never 0. Ids that are
  // 4096 apart give the same reference.
  const uint16_t index = static_cast<uint16_t>(ccb - s_ccb_storage);
  return static_cast<uint16_t>(((static_cast<uint32_t>(ccb->b2bcnf_id) & 0xFFF) << 4) | (index + 1));
}

fsm_fcb_rec_t* b2b_fcb(uint16_t call_id) { return fsm_get_fcb_by_call_id_and_type(call_id, FSM_TYPE_B2BCNF); }

// Gives 0 when there is no record, when the call is not part of it, or when the other side has
// already been cleared.
uint16_t other_call(const fsmb2bcnf_ccb_t* ccb, uint16_t call_id) {
  if (!ccb) return 0;
  if (ccb->cnf_call_id == call_id) return ccb->cns_call_id;
  if (ccb->cns_call_id == call_id) return ccb->cnf_call_id;
  return 0;
}

void link(fsm_fcb_rec_t* fcb, fsmb2bcnf_ccb_t* ccb) {
  if (fcb) fcb->b2bccb = ccb;
}

// Takes a call out of its record, and with both set its partner as well. For calls 5 (cnf) and 6
// (cns), cleaning 5 first runs cleanup for 6, which clears cns_call_id; then 5 clears cnf_call_id,
// and with both at 0 the record is freed. The inner call passes false so that the two sides do not
// call each other endlessly.
void cleanup(fsm_fcb_rec_t* fcb, int source_line, bool both) {
  if (!fcb) return;
  fsmb2bcnf_ccb_t* ccb = fcb->b2bccb;
  const uint16_t call_id = fcb->call_id;
  // Only this machine's own mark is removed; another feature active on the call keeps its mark.
  if (fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id); dcb && dcb->active_feature == CC_FEATURE_B2BCONF) {
    dcb->active_feature = CC_FEATURE_NONE;
  }
  if (ccb) {
    // The partner and its line have to be read now, because the ids they are found by are cleared
    // further down.
    const uint16_t other = other_call(ccb, call_id);
    const uint16_t other_line = fsmb2bcnf_get_other_line(ccb, call_id);
    // Only the cnf side resets the partner's attribute, so it is done once even when both sides
    // are cleaned.
    if (ccb->cnf_call_id == call_id && other) cc_call_attribute(other, other_line, CC_ATTR_NORMAL);
    if (both) {
      fsm_fcb_rec_t* other_fcb = other ? b2b_fcb(other) : nullptr;
      // The partner is left alone if its FCB has moved on to a different record.
      if (other_fcb && other_fcb->b2bccb == ccb) cleanup(other_fcb, source_line, false);
    }
    if (ccb->cnf_call_id == call_id) {
      ccb->cnf_call_id = 0;
    } else if (ccb->cns_call_id == call_id) {
      ccb->cns_call_id = 0;
    }
    if (FSMDebugSM) buginf("TOVAK-FSM: B2BCNF %-4d/%d/%d: %-35s: ncb= %p\n", ccb->b2bcnf_id, ccb->cnf_call_id, ccb->cns_call_id, "fsmb2bcnf_update_b2bcnf_context", static_cast<void*>(ccb));
    if (ccb->cnf_call_id == 0 && ccb->cns_call_id == 0) init_ccb(ccb);
  }
  // The state change comes first so that it is logged and the deferral machine hears of it while
  // the FCB still has its old state.
  fsm_change_state(fcb, source_line, FSMB2BCNF_S_IDLE);
  // The FCB is set up again for the same call and DCB rather than freed, so the call can start
  // another conference.
  fsm_init_fcb(fcb, call_id, fcb->dcb, FSM_TYPE_B2BCNF);
}

// Ends leftover calls and announces the cancellation. Only cause 0 ends calls; the handlers pass 1
// when the calls are to be left to their own events.
void feature_cancel(const fsmb2bcnf_ccb_t* ccb, uint16_t line, uint16_t call_id, uint16_t target_call_id, uint32_t cause) {
  for (uint16_t id : {call_id, target_call_id}) {
    if (cause != 0 || id == 0) continue;
    const fsm_fcb_rec_t* fcb = fsm_get_fcb_by_call_id_and_type(id, FSM_TYPE_DEF);
    const fsmdef_dcb_t* dcb = fcb ? fcb->dcb : nullptr;
    // The selected call is left up, and so is a call without a DCB.
    if (!dcb || dcb->selected) continue;
    // Covers a call still ringing out, and a connected one that is only presented as ringing out.
    if (fcb->state == FSMDEF_S_OUTGOING_ALERTING ||
        (fcb->state == FSMDEF_S_CONNECTED && dcb->spoof_ringout_requested && dcb->spoof_ringout_applied)) {
      cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, id, line, CC_FEATURE_END_CALL, nullptr);
    }
  }
  // In BOCQ mode, or when remote call control started the conference, neither SIP nor the user
  // interface is told from here.
  if (sip_regmgr_get_cc_mode() == CC_MODE_BOCQ || (ccb && ccb->b2bcnf_orig == CC_SRC_RCC)) return;
  cc_feature_data_t data = {};
  data.cnf.cause = cause;
  data.cnf.call_id = call_id;
  data.cnf.target_call_id = target_call_id;
  cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, call_id, line, CC_FEATURE_CANCEL, &data);
  ui_terminate_feature(line, call_id, target_call_id);
}

void cancel_and_cleanup(fsm_fcb_rec_t* fcb, fsmb2bcnf_ccb_t* ccb, uint32_t cause) {
  // The cancel has to come before the cleanup, which sets to 0 the call ids that are passed here.
  feature_cancel(ccb, ccb->cnf_line, ccb->cnf_call_id, ccb->cns_call_id, cause);
  cleanup(fcb, __LINE__, true);
}

// Asks the server, by a remote-call-control subscription, to merge the two calls.
void invoke(fsm_fcb_rec_t* fcb, fsmb2bcnf_ccb_t* ccb) {
  static const char fname[] = "fsmb2bcnf_ev_active_feature";
  // Runs on the call that received the feature; the partner found in the record is the other call
  // of the merge. Both calls end up ACTIVE.
  const uint16_t call_id = fcb->call_id;
  // From here on a release or release complete of either call no longer takes the record apart, so
  // the server's answer can still be matched to it.
  ccb->active = 1;
  if (fcb->dcb) fcb->dcb->active_feature = CC_FEATURE_B2BCONF;
  const uint16_t other = other_call(ccb, call_id);
  if (fsmdef_dcb_t* other_dcb = fsmdef_get_dcb_by_call_id(other)) {
    ui_update_conf_invoked(other_dcb->line, other, TRUE);
    // fsmb2bcnf_check_if_ok_to_setup_conf reads this flag to refuse a second conference on the
    // same call.
    other_dcb->conf_invoked = 1;
  }
  auto* body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  if (!body) {
    if (g_rccDebug) buginf("GSM : %s : No memory for ccsip event data. exiting.\n", fname);
  } else {
    body->type = EVT_BODY_REMOTECC_REQUEST;
    rcc_request_rec_t& request = body->u.rcc_request;
    request.rcc_request_type = RCC_SOFTKEY_EVENT_MSG_SENT;
    sstrncpy(request.softkeyeventmsg.softkeyevent, "Conference", sizeof(request.softkeyeventmsg.softkeyevent));
    // The partner goes in as the main dialog and the receiving call as the consult dialog. With
    // first call 5 and consult call 6 receiving the feature, dialogid describes 5 and
    // consultdialogid describes 6.
    call_dialog_ids(other, &request.softkeyeventmsg.dialogid, fname);
    call_dialog_ids(call_id, &request.softkeyeventmsg.consultdialogid, fname);
    request.call_id = call_id;
    request.consult_call_id = other;
    request.line = fsmb2bcnf_get_other_line(ccb, call_id);
    sub_subscribe_req_t subscribe = {};
    subscribe.sub_id = -1;
    subscribe.event_package = CC_SUBSCRIPTIONS_REMOTECC;
    subscribe.duration = 60;
    // Comes back with the answer, and fsmb2bcnf_get_sub_call_id_from_ccb turns it into the two
    // call ids again.
    subscribe.request_id = reference_of(ccb);
    // Result, notice and termination are all delivered to the GSM task, each under its own event.
    subscribe.callback_task = SUB_DEST_GSM;
    subscribe.subs_result_event = B2BCNF_SUB_RESPONSE;
    subscribe.notify_event = B2BCNF_SUB_NOTIFY;
    subscribe.term_event = B2BCNF_SUB_TERMINATE;
    subscribe.line = fsmb2bcnf_get_other_line(ccb, call_id);
    subscribe.auto_resubscribe = 1;
    subscribe.norefersub = 0;
    subscribe.event_data = body;
    // A request that was not accepted leaves the body with this function, which must free it.
    if (sub_int_subscribe(&subscribe) != 0) free_event_data(body);
  }
  if (fsm_fcb_rec_t* other_fcb = b2b_fcb(other)) fsm_change_state(other_fcb, __LINE__, FSMB2BCNF_S_ACTIVE);
  fsm_change_state(fcb, __LINE__, FSMB2BCNF_S_ACTIVE);
}

// Tells the notice about the merge itself from other notices; a message without data does not
// qualify.
bool b2bconf_notify(const cc_feature_data_t* data) {
  return data && data->notify.subscription == CC_SUBSCRIPTIONS_REMOTECC && data->notify.notified_feature == CC_FEATURE_B2BCONF;
}

// True only on the consult call's FCB; the same dialog notice on the first call does not cancel
// the conference.
bool dialog_terminated_for(const cc_feature_data_t* data, const fsmb2bcnf_ccb_t* ccb, uint16_t call_id) {
  return data && data->notify.subscription == CC_SUBSCRIPTIONS_DIALOG && ccb->cns_call_id == call_id &&
         data->notify.dialog.dialog_state == 5;
}

// ---- IDLE ----

sm_rcs_t conf_from_one_call(fsm_fcb_rec_t* fcb, cc_msg_t* msg) {
  // Starts a conference from a single call: holds it and opens a consult call on a line the LSM
  // chooses. When a condition is not met, the message passes on to the next machines and the call
  // stays as it was.
  const uint16_t call_id = fcb->call_id;
  const uint16_t line = msg->h.line;
  const fsm_fcb_rec_t* def = fsm_get_fcb_by_call_id_and_type(call_id, FSM_TYPE_DEF);
  // The call must be connected if the default machine has an FCB for it.
  if (def && def->state != FSMDEF_S_CONNECTED) return SM_RC_CONT;
  if (lsm_get_instances_available_cnt(line, FALSE) <= 0) {
    fsm_display_no_free_lines();
    return SM_RC_CONT;
  }
  const int new_line = lsm_get_newcall_line(line);
  if (new_line == 0) {
    lsm_ui_display_notify_str_index(kPhraseMaxCalls);
    return SM_RC_CONT;
  }
  fsmb2bcnf_ccb_t* ccb = new_ccb(call_id, line);
  if (!ccb || ccb->b2bcnf_id == 0) return SM_RC_CONT;
  ccb->b2bcnf_orig = static_cast<int32_t>(msg->h.src_id);
  link(fcb, ccb);
  // Replaces the first call's line that new_ccb filled in, as the consult call may be placed on
  // another line.
  ccb->cns_line = static_cast<uint16_t>(new_line);
  cc_feature_data_t hold = {};
  hold.hold.call_info.purpose = CC_CALLINFO_HOLD;
  // This reason matters: in ACTIVE a hold marked CONF passes without harm, while a hold without a
  // known reason would cancel the conference just begun.
  hold.hold.call_info.flags = CC_HOLD_REASON_CONF;
  hold.hold.call_info.protect = 1;
  // The hold is sent before the new call so that the first call is put aside before the consult
  // call starts.
  cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, call_id, line, CC_FEATURE_HOLD, &hold);
  cc_feature_data_t newcall = {};
  newcall.newcall.cause = CC_CAUSE_CONF;
  if (msg->feature.data_valid) {
    sstrncpy(newcall.newcall.global_call_id, msg->feature.data.newcall.global_call_id, sizeof(newcall.newcall.global_call_id));
  }
  newcall.newcall.prim_call_id = ccb->cnf_call_id;
  newcall.newcall.hold_resume_reason = CC_HOLD_REASON_CONF;
  // This message reaches the consult call's own machine in IDLE, where the NEW_CALL branch finds
  // the record by cns_call_id and links the new FCB to it.
  cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, ccb->cns_call_id, ccb->cns_line, CC_FEATURE_NEW_CALL, &newcall);
  if (FSMDebugSM) buginf("TOVAK-FSM: B2BCNF %-4d/%d/%d: %8d: b2bconf initiated\n", ccb->b2bcnf_id, call_id, ccb->cns_call_id, __LINE__);
  fsm_change_state(fcb, __LINE__, FSMB2BCNF_S_ACTIVE);
  return SM_RC_END;
}

// Handles a conference request from the user or remote call control, and the new-call message by
// which a consult call joins its record.
sm_rcs_t ev_idle_feature(fsm_event_t* event) {
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  const uint32_t feature = msg->feature.feature_id;
  const int src = static_cast<int>(msg->h.src_id);
  fsm_sm_ftr(static_cast<int>(feature), src);
  cc_feature_data_t* data = msg->feature.data_valid ? &msg->feature.data : nullptr;
  if ((src == CC_SRC_UI || src == CC_SRC_RCC) && feature == CC_FEATURE_B2BCONF) {
    if (data) {
      // The mapped id is written back into the message, so later readers of it see the same call
      // id.
      data->cnf.target_call_id = fsmshr_map_ui_call_id(data->cnf.target_call_id);
      const uint16_t target = data->cnf.target_call_id;
      // A target of 0, or one without a conference FCB, falls through to the single-call start
      // below.
      fsm_fcb_rec_t* target_fcb = target ? b2b_fcb(target) : nullptr;
      if (target_fcb) {
        fsmb2bcnf_ccb_t* ccb = new_ccb(fcb->call_id, msg->h.line);
        if (!ccb || ccb->b2bcnf_id == 0) return SM_RC_END;
        ccb->b2bcnf_orig = src;
        // Replaces the fresh call id from new_ccb, since the second call already exists.
        ccb->cns_call_id = target;
        link(fcb, ccb);
        link(target_fcb, ccb);
        if (fcb->dcb) {
          ccb->cns_line = fcb->dcb->line;
        } else if (fcb->shrcb) {
          ccb->cns_line = fcb->shrcb->line;
        } else {
          if (FSMDebugSM) buginf("TOVAK-%s: %s: No shared line info found.\n", "FSM", "fsmb2bcnf_ev_idle_feature");
          return SM_RC_END;
        }
        // Both FCBs must be ACTIVE before the message below is handled: only then does the
        // target's machine take it to ev_active_feature. That message has no data, so it names no
        // new target and goes straight to invoke.
        fsm_change_state(fcb, __LINE__, FSMB2BCNF_S_ACTIVE);
        fsm_change_state(target_fcb, __LINE__, FSMB2BCNF_S_ACTIVE);
        cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, ccb->cns_call_id, ccb->cns_line, CC_FEATURE_B2BCONF, nullptr);
        return SM_RC_END;
      }
    }
    return conf_from_one_call(fcb, msg);
  }
  if (src == CC_SRC_GSM) {
    if (feature == CC_FEATURE_NEW_CALL) {
      // A call that replaces another one does not join a conference record here.
      if (data && data->newcall.cause == CC_CAUSE_REPLACE && data->newcall.replace_call_id) {
        fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
        return SM_RC_CONT;
      }
      if (fsmb2bcnf_ccb_t* ccb = fsmb2bcnf_get_ccb_by_call_id(fcb->call_id)) {
        link(fcb, ccb);
        const fsm_fcb_rec_t* other = b2b_fcb(other_call(ccb, fcb->call_id));
        if (other) {
          // The consult call takes over its partner's state, normally ACTIVE, and so enters the
          // conference without a request of its own.
          fsm_change_state(fcb, __LINE__, other->state);
        } else {
          err_msg("GSM : %s : FCP not found \n", "fsmb2bcnf_ev_idle_feature");
        }
      }
      // The message goes on, because the new call itself is still to be set up by the machines
      // behind this one.
      return SM_RC_CONT;
    }
    // A merge notice that arrives after the cleanup has no record to act on and is consumed.
    if (feature == CC_FEATURE_NOTIFY) return b2bconf_notify(data) ? SM_RC_END : SM_RC_CONT;
    fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
    return SM_RC_DEF_CONT;
  }
  if (src != CC_SRC_UI && src != CC_SRC_RCC) {
    fsm_sm_ignore_src(fcb, __LINE__, src);
  } else {
    fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
  }
  return SM_RC_DEF_CONT;
}

// ---- ACTIVE ----

sm_rcs_t ev_active_feature(fsm_event_t* event) {
  // Handles features on a paired call. Most events that break the pair also return SM_RC_CONT, so
  // that the hold, resume or end itself is still carried out by the machines further down the
  // chain.
  static const char fname[] = "fsmb2bcnf_ev_active_feature";
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmb2bcnf_ccb_t* ccb = fcb->b2bccb;
  // The ACTIVE row lists this handler for two message ids; the one that is not a feature passes
  // through untouched.
  if (msg->h.msg_id != CC_MSG_FEATURE || !ccb) return SM_RC_CONT;
  const uint32_t feature = msg->feature.feature_id;
  const int src = static_cast<int>(msg->h.src_id);
  fsm_sm_ftr(static_cast<int>(feature), src);
  cc_feature_data_t* data = msg->feature.data_valid ? &msg->feature.data : nullptr;
  const uint16_t call_id = fcb->call_id;
  if (src == CC_SRC_GSM || src == CC_SRC_UI || src == CC_SRC_RCC) {
    switch (feature) {
      case CC_FEATURE_B2BCONF: {
        if (g_DEFDebug) {
          buginf("TOVAK-%s: %s: ACTIVE CNF call_id = %d, t_id = %d, cns_id=%d\n", "FSM", fname, call_id,
                 data ? data->cnf.target_call_id : 0, ccb->cns_call_id);
        }
        // The user picked a different second call. With calls 5 and 6 paired and target 9, the
        // record becomes 5 and 9, and 9 receives a request without data, which then invokes the
        // merge of 9 with 5.
        if (data && data->cnf.target_call_id && data->cnf.target_call_id != ccb->cns_call_id) {
          ccb->cns_call_id = fsmshr_map_ui_call_id(data->cnf.target_call_id);
          fsm_fcb_rec_t* target_fcb = b2b_fcb(ccb->cns_call_id);
          if (!target_fcb) return SM_RC_END;
          if (g_DEFDebug) buginf("TOVAK-%s: %s: INVOKE ACTIVE CNF call_id = %d, t_id=%d\n", "FSM", fname, call_id, ccb->cns_call_id);
          link(target_fcb, ccb);
          fsm_change_state(target_fcb, __LINE__, FSMB2BCNF_S_ACTIVE);
          cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, ccb->cns_call_id, ccb->cnf_line, CC_FEATURE_B2BCONF, nullptr);
          return SM_RC_END;
        }
        // Without a target, or with the consult call itself as target, the pair is complete and
        // the server is asked.
        invoke(fcb, ccb);
        return SM_RC_END;
      }
      case CC_FEATURE_HOLD: {
        const uint32_t reason = data ? data->hold.call_info.flags : static_cast<uint32_t>(CC_HOLD_REASON_NONE);
        // These holds are part of setting up or swapping the calls, so the pair stays and the hold
        // is marked protected.
        if (data && (reason == CC_HOLD_REASON_CONF || reason == CC_HOLD_REASON_SWAP || reason == CC_HOLD_REASON_INTERNAL)) {
          data->hold.call_info.protect = 1;
          return SM_RC_CONT;
        }
        // A hold by remote call control keeps the pair too, but is not marked as protected.
        if (data && reason == CC_HOLD_REASON_RCC) return SM_RC_CONT;
        if (g_DEFDebug) buginf("TOVAK-%s: %s: Invoke hold call_id = %d t_call_id=%d\n", "FSM", fname, ccb->cnf_call_id, ccb->cns_call_id);
        // Told here explicitly because feature_cancel skips this notice in BOCQ mode and for a
        // conference from remote call control. It must precede the cleanup, which clears the ids.
        ui_terminate_feature(ccb->cnf_line, ccb->cnf_call_id, ccb->cns_call_id);
        cancel_and_cleanup(fcb, ccb, 1);
        return SM_RC_CONT;
      }
      case CC_FEATURE_RESUME:
        // Only resuming the first call of a conference started by remote call control ends the
        // pairing; other resumes, such as switching between the two calls, leave it alone.
        if (ccb->b2bcnf_orig == CC_SRC_RCC && ccb->cnf_call_id == call_id) {
          cancel_and_cleanup(fcb, ccb, 1);
          if (fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id)) {
            cc_state_data_t state = {};
            state.caller_id = dcb->caller_id;
            // Reports the resumed call as connected again with its caller id, now that the
            // conference is gone.
            cc_call_state(call_id, dcb->line, CC_STATE_CONNECTED, &state);
          }
        }
        return SM_RC_CONT;
      case CC_FEATURE_END_CALL:
        cancel_and_cleanup(fcb, ccb, 1);
        return SM_RC_CONT;
      case CC_FEATURE_CANCEL:
        // Cause 0 also ends a call of the pair that is still ringing out and not selected. The
        // message is consumed, as there is nothing left to cancel.
        cancel_and_cleanup(fcb, ccb, 0);
        return SM_RC_END;
      case CC_FEATURE_NOTIFY:
        if (!b2bconf_notify(data)) return SM_RC_CONT;
        // A code of 200 means the merge was accepted and the pair is simply dissolved. Another
        // code cancels with cause 0, so an unselected call still ringing out is ended as well.
        if (data->notify.response_code != 200) {
          cancel_and_cleanup(fcb, ccb, 0);
        } else {
          cleanup(fcb, __LINE__, true);
        }
        return SM_RC_END;
      default:
        fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
        return SM_RC_CONT;
    }
  }
  // From SIP only two things break the pair: the consult call's dialog notice and call
  // preservation. The message continues in either case.
  if (src == CC_SRC_SIP) {
    if (feature == CC_FEATURE_NOTIFY && dialog_terminated_for(data, ccb, call_id)) {
      cancel_and_cleanup(fcb, ccb, 1);
    } else if (feature == CC_FEATURE_CALL_PRESERVATION) {
      if (g_DEFDebug) buginf("TOVAK-%s: %s: Invoke hold call_id = %d t_call_id=%d\n", "FSM", fname, ccb->cnf_call_id, ccb->cns_call_id);
      ui_terminate_feature(ccb->cnf_line, ccb->cnf_call_id, ccb->cns_call_id);
      cancel_and_cleanup(fcb, ccb, 1);
    } else {
      fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
    }
    return SM_RC_CONT;
  }
  fsm_sm_ignore_src(fcb, __LINE__, src);
  return SM_RC_CONT;
}

// Acknowledgements count only from GSM and SIP. A merge notice cleans up both sides, and a failed
// conference request is shown to the user before the pair is cancelled.
sm_rcs_t ev_active_feature_ack(fsm_event_t* event) {
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmb2bcnf_ccb_t* ccb = fcb->b2bccb;
  const uint32_t feature = msg->feature_ack.feature_id;
  const int src = static_cast<int>(msg->h.src_id);
  fsm_sm_ftr(static_cast<int>(feature), src);
  if (src != CC_SRC_GSM && src != CC_SRC_SIP) {
    fsm_sm_ignore_src(fcb, __LINE__, src);
    return SM_RC_CONT;
  }
  // The call may have left its record already, and then there is nothing to end.
  if (!ccb) return SM_RC_CONT;
  const cc_feature_data_t* data = msg->feature_ack.data_valid ? &msg->feature_ack.data : nullptr;
  if (feature == CC_FEATURE_NOTIFY) {
    if (b2bconf_notify(data)) {
      cleanup(fcb, __LINE__, true);
      return SM_RC_END;
    }
    if (dialog_terminated_for(data, ccb, fcb->call_id)) cancel_and_cleanup(fcb, ccb, 1);
    return SM_RC_CONT;
  }
  if (feature == CC_FEATURE_B2BCONF) {
    // Success needs no action here, since the outcome of the merge arrives as a notice.
    if (msg->feature_ack.cause != CC_CAUSE_ERROR) return SM_RC_END;
    // Read before the cancel, because the cleanup clears the ids that lead to the partner.
    const uint16_t other = other_call(ccb, fcb->call_id);
    char code[3] = {static_cast<char>(0x80), static_cast<char>(kPhraseConferenceFailed), 0};
    ui_set_call_status(code, msg->h.line, lsm_get_ui_id(other));
    cancel_and_cleanup(fcb, ccb, 1);
    return SM_RC_CONT;
  }
  fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
  return SM_RC_CONT;
}

// A release before the merge was requested cancels the pair. Once invoke has set active, the
// record stays for the server's answer.
sm_rcs_t ev_active_release(fsm_event_t* event) {
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmb2bcnf_ccb_t* ccb = fcb->b2bccb;
  if (ccb && !ccb->active) cancel_and_cleanup(fcb, ccb, 1);
  return SM_RC_CONT;
}

sm_rcs_t ev_active_release_complete(fsm_event_t* event) {
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmb2bcnf_ccb_t* ccb = fcb->b2bccb;
  // No cancel is sent at this stage; the pair is only taken apart, again just when no merge is
  // under way.
  if (ccb && !ccb->active) cleanup(fcb, __LINE__, true);
  return SM_RC_CONT;
}

// Going on hook normally cancels the conference. With active_list at 1 only the consult half is
// dropped from the record; cleaning the first call later then finds both ids at 0 and frees it.
sm_rcs_t ev_active_onhook(fsm_event_t* event) {
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmb2bcnf_ccb_t* ccb = fcb->b2bccb;
  if (!ccb) return SM_RC_CONT;
  if (event->msg->onhook.active_list == 1) {
    ccb->cns_call_id = 0;
    ccb->cns_line = 0;
    return SM_RC_CONT;
  }
  cancel_and_cleanup(fcb, ccb, 1);
  return SM_RC_CONT;
}

// Columns are positions by message id, so inserting an id means shifting the entries. Entries left
// out at the end of a row are null, which means that the state has no handler for that message.
const sm_function_t fsmb2bcnf_function_table[FSMB2BCNF_S_MAX][CC_MSG_MAX] = {
    /* IDLE */ {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ev_idle_feature},
    /* ACTIVE */
    {nullptr, nullptr, nullptr, ev_active_feature, nullptr, nullptr, ev_active_release, ev_active_release_complete,
     ev_active_feature, ev_active_feature_ack, nullptr, ev_active_onhook},
};
static_assert(sizeof(fsmb2bcnf_function_table) / sizeof(fsmb2bcnf_function_table[0]) == FSMB2BCNF_S_MAX, "one row per state");

// The table is passed as a pointer to its first entry, so the column count given here must equal
// CC_MSG_MAX of the array for rows to be found correctly.
const fsm_dispatch_table_t fsmb2bcnf_sm_table = {FSMB2BCNF_S_MIN, FSMB2BCNF_S_MAX, -1, CC_MSG_MAX,
                                                 &fsmb2bcnf_function_table[0][0]};

}  // namespace

// States outside the table, including negative ones, get a fixed text instead of reading past the
// array.
const char* fsmb2bcnf_state_name(int state) {
  if (state < 0 || state >= FSMB2BCNF_S_MAX) return kUndefined;
  return kStateNames[state];
}

// Frees the records but leaves the id counter running, so ids handed out after a restart continue
// from the earlier ones and an old reference is still recognised as stale.
void fsmb2bcnf_init() {
  s_ccbs = s_ccb_storage;
  for (fsmb2bcnf_ccb_t& ccb : s_ccb_storage) init_ccb(&ccb);
  pfsmb2bcnf_sm_table = &fsmb2bcnf_sm_table;
}

// Only the pointers are reset; the record contents stay until the next init clears them.
void fsmb2bcnf_shutdown() {
  s_ccbs = nullptr;
  pfsmb2bcnf_sm_table = nullptr;
}

fsmb2bcnf_ccb_t* fsmb2bcnf_ccb_table() { return s_ccbs; }

// Finds the record from either of its calls. Id 0 is rejected at the start because a half-cleared
// record holds 0 and would otherwise match.
fsmb2bcnf_ccb_t* fsmb2bcnf_get_ccb_by_call_id(uint16_t call_id) {
  if (!s_ccbs || call_id == 0) return nullptr;
  for (int i = 0; i < FSMB2BCNF_MAX_CCBS; ++i) {
    if (s_ccbs[i].b2bcnf_id && (s_ccbs[i].cnf_call_id == call_id || s_ccbs[i].cns_call_id == call_id)) return &s_ccbs[i];
  }
  return nullptr;
}

// Gives the line of the partner, not of the call passed in: for the first call the consult line
// and the other way round. 0 means the call is not in this record.
uint16_t fsmb2bcnf_get_other_line(const fsmb2bcnf_ccb_t* ccb, uint16_t call_id) {
  if (!ccb) return 0;
  if (ccb->cnf_call_id == call_id) return ccb->cns_line;
  if (ccb->cns_call_id == call_id) return ccb->cnf_line;
  return 0;
}

// Non-zero only for a consult call: with 5 and 6 paired, 6 gives 5, while 5 gives 0.
uint16_t fsmb2bcnf_get_primary_call_id(uint16_t call_id) {
  const fsmb2bcnf_ccb_t* ccb = fsmb2bcnf_get_ccb_by_call_id(call_id);
  return ccb && ccb->cns_call_id == call_id ? ccb->cnf_call_id : 0;
}

// The reverse lookup: with 5 and 6 paired, 5 gives 6, while 6 gives 0.
uint16_t fsmb2bcnf_get_consult_call_id(uint16_t call_id) {
  const fsmb2bcnf_ccb_t* ccb = fsmb2bcnf_get_ccb_by_call_id(call_id);
  return ccb && ccb->cnf_call_id == call_id ? ccb->cns_call_id : 0;
}

boolean fsmb2bcnf_is_rcc_orig_b2bcnf(uint16_t call_id) {
  const fsmb2bcnf_ccb_t* ccb = fsmb2bcnf_get_ccb_by_call_id(call_id);
  return ccb && ccb->b2bcnf_orig == CC_SRC_RCC;
}

// A consult call counts only when remote call control did not start the conference. Free records
// hold 0 and cannot match, as 0 is excluded first.
boolean fsmutil_is_b2bcnf_consult_call(uint16_t call_id) {
  if (!s_ccbs || call_id == 0) return FALSE;
  for (int i = 0; i < FSMB2BCNF_MAX_CCBS; ++i) {
    if (s_ccbs[i].cns_call_id == call_id) return s_ccbs[i].b2bcnf_orig != CC_SRC_RCC;
  }
  return FALSE;
}

// Gives the first call's FCB, never the consult call's, of the first record in table order whose
// FCB is ACTIVE.
fsm_fcb_rec_t* fsmb2bcnf_get_active_cnf() {
  if (!s_ccbs) return nullptr;
  for (int i = 0; i < FSMB2BCNF_MAX_CCBS; ++i) {
    if (!s_ccbs[i].b2bcnf_id) continue;
    fsm_fcb_rec_t* fcb = b2b_fcb(s_ccbs[i].cnf_call_id);
    if (fcb && fcb->state == FSMB2BCNF_S_ACTIVE) return fcb;
  }
  return nullptr;
}

boolean fsmb2bcnf_check_if_ok_to_setup_conf(uint16_t call_id) {
  if (call_id == 0) return FALSE;
  const fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  // Only a call with this policy whose called party is a conference is limited, and then by the
  // flag invoke sets. Other calls, and those without a DCB, are allowed.
  if (dcb && dcb->policy == 2 && dcb->called_is_conference) return dcb->conf_invoked ? FALSE : TRUE;
  return TRUE;
}

// Resolves the reference of a subscription answer to its two calls. Both outputs are 0 when it
// returns FALSE.
boolean fsmb2bcnf_get_sub_call_id_from_ccb(uint16_t reference, uint16_t* call_id, uint16_t* t_call_id) {
  *call_id = 0;
  *t_call_id = 0;
  // Reference 0x51 gives index 0; low bits of 0 give -1 and are rejected.
  const int index = (reference & 0xF) - 1;
  if (!s_ccbs || index < 0 || index >= FSMB2BCNF_MAX_CCBS) return FALSE;
  const fsmb2bcnf_ccb_t* ccb = &s_ccbs[index];
  // If record 0 had id 5 and is now used with id 8, its reference is 0x81, so an answer carrying
  // 0x51 is turned away.
  if (ccb->b2bcnf_id == 0 || reference_of(ccb) != reference) return FALSE;
  *call_id = ccb->cnf_call_id;
  *t_call_id = ccb->cns_call_id;
  if (g_DEFDebug) buginf("TOVAK-%s: %s: call_id = %d t_call_id=%d\n", "FSM", "fsmb2bcnf_get_sub_call_id_from_ccb", *call_id, *t_call_id);
  return TRUE;
}

// Used when the call's control block itself goes away. The partner stays in the record, which is
// freed once that side is cleaned too.
void fsmb2bcnf_free_cb(uint16_t call_id) {
  if (call_id == 0) return;
  fsm_fcb_rec_t* fcb = b2b_fcb(call_id);
  if (!fcb) return;
  cleanup(fcb, __LINE__, false);
  // Call id 0 with no kind marks the FCB as free for another call.
  fsm_init_fcb(fcb, 0, nullptr, FSM_TYPE_NONE);
}

int fsmb2bcnf_show_cmd(int argc, const char* argv[]) {
  if (fsmutil_show_usage(argc, argv, "show fsmb2bcnf")) return 0;
  debugif_printf("\n-------------------------- FSMB2BCNF ccbs --------------------------");
  debugif_printf("\ni   b2bcnf_id  ccb         cnf_call_id  cns_call_id  active  bridged");
  debugif_printf("\n--------------------------------------------------------------------\n");
  // Before init or after shutdown only the heading is printed.
  if (!s_ccbs) return 0;
  for (int i = 0; i < FSMB2BCNF_MAX_CCBS; ++i) {
    const fsmb2bcnf_ccb_t& ccb = s_ccbs[i];
    debugif_printf("%-2d  %-6d  %p  %-11d  %-11d  %-6d  %-7d\n", i, ccb.b2bcnf_id, static_cast<const void*>(&ccb),
                   ccb.cnf_call_id, ccb.cns_call_id, ccb.active, ccb.bridged);
  }
  return 0;
}
