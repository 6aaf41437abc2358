#pragma once
// What the default call machine's files share: the handlers of its table, the routines of
// set-up, connected calls, hold and release, and the small steps they all take (state
// reports, notices, forwarding a feature). Private to sipstack/gsm/fsmdef*.cpp.

#include <cstdint>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/gsm/sm.h"

// ---- handlers of the table ----
sm_rcs_t fsmdef_ev_default(fsm_event_t* event);
sm_rcs_t fsmdef_ev_default_feature_ack(fsm_event_t* event);
// set-up
sm_rcs_t fsmdef_ev_idle_setup(fsm_event_t* event);
sm_rcs_t fsmdef_ev_idle_offhook(fsm_event_t* event);
sm_rcs_t fsmdef_ev_idle_dialstring(fsm_event_t* event);
sm_rcs_t fsmdef_ev_dialstring(fsm_event_t* event);
sm_rcs_t fsmdef_ev_kpml_dialstring(fsm_event_t* event);
sm_rcs_t fsmdef_ev_digit_begin(fsm_event_t* event);
sm_rcs_t fsmdef_ev_proceeding(fsm_event_t* event);
sm_rcs_t fsmdef_ev_out_alerting(fsm_event_t* event);
sm_rcs_t fsmdef_ev_connected(fsm_event_t* event);
sm_rcs_t fsmdef_ev_callsent_release(fsm_event_t* event);
sm_rcs_t fsmdef_ev_collectinginfo_release(fsm_event_t* event);
sm_rcs_t fsmdef_ev_release(fsm_event_t* event);
sm_rcs_t fsmdef_ev_release_complete(fsm_event_t* event);
sm_rcs_t fsmdef_ev_onhook(fsm_event_t* event);
sm_rcs_t fsmdef_ev_offhook(fsm_event_t* event);
sm_rcs_t fsmdef_ev_inalerting_offhook(fsm_event_t* event);
sm_rcs_t fsmdef_ev_session_audit(fsm_event_t* event);
// features during set-up
sm_rcs_t fsmdef_ev_idle_feature(fsm_event_t* event);
sm_rcs_t fsmdef_ev_collectinginfo_feature(fsm_event_t* event);
sm_rcs_t fsmdef_ev_callsent_feature(fsm_event_t* event);
sm_rcs_t fsmdef_ev_inalerting_feature(fsm_event_t* event);
// connected calls
sm_rcs_t fsmdef_ev_connected_ack(fsm_event_t* event);
sm_rcs_t fsmdef_ev_joining_connected_ack(fsm_event_t* event);
sm_rcs_t fsmdef_ev_connecting_feature(fsm_event_t* event);
sm_rcs_t fsmdef_ev_connected_line(fsm_event_t* event);
sm_rcs_t fsmdef_ev_joining_offhook(fsm_event_t* event);
sm_rcs_t fsmdef_ev_connected_feature(fsm_event_t* event);
sm_rcs_t fsmdef_ev_connected_media_pend_feature(fsm_event_t* event);
sm_rcs_t fsmdef_ev_connected_media_pend_feature_ack(fsm_event_t* event);
// hold, resume and reversion
sm_rcs_t fsmdef_ev_hold_pending_feature(fsm_event_t* event);
sm_rcs_t fsmdef_ev_hold_pending_feature_ack(fsm_event_t* event);
sm_rcs_t fsmdef_ev_holding_feature(fsm_event_t* event);
sm_rcs_t fsmdef_ev_holding_feature_ack(fsm_event_t* event);
sm_rcs_t fsmdef_ev_holding_offhook(fsm_event_t* event);
sm_rcs_t fsmdef_ev_holding_onhook(fsm_event_t* event);
sm_rcs_t fsmdef_ev_resume_pending_feature(fsm_event_t* event);
sm_rcs_t fsmdef_ev_resume_pending_feature_ack(fsm_event_t* event);
// release, parking and preservation
sm_rcs_t fsmdef_ev_releasing_release(fsm_event_t* event);
sm_rcs_t fsmdef_ev_releasing_feature(fsm_event_t* event);
sm_rcs_t fsmdef_ev_releasing_onhook(fsm_event_t* event);
sm_rcs_t fsmdef_ev_holding_release(fsm_event_t* event);
sm_rcs_t fsmdef_ev_preserved_feature(fsm_event_t* event);
sm_rcs_t fsmdef_ev_parked_release(fsm_event_t* event);
sm_rcs_t fsmdef_ev_parked_feature(fsm_event_t* event);
sm_rcs_t fsmdef_ev_parked_onhook(fsm_event_t* event);

// ---- call records ----
void fsmdef_mv_caller_id(fsmdef_dcb_t* dcb, cc_caller_id_t* caller_id);
void fsmdef_update_callinfo(fsmdef_dcb_t* dcb, cc_msg_t* msg);
void fsmdef_set_call_info_cc_call_state(fsmdef_dcb_t* dcb, cc_fsm_call_state_t state, uint32_t cause);
void fsmdef_call_cc_state_dialing(fsmdef_dcb_t* dcb, boolean flag);
void fsmdef_set_feature_timer(zprTimer_t timer, fsmdef_dcb_t* dcb, uint32_t ms);
void fsmdef_set_req_pending_timer(fsmdef_dcb_t* dcb);
/// Replaces a call's instance id on its line (the old one freed, the new one registered).
void fsmdef_set_call_instance(fsmdef_dcb_t* dcb, uint16_t instance);

// ---- set-up ----
/// What fsmdef_offhook answers when nothing stood in the way and the caller goes on (0).
#define FSMDEF_GO_ON SM_RC_UNKNOWN_STATE
sm_rcs_t fsmdef_handle_inalerting_offhook_answer(fsm_fcb_rec_t* fcb);
sm_rcs_t fsmdef_offhook(fsm_fcb_rec_t* fcb, cc_msg_t* msg, const char* dialstring, const char* global_call_id,
                        uint16_t prim_call_id, uint32_t hold_resume_reason, uint32_t monitor_mode);
sm_rcs_t fsmdef_dialstring(fsm_fcb_rec_t* fcb, const char* dialstring, const uint32_t* redirect, boolean replaces,
                           const cc_call_info_t* call_info);
/// Clears the way for a new call: holds the connected call, ends outgoing ones, waits for
/// settling ones; true when the request was re-posted and the caller must wait.
boolean fsmdef_wait_to_start_new_call(boolean check_icom, int src_id, uint16_t call_id, uint16_t line,
                                      uint32_t feature_id, cc_feature_data_t* data);
void fsmdef_end_call(fsmdef_dcb_t* dcb, uint32_t cause);
void fsmdef_notify_shared_line_call_release(fsmdef_dcb_t* dcb, uint32_t cause);
/// The caller identity's called number as the line's display-string form.
void fsmdef_notify_hook_offhook(fsmdef_dcb_t* dcb, const char* global_call_id, uint16_t prim_call_id,
                                uint32_t hold_resume_reason, uint32_t monitor_mode, int32_t cfwdall_mode);

// ---- features during set-up ----
boolean fsmdef_is_feature_uri_configured(uint32_t feature_id);
void fsmdef_append_dialstring_to_feature_uri(fsmdef_dcb_t* dcb, const char* dialstring);
sm_rcs_t fsmdef_ev_abbreviated_dial(fsm_event_t* event, boolean from_collecting);
sm_rcs_t fsmdef_process_cfwd_softkey_event(fsm_event_t* event);
/// SELECT from set-up states: one at a time, the first data byte is the wanted selection.
sm_rcs_t fsmdef_select_invoke_setup(fsmdef_dcb_t* dcb, cc_msg_t* msg);

// ---- connected calls ----
sm_rcs_t fsmdef_remote_media(fsm_fcb_rec_t* fcb, cc_msg_t* msg);
sm_rcs_t fsmdef_transition_to_connected(fsm_fcb_rec_t* fcb);
sm_rcs_t fsmdef_b2bjoin_invoke(fsmdef_dcb_t* dcb, cc_feature_data_t* data);
void fsmdef_update_media_cap_for_call(fsmdef_dcb_t* dcb, const cc_feature_data_t* data);
/// The remote-call-control SELECT notification (CONNECTING, CONNECTED, HOLD_PENDING, HOLDING,
/// RESUME_PENDING).
sm_rcs_t fsmdef_ev_notify_feature(fsmdef_dcb_t* dcb, cc_msg_t* msg);
sm_rcs_t fsmdef_select_invoke(fsmdef_dcb_t* dcb, cc_msg_t* msg);
/// The one-active-feature rule: true when the request may go ahead.
boolean fsmdef_check_active_feature(fsmdef_dcb_t* dcb, uint32_t feature_id);
sm_rcs_t fsmdef_idivert_invoke(fsmdef_dcb_t* dcb);
sm_rcs_t fsmdef_mcid_or_forward(fsm_event_t* event);
/// When the back-to-back join pending is this call's, it is cleared.
void fsmdef_clear_pending_join(const fsmdef_dcb_t* dcb);

// ---- hold, resume and reversion ----
sm_rcs_t fsm_hold_local(cc_feature_data_t* data, fsm_fcb_rec_t* fcb, boolean check);
sm_rcs_t fsm_hold_local_only(fsm_fcb_rec_t* fcb);
sm_rcs_t fsm_connected_media_pend_local_hold(fsm_fcb_rec_t* fcb, cc_feature_data_t* data);
sm_rcs_t fsmdef_resume(fsm_fcb_rec_t* fcb, cc_msg_t* msg);
void fsmdef_find_and_hold_connected_call(uint16_t call_id, boolean* held_out, int src_id);
/// HOLD data with reason CC_HOLD_REASON_NONE (what a HOLD without data stands for).
cc_feature_data_t fsmdef_default_hold_data();

// ---- release ----
sm_rcs_t fsmdef_release(fsm_fcb_rec_t* fcb, uint32_t cause, boolean send_release);
sm_rcs_t fsmdef_release_call(fsm_fcb_rec_t* fcb, cc_msg_t* msg);
void fsmdef_free_dcb(fsmdef_dcb_t* dcb);

// ---- small shared steps ----
/// The machine's debug lines (FSM debug flag).
#define FSMDEF_DEBUG(call_id, line, fname, text)                                                     \
  do {                                                                                               \
    if (FSMDebugSM) buginf("TOVAK-FSM: DEF %-4d/%d: %-35s: %s\n", (call_id), (line), (fname), (text)); \
  } while (0)
#define FSMDEF_ENTRY(fname)                                                \
  do {                                                                     \
    if (FSMDebugSM) buginf("TOVAK-%s: %s: Entered.\n", "FSM", (fname));    \
  } while (0)

/// Reports a call state with the record's parties, a local flag and a reason or cause.
void fsmdef_report(fsmdef_dcb_t* dcb, cc_fsm_call_state_t state, uint8_t local = 0, uint32_t cause = 0);
/// STATE_UNKNOWN for the call: the line manager refreshes what the UI shows.
void fsmdef_report_unknown(const fsmdef_dcb_t* dcb);
void fsmdef_action(const fsmdef_dcb_t* dcb, cc_call_action_t action);
void fsmdef_tone(const fsmdef_dcb_t* dcb, cc_call_action_t action, uint32_t tone);
void fsmdef_update_ui(const fsmdef_dcb_t* dcb, uint32_t kind, const char* status = nullptr);
/// A feature the state does not handle: logged, STATE_UNKNOWN reported, SM_RC_END.
sm_rcs_t fsmdef_ignore_feature(fsm_event_t* event);
/// A request from a source the state does not take: logged, STATE_UNKNOWN reported, SM_RC_END.
sm_rcs_t fsmdef_ignore_source(fsm_event_t* event);
/// Another feature is active: the busy-feature notice, then ignored.
sm_rcs_t fsmdef_busy_with_feature(fsm_event_t* event, uint32_t active);
/// The feature-unavailable notice, then ignored.
sm_rcs_t fsmdef_feature_unavailable(fsm_event_t* event);
/// Sends the FEATURE on to SIP without data.
void fsmdef_forward_to_sip(const fsmdef_dcb_t* dcb, uint32_t feature_id);
/// The END_CALL cause of a request (NORMAL without data).
uint32_t fsmdef_endcall_cause(const cc_msg_t* msg);
/// Every active media entry of the call, and those with the local-hold mark.
int fsmdef_count_active_media(fsmdef_dcb_t* dcb, boolean held_only, boolean unheld_only);
/// Clears the ring-out being shown (logged).
void fsmdef_clear_spoof_ringout(fsmdef_dcb_t* dcb, const char* fname);
/// The call's state, or -1 without an FCB.
int fsmdef_state_of(const fsmdef_dcb_t* dcb);
/// Cancels a timer that may not exist.
void fsmdef_cancel_timer(zprTimer_t timer, const char* name, const fsmdef_dcb_t* dcb);
/// The phrase code text 0x80 followed by an index.
const char* fsmdef_phrase_code(char* buffer, unsigned char index);
/// A FEATURE's data, or null when it came without.
cc_feature_data_t* fsmdef_feature_data(cc_msg_t* msg);
/// What a FEATURE handler works on, read from its event (the feature is logged with its source).
struct fsmdef_feature_event_t {
  cc_msg_t* msg;
  uint32_t feature;
  int src;
  fsm_fcb_rec_t* fcb;
  fsmdef_dcb_t* dcb;
  cc_feature_data_t* data;
};
fsmdef_feature_event_t fsmdef_read_feature(fsm_event_t* event);
/// Builds RESUME (or NEW_MEDIA) data with the local SDP: a cause on failure, else 0.
int fsmdef_build_offer_data(fsmdef_dcb_t* dcb, cc_feature_data_t* data, uint32_t call_info_purpose);
/// The DCB's configuration switch of a line (per-line integer keys).
int fsmdef_line_config(int base_id, uint16_t line);
int fsmdef_config(int id);

extern std::atomic<uint32_t> s_default_video_dir;
extern std::atomic<uint32_t> s_session_video_dir;
extern int32_t s_kpml_config;
/// Switches KPML back on after collecting a local call-forward-all target, when it was on.
void fsmdef_restore_kpml(const fsmdef_dcb_t* dcb, const char* fname);
