// The default call machine's records: the table of 51 DCBs, their start-up and
// initialisation, lookups and checks, caller identity and call information, timers, the
// handlers shared by many states, and the small steps every handler takes.

#include "sipstack/gsm/fsmdef.h"

#include <strings.h>
#include <sys/random.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/strlib.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/gsm/fsmdef_private.h"
#include "sipstack/gsm/fsmicom.h"
#include "sipstack/gsm/fsmutil.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/gsmsdp.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/config_ids.h"
#include "sipstack/src-common/sip_config.h"
#include "sipstack/src-common/ui_notify.h"

// Keeps the per-call records of the default call machine in one fixed table and gives the state
// handlers the steps they share. fsmdef_init fills the table and creates the long-lived timers,
// fsmdef_get_new_dcb claims a free record, and fsmdef_init_dcb resets it for the call. Handlers
// then find the record by call id, change it, and report through cc_call_state and cc_call_action.
// A call id of 0 marks a free record, and a null s_dcbs makes the lookups answer as if there were
// no calls. Other tasks read the atomic words in s_views, which are current only as of the last
// fsmdef_publish_call_view.
uint16_t g_numofselected_calls = 0;
uint8_t g_b2bjoin_pending = 0;
// Meaningful only while g_b2bjoin_pending is set. 0 means no call, and fsmdef_get_dcb_by_call_id
// turns that into a null record, so the join checks need no separate test.
uint16_t g_b2bjoin_callid = 0;
std::atomic<uint32_t> s_default_video_dir{CC_SDP_DIRECTION_SENDRECV};
// One-shot preference: fsmdef_init_dcb takes it and puts NO_PREFERENCE back, whereas
// s_default_video_dir stays until it is set again.
std::atomic<uint32_t> s_session_video_dir{CC_SDP_DIRECTION_NO_PREFERENCE};
int32_t s_kpml_config = 0;
const fsm_dispatch_table_t* pfsmdef_sm_table = nullptr;

// The table itself is in fsmdef_table.cpp.
extern const fsm_dispatch_table_t fsmdef_sm_table;

namespace {

const char kUndefined[] = "TOVAK-GSM: UNDEFINED";
// Indexed directly by the state number, so the order must follow the state enum. The assertion
// below catches a missing name but not two swapped ones.
constexpr const char* kStateNames[] = {
    "IDLE",       "COLLECTING_INFO", "CALL_SENT",  "OUTGOING_PROCEEDING", "KPML_COLLECTING_INFO", "OUTGOING_ALERTING",
    "INCOMING_ALERTING", "CONNECTING", "JOINING", "CONNECTED",         "CONNECTED MEDIA PEND", "RELEASING",
    "HOLD_PENDING", "HOLDING",       "RESUME_PENDING", "PRESERVED",    "PARKED"};
static_assert(sizeof(kStateNames) / sizeof(kStateNames[0]) == FSMDEF_S_MAX, "one name per state");

fsmdef_dcb_t s_dcb_storage[FSM_MAX_CALLS];
// Null until fsmdef_init and again after fsmdef_shutdown. The table functions test it to tell
// whether the machine is running.
fsmdef_dcb_t* s_dcbs = nullptr;
bool s_suppress_init_log = false;

// Published view of each record for other tasks: call id in bits 0-15, state in 16-20, bit
// 21 set while connected (or resuming) with negotiated audio.
std::atomic<uint32_t> s_views[FSM_MAX_CALLS];

// A failed or short read yields 0, which is still usable by the back-off timer:
// fsmdef_set_req_pending_timer then waits 0 ms for an inbound call and 2100 ms for an outbound
// one.
uint32_t csprng_word() {
  uint32_t value = 0;
  if (getrandom(&value, sizeof(value), 0) != static_cast<ssize_t>(sizeof(value))) value = 0;
  return value;
}
std::atomic<fsmdef_random_source_t> s_random{csprng_word};

// Leaves the field holding a library string, the shared empty one for null or empty text, so later
// code can free it in the same way. The old string is released before the new text is copied, so
// text must not point into the string the field holds.
void set_text(string_t* field, const char* text) {
  if (*field) strlib_free(*field);
  *field = text && *text ? strlib_malloc(text, -1, __FILE__, __LINE__) : strlib_empty();
}

// Null equals only null, so a null field and an empty string count as different. Only the first
// 256 characters are compared; texts that differ later count as the same.
bool same_text(string_t a, string_t b) {
  if (!a && !b) return true;
  if (!a || !b) return false;
  return strncmp(a, b, 256) == 0;
}

// The phrase a feature shows in place of the called number.
int feature_phrase(const fsmdef_dcb_t* dcb) {
  switch (dcb->active_feature) {
    case CC_FEATURE_CFWD_ALL: return 105;
    case CC_FEATURE_MEETME: return 116;
    case CC_FEATURE_CALL_PICKUP: return 117;
    case CC_FEATURE_LST_CALL_PICKUP: return 49;
    case CC_FEATURE_GRP_CALL_PICKUP: return 47;
    case CC_FEATURE_ABBRDIAL: {
      char uri[129] = "";
      config_get_string(CFGID_abbreviatedDialURI, uri, sizeof(uri));
      const char* called = dcb->caller_id.called_number ? dcb->caller_id.called_number : "";
      // Prefix match against the configured URI: with "abc" configured, a called number "abc12"
      // matches and "ab" does not. The uri[0] test matters because an empty prefix has length 0
      // and would match any number.
      return uri[0] && strncmp(called, uri, strlen(uri)) == 0 ? 417 : 0;
    }
    default: return 0;
  }
}

// A call being resumed counts as talking, one in HOLD_PENDING does not. Both
// fsmdef_get_connected_call and the cross-task view rely on this one definition.
bool talking_state(int state) {
  return state == FSMDEF_S_CONNECTED || state == FSMDEF_S_CONNECTED_MEDIA_PEND || state == FSMDEF_S_RESUME_PENDING;
}

}  // namespace

// ---- the table of records ----

fsmdef_dcb_t* fsmdef_dcb_table() { return s_dcbs; }

// Accepts any integer, including the -1 that fsmdef_state_of returns for a record without an FCB.
const char* fsmdef_state_name(int state) {
  if (state < 0 || state >= FSMDEF_S_MAX) return kUndefined;
  return kStateNames[state];
}

// Passing null restores the kernel source, so s_random never holds a null pointer and can be
// called without a test.
void fsmdef_set_random_source(fsmdef_random_source_t source) { s_random.store(source ? source : csprng_word); }

// The dispatch table pointer is published as the last step, so an early return on failure leaves
// the machine without one. A second start must follow fsmdef_shutdown, because the memset below
// drops the timer and string pointers that the records held.
void fsmdef_init() {
  static const char fname[] = "fsmdef_init";
  s_dcbs = s_dcb_storage;
  // The records must be zero before fsmdef_init_dcb sees them: it destroys timers and frees
  // strings whose pointers are not null.
  memset(s_dcb_storage, 0, sizeof(s_dcb_storage));
  if (!gsmsdp_create_free_media_list()) {
    err_msg("TOVAK-%s: %s: Unable to create free media list\n", "FSM", fname);
    return;
  }
  if (SipDebugRegState) notice_msg("TOVAK-%s: %s: Disabling mass registration print", "SIP_REG", fname);
  for (int i = 0; i < FSM_MAX_CALLS; ++i) {
    fsmdef_dcb_t* dcb = &s_dcbs[i];
    fsmdef_init_dcb(dcb, 0, FSMDEF_CALL_TYPE_NONE, nullptr, 0, nullptr);
    // Set after the first record has been initialised, so the debug line in fsmdef_init_dcb is
    // printed at most once here instead of once per table slot.
    s_suppress_init_log = true;
    // These three timers belong to the table slot and are reused from call to call;
    // fsmdef_init_dcb does not touch them. The request-pending timer, by contrast, is created when
    // first needed.
    dcb->ringback_delay_tmr = zprCreateTimer("Ringback Delay", GSM_RINGBACK_DELAY_TIMER, GSM_TIMER_EXPIRY, gsm_msgq);
    dcb->auto_answer_tmr = zprCreateTimer("Auto Answer", GSM_AUTOANSWER_TIMER, GSM_TIMER_EXPIRY, gsm_msgq);
    dcb->reversion_tmr = zprCreateTimer("Call Reversion", GSM_REVERSION_TIMER, GSM_TIMER_EXPIRY, gsm_msgq);
    dcb->reversion_interval = -1;
    const char* failed = !dcb->ringback_delay_tmr ? "Ringback Delay"
                         : !dcb->auto_answer_tmr  ? "Auto Answer"
                         : !dcb->reversion_tmr    ? "Hold Revertion"
                                                  : nullptr;
    if (failed) {
      err_msg("TOVAK-FSM: DEF %-4d/%d: %-35s: %s:\n    zprCreateTimer failed.\n", 0, 0, fname, failed);
      // Undoes only the record that failed. Timers of earlier records stay in the table, where
      // fsmdef_shutdown can still find them because s_dcbs remains set.
      for (zprTimer_t* timer : {&dcb->ringback_delay_tmr, &dcb->auto_answer_tmr, &dcb->reversion_tmr}) {
        if (*timer) zprDestroyTimer(*timer);
        *timer = nullptr;
      }
      s_suppress_init_log = false;
      return;
    }
  }
  s_suppress_init_log = false;
  for (auto& view : s_views) view.store(0);
  pfsmdef_sm_table = &fsmdef_sm_table;
}

// Does nothing when the table is not running, so a repeated call is harmless. The shared free
// media list is destroyed only after each record's own list has been cleaned, and s_dcbs is
// cleared after the loop that needs it.
void fsmdef_shutdown() {
  if (!s_dcbs) return;
  for (int i = 0; i < FSM_MAX_CALLS; ++i) {
    fsmdef_dcb_t* dcb = &s_dcbs[i];
    for (zprTimer_t* timer : {&dcb->req_pending_tmr, &dcb->err_onhook_tmr, &dcb->ringback_delay_tmr,
                              &dcb->auto_answer_tmr, &dcb->reversion_tmr}) {
      if (*timer) zprDestroyTimer(*timer);
      *timer = nullptr;
    }
    gsmsdp_clean_media_list(dcb);
    gsmsdp_free(dcb);
    cc_free_caller_id(&dcb->caller_id);
  }
  gsmsdp_destroy_free_media_list();
  for (auto& view : s_views) view.store(0);
  s_dcbs = nullptr;
  pfsmdef_sm_table = nullptr;
}

// Resets a slot for a new call, or to the empty state with FSMDEF_CALL_TYPE_NONE. The call type
// decides which identity strings are blanked and whether the call is inbound. The string fields
// must hold null or a library string on entry, since set_text frees the old value.
void fsmdef_init_dcb(fsmdef_dcb_t* dcb, uint16_t call_id, uint32_t call_type, const char* called_number,
                     uint16_t line, fsm_fcb_rec_t* fcb) {
  static const char fname[] = "fsmdef_init_dcb";
  if (!dcb) return;
  dcb->call_id = call_id;
  dcb->line = line;
  dcb->spoof_ringout_requested = 0;
  dcb->spoof_ringout_applied = 0;
  dcb->ui_update_suppressed = 1;
  dcb->update_without_sdp = 0;
  dcb->log_disposition = FSMDEF_LOGDISP_NONE;
  fsmutil_init_groupid(dcb, call_id, call_type != FSMDEF_CALL_TYPE_NONE);
  cc_caller_id_t& id = dcb->caller_id;
  memset(&id.mlpp, 0, sizeof(id.mlpp));
  id.mlpp.precedence[0] = static_cast<char>(0xFE);
  char display[129] = "";
  set_text(&id.referred_by, nullptr);
  switch (call_type) {
    case FSMDEF_CALL_TYPE_NONE:
      for (string_t* field : {&id.calling_name, &id.calling_number, &id.calling_uri, &id.alt_calling_number,
                              &id.called_name, &id.called_number, &id.called_uri, &id.orig_called_name,
                              &id.orig_called_number, &id.orig_called_uri, &id.last_redirect_name,
                              &id.last_redirect_number, &id.last_redirect_uri, &id.call_info_name,
                              &id.call_info_number, &id.spare_string_1, &id.spare_string_2,
                              &id.orig_called_rpid_name, &id.orig_called_rpid_number, &id.orig_called_rpid_privacy}) {
        set_text(field, nullptr);
      }
      dcb->inbound = 0;
      break;
    case FSMDEF_CALL_TYPE_OUTGOING: {
      int blocking = 0;
      config_get_value(CFGID_callerIdBlocking, &blocking, sizeof(blocking));
      if (line != 0) sip_config_get_display_name(line, display, sizeof(display));
      set_text(&id.calling_name, line == 0 || (blocking & 1) ? "Anonymous" : display);
      set_text(&id.calling_number, display);
      for (string_t* field : {&id.calling_uri, &id.called_name, &id.called_number, &id.called_uri,
                              &id.orig_called_rpid_name, &id.orig_called_rpid_number, &id.orig_called_rpid_privacy,
                              &id.call_info_name, &id.call_info_number, &id.spare_string_1, &id.spare_string_2}) {
        set_text(field, nullptr);
      }
      dcb->inbound = 0;
      break;
    }
    case FSMDEF_CALL_TYPE_INCOMING:
    case FSMDEF_CALL_TYPE_FORWARD:
      for (string_t* field : {&id.calling_name, &id.calling_number, &id.calling_uri, &id.orig_called_name,
                              &id.orig_called_number, &id.orig_called_uri, &id.last_redirect_name,
                              &id.last_redirect_number, &id.last_redirect_uri, &id.call_info_name,
                              &id.call_info_number, &id.spare_string_1, &id.spare_string_2, &id.called_uri}) {
        set_text(field, nullptr);
      }
      if (line != 0) sip_config_get_display_name(line, display, sizeof(display));
      set_text(&id.called_name, display);
      set_text(&id.called_number, called_number);
      dcb->inbound = 1;
      break;
    default:
      break;
  }
  id.display_calling_number = 1;
  id.display_called_number = 1;
  id.called_number_type = 0;
  id.call_instance_id = 0;
  id.call_type = 0;

  dcb->join_call_id = 0;
  dcb->digit_count = 0;
  dcb->call_type = call_type;
  dcb->session = FSMDEF_SESSION_PRIMARY;
  dcb->send_release = 0;
  dcb->msgs_sent = 0;
  dcb->msgs_rcvd = 0;
  dcb->onhook_received = 0;
  dcb->inband = 0;
  dcb->inband_received = 0;
  dcb->remote_sdp_present = 0;
  dcb->delayed_offer = 0;
  dcb->src_sdp_version = 0;
  dcb->sdp = nullptr;
  dcb->dial_mode = 0;
  dcb->alerting_tone = VCM_NO_TONE;
  dcb->tone_direction = 1;
  dcb->alert_info = 0;
  dcb->wait_for_onhook = 0;
  dcb->tone_timer_flag = 0;
  dcb->active_tone = VCM_NO_TONE;
  dcb->alerting_cause = CC_CAUSE_NORMAL;
  dcb->monrec_tone_action = 0;
  dcb->monitor_tone_direction = 1;
  dcb->recorder_tone_direction = 1;
  dcb->play_tone_action = 0;
  dcb->fcb = fcb;
  dcb->active_feature = CC_FEATURE_NONE;
  dcb->hold_resume_reason = CC_HOLD_REASON_NONE;
  // These two timers live only as long as the call. Nulling the pointer after the destroy lets
  // fsmdef_set_req_pending_timer create a fresh one and keeps shutdown from destroying the old one
  // twice.
  for (zprTimer_t* timer : {&dcb->err_onhook_tmr, &dcb->req_pending_tmr}) {
    if (*timer) zprDestroyTimer(*timer);
    *timer = nullptr;
  }
  dcb->orientation = 0;
  dcb->ui_update_required = 1;
  dcb->update_placed_call = 1;
  dcb->called_is_conference = 0;
  dcb->conf_invoked = 0;
  dcb->security = 1;
  dcb->policy = 1;
  dcb->reversion_interval = -1;
  dcb->media_start_failed = 0;
  // Must run before the flag is cleared, otherwise the global count would keep including a call
  // that is gone. The test against 0 stops the unsigned counter from wrapping to 65535.
  if (dcb->selected && g_numofselected_calls > 0) --g_numofselected_calls;
  dcb->selected = 0;
  dcb->select_pending = 0;
  dcb->join_requested = 0;
  dcb->parked = 0;
  dcb->feature_flags = 0;
  dcb->video_avail = 0;
  dcb->callref = 0;
  dcb->remote_media_refid = -1;
  dcb->callinfo_flag = 0;
  memset(&dcb->rph, 0, sizeof(dcb->rph));
  dcb->relay_codec = -1;
  dcb->video_flags = 0;
  dcb->presentation_mode = 0;
  dcb->call_kind = 0;
  dcb->media_restriction = {0, 0};
  if (!s_suppress_init_log && g_DEFDebug) {
    buginf("TOVAK-%s: %d/%d, %s: call_not_counted_in_mnc_bt = FALSE\n", "FSM", line, call_id, fname);
  }
  // The exchange reads and clears the preference in one atomic step, so a value set by another
  // task is used for at most one call. It is consumed whatever the call type, but only an outgoing
  // call applies it; the rest use the default direction.
  uint32_t direction = s_session_video_dir.exchange(CC_SDP_DIRECTION_NO_PREFERENCE);
  if (direction == CC_SDP_DIRECTION_NO_PREFERENCE || call_type != FSMDEF_CALL_TYPE_OUTGOING) {
    direction = s_default_video_dir.load();
  }
  dcb->video_pref = direction;
  // Overrides the direction chosen above, so an incoming call on an intercom line starts without
  // video whatever the default says.
  if (call_type == FSMDEF_CALL_TYPE_INCOMING && fsmicom_is_icom_call(line)) dcb->video_pref = CC_SDP_DIRECTION_INACTIVE;
  gsmsdp_init_media_list(dcb);
  // Has to come last: the view is built from the call id, the FCB state and the media list, all of
  // which are set above.
  fsmdef_publish_call_view(dcb);
}

// Claims the slot at once by writing the id, so a second request cannot receive the same record.
// The id must not be 0, or the slot would still look free. Nothing else is reset here, so the
// record keeps old contents until fsmdef_init_dcb runs. Null means that all slots are taken or the
// table is not running.
fsmdef_dcb_t* fsmdef_get_new_dcb(uint16_t call_id) {
  if (!s_dcbs) return nullptr;
  for (int i = 0; i < FSM_MAX_CALLS; ++i) {
    if (s_dcbs[i].call_id == 0) {
      s_dcbs[i].call_id = call_id;
      return &s_dcbs[i];
    }
  }
  FSMDEF_DEBUG(call_id, 0, "fsmdef_get_new_dcb", "no dcbs available");
  err_msg("GSM : %s : no dcbs available\n", "fsmdef_get_new_dcb");
  return nullptr;
}

fsmdef_dcb_t* fsmdef_get_dcb_by_call_id(uint16_t call_id) {
  // Free slots carry id 0, so without this test a lookup of 0 would return the first free record
  // as if it were a call.
  if (!s_dcbs || call_id == 0) return nullptr;
  for (int i = 0; i < FSM_MAX_CALLS; ++i) {
    if (s_dcbs[i].call_id == call_id) return &s_dcbs[i];
  }
  return nullptr;
}

fsmdef_dcb_t* fsmdef_get_dcb_by_call_instance_id(uint16_t line, uint16_t call_instance_id) {
  if (!s_dcbs) return nullptr;
  for (int i = 0; i < FSM_MAX_CALLS; ++i) {
    // The call id test skips free slots, whose line and instance are both 0 after initialisation
    // and would otherwise match a search for 0 and 0.
    if (s_dcbs[i].call_id && s_dcbs[i].line == line && s_dcbs[i].caller_id.call_instance_id == call_instance_id) {
      return &s_dcbs[i];
    }
  }
  return nullptr;
}

fsmdef_dcb_t* fsmdef_get_other_dcb_by_line(uint16_t call_id, uint16_t line) {
  if (!s_dcbs) return nullptr;
  fsmdef_dcb_t* found = nullptr;
  for (int i = 0; i < FSM_MAX_CALLS; ++i) {
    // There is no early exit, so the last match in table order wins: with other calls of the line
    // in slots 3 and 7, slot 7 is returned.
    if (s_dcbs[i].call_id && s_dcbs[i].line == line && s_dcbs[i].call_id != call_id) found = &s_dcbs[i];
  }
  return found;
}

fsmdef_dcb_t* fsmdef_get_connected_call() {
  if (!s_dcbs) return nullptr;
  for (int i = 0; i < FSM_MAX_CALLS; ++i) {
    fsmdef_dcb_t* dcb = &s_dcbs[i];
    if (!dcb->call_id || !talking_state(fsmdef_state_of(dcb))) continue;
    const fsmicom_icb_t* icb = fsmicom_get_icb_by_call_id(dcb->call_id);
    // A call known to the intercom machine counts as connected only in outgoing or talkback mode.
    // In other modes the search goes on to the next record.
    if (!icb || icb->mode == FSMICOM_MODE_OUTGOING || icb->mode == FSMICOM_MODE_TALKBACK) return dcb;
  }
  return nullptr;
}

// Counts the records in use other than call_id, whatever their state, so held and ringing calls
// are included. Passing 0 excludes none, as free slots are not counted anyway.
int fsmdef_get_active_call_cnt(uint16_t call_id) {
  if (!s_dcbs) return 0;
  int count = 0;
  for (int i = 0; i < FSM_MAX_CALLS; ++i) count += s_dcbs[i].call_id && s_dcbs[i].call_id != call_id;
  return count;
}

// The caller's array needs room for FSM_MAX_CALLS - 1 pointers, 50 with the table of 51. The loop
// stops at that number, which is enough when call_id names an existing call that is left out.
int fsmdef_get_dcbs_in_held_state(fsmdef_dcb_t** dcbs, uint16_t call_id) {
  if (!s_dcbs || !dcbs) return 0;
  int count = 0;
  for (int i = 0; i < FSM_MAX_CALLS && count < FSM_MAX_CALLS - 1; ++i) {
    fsmdef_dcb_t* dcb = &s_dcbs[i];
    int state = fsmdef_state_of(dcb);
    if (dcb->call_id && dcb->call_id != call_id && (state == FSMDEF_S_HOLD_PENDING || state == FSMDEF_S_HOLDING)) {
      dcbs[count++] = dcb;
    }
  }
  return count;
}

int fsmdef_are_there_selected_calls_onotherline(uint16_t line) {
  if (!s_dcbs) return 0;
  for (int i = 0; i < FSM_MAX_CALLS; ++i) {
    if (s_dcbs[i].call_id && s_dcbs[i].selected && s_dcbs[i].line != line) return 1;
  }
  return 0;
}

// Refers to the first call selected for a join, as remembered by fsmdef_ev_default_feature_ack.
// With no join pending the id is 0, the lookup gives null and the answer is 0.
int fsmdef_are_join_calls_on_same_line(uint16_t line) {
  const fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(g_b2bjoin_callid);
  return dcb && dcb->line == line ? 1 : 0;
}

// Answers 1 while a call on the line is still between collecting digits and proceeding. Once the
// far end is alerting, the call no longer qualifies.
int fsmdef_check_if_ok_for_dial_call(uint16_t line) {
  if (!s_dcbs) return 0;
  for (int i = 0; i < FSM_MAX_CALLS; ++i) {
    const fsmdef_dcb_t* dcb = &s_dcbs[i];
    if (!dcb->call_id || dcb->line != line) continue;
    switch (fsmdef_state_of(dcb)) {
      case FSMDEF_S_COLLECT_INFO:
      case FSMDEF_S_CALL_SENT:
      case FSMDEF_S_OUTGOING_PROCEEDING:
      case FSMDEF_S_KPML_COLLECT_INFO:
        return 1;
      default:
        break;
    }
  }
  return 0;
}

int fsmdef_check_if_chaperone_call_exist() {
  if (!s_dcbs) return 0;
  for (int i = 0; i < FSM_MAX_CALLS; ++i) {
    if (s_dcbs[i].call_id && s_dcbs[i].policy == 2) return 1;
  }
  return 0;
}

int fsmdef_check_retain_fwd_info_state() { return fsmdef_config(CFGID_retainForwardInformation) != 0 ? 1 : 0; }

namespace {
// The remote-call-control checks: 0 for no call or one on another line, 1 without an FCB.
int check_state(uint16_t line, uint16_t call_id, std::initializer_list<int> states) {
  const fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  if (!dcb || dcb->line != line) return 0;
  if (!dcb->fcb) return 1;
  for (int state : states) {
    if (dcb->fcb->state == state) return 1;
  }
  return 0;
}
}  // namespace

int fsmdef_check_if_ok_to_ans_call(uint16_t line, uint16_t call_id) {
  return check_state(line, call_id, {FSMDEF_S_INCOMING_ALERTING});
}
// Wider than fsmdef_check_if_ok_to_run_feature: a call still in RESUME_PENDING may be put on hold
// again but may not start a feature.
int fsmdef_check_if_ok_to_hold_call(uint16_t line, uint16_t call_id) {
  return check_state(line, call_id, {FSMDEF_S_CONNECTED, FSMDEF_S_CONNECTED_MEDIA_PEND, FSMDEF_S_RESUME_PENDING});
}
// Only a completed hold qualifies. A call in HOLD_PENDING gets 0 until it reaches HOLDING.
int fsmdef_check_if_ok_to_resume_call(uint16_t line, uint16_t call_id) {
  return check_state(line, call_id, {FSMDEF_S_HOLDING});
}
int fsmdef_check_if_ok_to_monitor_update_call(uint16_t line, uint16_t call_id) {
  return check_state(line, call_id, {FSMDEF_S_CONNECTED});
}
int fsmdef_check_if_ok_to_run_feature(uint16_t line, uint16_t call_id) {
  return check_state(line, call_id, {FSMDEF_S_CONNECTED, FSMDEF_S_CONNECTED_MEDIA_PEND});
}

void set_default_video_pref(uint32_t direction) { s_default_video_dir.store(direction); }
// Affects the next record that fsmdef_init_dcb sets up, not calls that already exist.
void set_next_sess_video_pref(uint32_t direction) { s_session_video_dir.store(direction); }

// ---- views for other tasks ----

void fsmdef_publish_call_view(const fsmdef_dcb_t* dcb) {
  // The slot index comes from pointer subtraction below, so a record outside the table has to be
  // turned away first.
  if (!s_dcbs || !dcb || dcb < s_dcbs || dcb >= s_dcbs + FSM_MAX_CALLS) return;
  uint32_t view = 0;
  if (dcb->call_id) {
    int state = fsmdef_state_of(dcb);
    // A call without an FCB has state -1, which would spill ones over the other fields when
    // shifted, so it is published as 0. Call 5 in state 9 (CONNECTED) with negotiated audio gives
    // 0x5 | 0x90000 | 0x200000 = 0x290005. The highest state, 16, still fits in the five bits.
    view = dcb->call_id | (static_cast<uint32_t>(state < 0 ? 0 : state) << 16);
    fsmdef_media_t* audio = gsmsdp_find_audio_media(const_cast<fsmdef_dcb_t*>(dcb));
    // Depends on the audio payload alone, not on the state. fsmdef_call_view_talking therefore
    // tests the state as well.
    if (audio && audio->payload != RTP_NONE) view |= 1u << 21;
  }
  s_views[dcb - s_dcbs].store(view, std::memory_order_release);
}

// Callable from other tasks because it reads only the published words. Each slot is loaded
// separately, so the answer is not one snapshot of the whole table.
boolean fsmdef_call_views_idle() {
  for (const auto& slot : s_views) {
    const uint32_t view = slot.load(std::memory_order_acquire);
    if ((view & 0xFFFF) != 0 && ((view >> 16) & 0x1F) != FSMDEF_S_IDLE) return FALSE;
  }
  return TRUE;
}

// Id 0 is refused first, since the empty views also carry 0 in their low bits. For the view
// 0x290005, call 5 gives state 9 and bit 21 set, so the answer is TRUE; the same call in HOLDING
// gives FALSE.
boolean fsmdef_call_view_talking(uint16_t call_id) {
  if (call_id == 0) return FALSE;
  for (const auto& slot : s_views) {
    uint32_t view = slot.load(std::memory_order_acquire);
    if ((view & 0xFFFF) != call_id) continue;
    int state = static_cast<int>((view >> 16) & 0x1F);
    return talking_state(state) && (view & (1u << 21)) ? TRUE : FALSE;
  }
  return FALSE;
}

// ---- caller identity and call information ----

void fsmdef_mv_caller_id(fsmdef_dcb_t* dcb, cc_caller_id_t* caller_id) {
  if (!dcb || !caller_id) return;
  cc_caller_id_t& mine = dcb->caller_id;
  // Decides whether the new identity is copied and the display refreshed. A field that should
  // cause an update on its own has to be listed here, because a match on the whole list skips
  // cc_mv_caller_id.
  const bool same =
      same_text(mine.calling_name, caller_id->calling_name) && same_text(mine.calling_number, caller_id->calling_number) &&
      same_text(mine.called_name, caller_id->called_name) && same_text(mine.called_number, caller_id->called_number) &&
      same_text(mine.orig_called_rpid_name, caller_id->orig_called_rpid_name) &&
      same_text(mine.orig_called_rpid_number, caller_id->orig_called_rpid_number) &&
      same_text(mine.orig_called_rpid_privacy, caller_id->orig_called_rpid_privacy) &&
      same_text(mine.orig_called_name, caller_id->orig_called_name) &&
      same_text(mine.orig_called_number, caller_id->orig_called_number) &&
      same_text(mine.orig_called_uri, caller_id->orig_called_uri) &&
      same_text(mine.last_redirect_name, caller_id->last_redirect_name) &&
      same_text(mine.last_redirect_number, caller_id->last_redirect_number) &&
      same_text(mine.last_redirect_uri, caller_id->last_redirect_uri) &&
      same_text(mine.call_info_name, caller_id->call_info_name) &&
      same_text(mine.call_info_number, caller_id->call_info_number) &&
      same_text(mine.spare_string_1, caller_id->spare_string_1) &&
      mine.display_calling_number == caller_id->display_calling_number &&
      mine.display_called_number == caller_id->display_called_number && mine.call_type == caller_id->call_type &&
      mine.call_instance_id == caller_id->call_instance_id;
  if (same) {
    // Precedence is not part of the comparison above, so a change in it alone is caught here. It
    // is copied without replacing the strings, and only when MLPP is enabled.
    if (ccsip_mlpp_enabled() &&
        strncasecmp(mine.mlpp.precedence, caller_id->mlpp.precedence, sizeof(mine.mlpp.precedence)) != 0) {
      memcpy(mine.mlpp.precedence, caller_id->mlpp.precedence, sizeof(mine.mlpp.precedence));
      dcb->ui_update_required = 1;
    }
    return;
  }
  cc_mv_caller_id(&mine, caller_id);
  dcb->ui_update_required = 1;
}

// Instance 0 means none was given and is ignored. Going from 3 to 7 frees 3 on this line, stores 7
// and then marks 7 as used; leaving out the free would keep 3 reserved.
void fsmdef_set_call_instance(fsmdef_dcb_t* dcb, uint16_t instance) {
  if (!dcb || instance == 0 || instance == dcb->caller_id.call_instance_id) return;
  if (dcb->caller_id.call_instance_id != 0) fsmutil_free_ci_id(dcb->caller_id.call_instance_id, dcb->line);
  dcb->caller_id.call_instance_id = instance;
  fsmutil_set_ci_id(instance, dcb->line);
  dcb->ui_update_required = 1;
}

// Applies only the parts of the message whose flag bits are set. Each part that changes something
// raises ui_update_required, and one display update is sent near the end, after all parts have
// been stored, so the UI does not see a half-applied message.
void fsmdef_update_callinfo(fsmdef_dcb_t* dcb, cc_msg_t* msg) {
  static const char fname[] = "fsmdef_update_callinfo";
  if (!dcb || !msg || !msg->feature.data_valid) return;
  cc_feature_data_callinfo_t& info = msg->feature.data.callinfo;
  const uint16_t flags = info.feature_flag;
  // The record keeps just the low 8 bits: flags of 0x0103 are stored as 0x03. The tests below use
  // the full 16-bit value.
  dcb->callinfo_flag = static_cast<uint8_t>(flags);
  if (flags & CC_CALLINFO_FLAG_CALLER_ID) fsmdef_mv_caller_id(dcb, &info.caller_id);
  if ((flags & CC_CALLINFO_FLAG_UI_STATE) && info.ui_state == 1) {
    FSMDEF_DEBUG(dcb->call_id, dcb->line, fname, "setting spoof_ringout_requested");
    dcb->spoof_ringout_requested = 1;
    // The spoofed ringback is stopped only if it is really playing: the tone must still be
    // ringback and must have been marked as applied by the spoofing, so a genuine ringback is left
    // alone.
    if (ccsip_mlpp_enabled() && !fsmutil_is_routine_call(dcb) && dcb->active_tone == VCM_RINGBACK_TONE &&
        dcb->spoof_ringout_applied) {
      fsmdef_tone(dcb, CC_ACTION_STOP_TONE, VCM_RINGBACK_TONE);
      dcb->spoof_ringout_applied = 0;
    }
  } else {
    // Reached both when the UI state is absent and when it is not 1, so a request lasts only until
    // the next call information message that does not repeat it.
    FSMDEF_DEBUG(dcb->call_id, dcb->line, fname, "clearing spoof_ringout_requested.");
    dcb->spoof_ringout_requested = 0;
  }
  dcb->update_without_sdp = info.update_received;
  if (FSMDebugSM) buginf("TOVAK-FSM: DEF %-4d/%d: %-35s: receive the update without SDP and the value is %d\n", dcb->call_id, dcb->line, fname, info.update_received);
  if (flags & CC_CALLINFO_FLAG_CALL_INSTANCE) fsmdef_set_call_instance(dcb, info.call_instance);
  if (flags & CC_CALLINFO_FLAG_SECURITY) {
    int level = sip_regmgr_get_sec_level();
    // The level in the message counts only at registration security level 1 or 2; otherwise 3 is
    // used. At level 0, a message saying 4 is stored as 3, and the UI call below then gets 1,
    // since it is told only 4 or 1.
    uint32_t security = level == 1 || level == 2 ? info.security : 3;
    if (security != dcb->security) {
      dcb->security = security;
      ui_update_call_security(dcb->line, lsm_get_ui_id(dcb->call_id), security == 4 ? 4 : 1);
      dcb->ui_update_required = 1;
    }
  }
  if ((flags & CC_CALLINFO_FLAG_POLICY) && info.policy != dcb->policy) {
    dcb->policy = info.policy;
    dcb->ui_update_required = 1;
  }
  if ((flags & CC_CALLINFO_FLAG_ORIENTATION) && info.orientation != dcb->orientation) {
    dcb->orientation = info.orientation;
    dcb->ui_update_required = 1;
  }
  if (flags & CC_CALLINFO_FLAG_NO_UI_UPDATE) {
    // The changes are already stored and ui_update_required stays set, so a later message without
    // this flag still brings them to the display.
    dcb->ui_update_suppressed = 1;
  } else {
    dcb->ui_update_suppressed = 0;
    // A spoofed ringout needs the update even when no stored field changed.
    if (dcb->ui_update_required || dcb->spoof_ringout_requested) {
      FSMDEF_DEBUG(dcb->call_id, dcb->line, fname, "UI update");
      cc_action_data_t data = {};
      data.update_ui.kind = CC_UPDATE_CALLER_INFO;
      data.update_ui.info = &info;
      cc_call_action(dcb->call_id, dcb->line, CC_ACTION_UPDATE_UI, &data);
    } else {
      FSMDEF_DEBUG(dcb->call_id, dcb->line, fname, "No UI update");
    }
  }
  // Independent of the flag bits. An empty id leaves the one already known to the UI and LSM in
  // place.
  if (info.global_call_id[0]) {
    ui_update_gcid(dcb->line, lsm_get_ui_id(dcb->call_id), info.global_call_id);
    lsm_update_gcid(dcb->call_id, info.global_call_id);
  }
}

// Reports a state with the called number replaced by a feature's phrase where there is one.
// Without a phrase, or if its text cannot be fetched or is empty, the real number is sent.
void fsmdef_set_call_info_cc_call_state(fsmdef_dcb_t* dcb, cc_fsm_call_state_t state, uint32_t cause) {
  if (!dcb) return;
  cc_state_data_t data = {};
  // A struct copy, so swapping called_number below changes only this report and not the record.
  // The other strings are still shared with the record and must not be freed here.
  data.caller_id = dcb->caller_id;
  data.cause = state == CC_STATE_CALL_FAILED ? cause : 0;
  string_t phrase_text = nullptr;
  int phrase = feature_phrase(dcb);
  if (phrase) {
    char text[128];
    if (platGetPhraseText(phrase, text, 127) == 0 && text[0]) {
      phrase_text = strlib_malloc(text, -1, __FILE__, __LINE__);
      data.caller_id.called_number = phrase_text;
    }
  }
  cc_call_state(dcb->call_id, dcb->line, state, &data);
  // Freed only after the report, because data points to this string during the call. The record's
  // own number was never replaced, so there is nothing to restore.
  if (phrase_text) strlib_free(phrase_text);
}

void fsmdef_call_cc_state_dialing(fsmdef_dcb_t* dcb, boolean flag) {
  if (!dcb) return;
  cc_state_data_t data = {};
  const char* called = dcb->caller_id.called_number;
  // Dial tone is wanted only while no called number is known; a call placed with a number already
  // present starts dialing silently.
  data.dial_tone = !called || !*called;
  data.dial_flag = flag ? 1 : 0;
  cc_call_state(dcb->call_id, dcb->line, CC_STATE_DIALING, &data);
}

// ---- timers ----

void fsmdef_set_feature_timer(zprTimer_t timer, fsmdef_dcb_t* dcb, uint32_t ms) {
  if (!timer || !dcb) return;
  // Cancelling first makes this a restart, so a timer that is already running begins again with
  // the new time. If the cancel fails, the timer is not started.
  if (zprCancelTimer(timer) != 0) {
    err_msg("TOVAK-FSM: DEF %-4d/%d: %-35s: %s:\n    zprCancelTimer failed, errno= %d.\n", dcb->call_id, dcb->line, "", "Feature", 0);
    return;
  }
  // The timer carries the call id rather than a record pointer. If the call has ended by the time
  // it expires, the lookup in the timeout handler finds nothing instead of using a recycled
  // record.
  if (zprStartTimer(timer, ms, reinterpret_cast<void*>(static_cast<uintptr_t>(dcb->call_id))) != 0) {
    err_msg("TOVAK-FSM: DEF %-4d/%d: %-35s: %s:\n    zprStartTimer failed, errno= %d.\n", dcb->call_id, dcb->line, "", "Feature", 0);
  }
}

void fsmdef_set_req_pending_timer(fsmdef_dcb_t* dcb) {
  static const char fname[] = "fsmdef_set_req_pending_timer";
  if (!dcb) {
    FSMDEF_DEBUG(0, 0, fname, "invalid dcb");
    return;
  }
  if (!dcb->req_pending_tmr) {
    dcb->req_pending_tmr = zprCreateTimer("Request Pending", GSM_REQ_PENDING_TIMER, GSM_TIMER_EXPIRY, gsm_msgq);
    if (!dcb->req_pending_tmr) {
      err_msg("TOVAK-FSM: DEF %-4d/%d: %-35s: %s:\n    zprCreateTimer failed.\n", dcb->call_id, dcb->line, fname, "Request Pending");
      return;
    }
  }
  // Glare back-off (RFC 3261 14.1): the side that did not create the call waits 0-1.999 s, the
  // side that did 2.1-3.999 s.
  uint32_t random = s_random.load()();
  // The two ranges do not overlap, so the sides cannot choose the same delay. With a random value
  // of 4500, an inbound call waits 4500 % 2000 = 500 ms and an outbound one 4500 % 1900 + 2100 =
  // 2800 ms.
  uint32_t ms = dcb->inbound ? random % 2000 : random % 1900 + 2100;
  if (FSMDebugSM) buginf("TOVAK-FSM: DEF %-4d/%d: %-35s: Starting req pending timer for %d ms.\n", dcb->call_id, dcb->line, fname, ms);
  fsmdef_set_feature_timer(dcb->req_pending_tmr, dcb, ms);
}

// Turns a timer expiry into a feature message for the state machine and hands the buffer to the
// caller. Null means there is nothing to deliver: no id, the call is gone, no buffer, or the
// ringback delay no longer matters.
cc_msg_t* fsmdef_feature_timer_timeout(uint32_t feature_id, uint16_t call_id) {
  static const char fname[] = "fsmdef_feature_timer_timeout";
  if (call_id == 0) {
    err_msg("TOVAK-FSM: DEF %-4d/%d: %-35s: %s\n", 0, 0, fname, "invalid data");
    return nullptr;
  }
  fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  if (!dcb) {
    FSMDEF_DEBUG(call_id, 0, fname, "invalid dcb");
    return nullptr;
  }
  // Once inband media has arrived, the far end supplies the sound, so an expired ringback delay is
  // dropped.
  if (feature_id == CC_FEATURE_RINGBACKDELAYTMREXP && dcb->inband_received) {
    FSMDEF_DEBUG(call_id, dcb->line, fname, "inband received!");
    return nullptr;
  }
  cc_msg_t* msg = static_cast<cc_msg_t*>(cc_get_msg_buf(sizeof(cc_feature_t)));
  if (!msg) {
    err_msg("TOVAK-FSM: DEF %-4d/%d: %-35s: %s\n", call_id, dcb->line, fname, "failed to allocate feature timer message");
    return nullptr;
  }
  msg->h = {CC_MSG_FEATURE, CC_SRC_GSM, call_id, dcb->line};
  msg->feature.feature_id = feature_id;
  return msg;
}

void fsmdef_error_onhook_timeout(uint16_t call_id) {
  static const char fname[] = "fsmdef_error_onhook_timeout";
  if (call_id == 0) {
    err_msg("TOVAK-FSM: DEF %-4d/%d: %-35s: %s\n", 0, 0, fname, "invalid data");
    return;
  }
  fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  if (!dcb) {
    FSMDEF_DEBUG(call_id, 0, fname, "invalid dcb");
    return;
  }
  FSMDEF_DEBUG(call_id, dcb->line, fname, "timeout");
  // The timeout is not handled here but sent as an on-hook event to the GSM itself, so the call
  // ends through its state handlers like any other hang-up.
  cc_int_onhook(CC_SRC_GSM, CC_SRC_GSM, 0, 0, call_id, dcb->line, FALSE, 0);
}

// ---- handlers shared by many states ----

sm_rcs_t fsmdef_ev_default(fsm_event_t* event) {
  if (FSMDebugSM) buginf("TOVAK-FSM: default - ignoring.\n");
  if (event->fcb && event->fcb->dcb) fsmdef_report_unknown(event->fcb->dcb);
  return SM_RC_END;
}

// Completes the feature that was waiting for an answer. A SELECT acknowledgement carries no on or
// off value that is read here, so it toggles the record's flag and moves the global count with it.
sm_rcs_t fsmdef_ev_default_feature_ack(fsm_event_t* event) {
  static const char fname[] = "fsmdef_ev_default_feature_ack";
  fsmdef_dcb_t* dcb = event->fcb ? event->fcb->dcb : nullptr;
  if (!dcb) return SM_RC_END;
  const uint32_t feature = event->msg->feature_ack.feature_id;
  if (feature == CC_FEATURE_SELECT) {
    dcb->select_pending = 0;
    if (dcb->selected) {
      dcb->selected = 0;
      if (g_numofselected_calls > 0) --g_numofselected_calls;
    } else {
      dcb->selected = 1;
      ++g_numofselected_calls;
      // Remembers only the first call selected for a join; the pending flag keeps a second
      // selection from replacing it. This relies on active_feature, so it must run before the
      // reset at the end.
      if (!g_b2bjoin_pending && dcb->active_feature == CC_FEATURE_B2BJOIN) {
        g_b2bjoin_pending = 1;
        g_b2bjoin_callid = dcb->call_id;
      }
    }
    if (FSMDebugSM) buginf("TOVAK-FSM: DEF %-4d/%d: %-35s: selected calls %d\n", dcb->call_id, dcb->line, fname, g_numofselected_calls);
    ui_call_selected(dcb->line, lsm_get_ui_id(dcb->call_id), dcb->selected);
  } else if (feature != dcb->active_feature && FSMDebugSM) {
    buginf("TOVAK-FSM: DEF %-4d/%d: %-35s: feature_ack rcvd for %s but %s is active\n", dcb->call_id, dcb->line, fname,
           cc_feature_name(static_cast<int>(feature)), cc_feature_name(static_cast<int>(dcb->active_feature)));
  }
  // Runs for a mismatched acknowledgement too, which is only logged, so the record is free for a
  // new feature afterwards.
  dcb->active_feature = CC_FEATURE_NONE;
  return SM_RC_END;
}

// ---- small shared steps ----

int fsmdef_state_of(const fsmdef_dcb_t* dcb) { return dcb && dcb->fcb ? dcb->fcb->state : -1; }

// Unlike fsmdef_set_call_info_cc_call_state, this passes the cause on for whatever state is
// reported and never replaces the called number.
void fsmdef_report(fsmdef_dcb_t* dcb, cc_fsm_call_state_t state, uint8_t local, uint32_t cause) {
  if (!dcb) return;
  cc_state_data_t data = {};
  data.caller_id = dcb->caller_id;
  data.local = local;
  data.cause = cause;
  cc_call_state(dcb->call_id, dcb->line, state, &data);
}

void fsmdef_report_unknown(const fsmdef_dcb_t* dcb) {
  if (dcb) cc_call_state(dcb->call_id, dcb->line, CC_STATE_UNKNOWN, nullptr);
}

void fsmdef_action(const fsmdef_dcb_t* dcb, cc_call_action_t action) {
  if (dcb) cc_call_action(dcb->call_id, dcb->line, action, nullptr);
}

void fsmdef_tone(const fsmdef_dcb_t* dcb, cc_call_action_t action, uint32_t tone) {
  if (!dcb) return;
  cc_action_data_t data = {};
  data.tone.tone = tone;
  cc_call_action(dcb->call_id, dcb->line, action, &data);
}

void fsmdef_update_ui(const fsmdef_dcb_t* dcb, uint32_t kind, const char* status) {
  if (!dcb) return;
  cc_action_data_t data = {};
  data.update_ui.kind = kind;
  data.update_ui.status = status;
  cc_call_action(dcb->call_id, dcb->line, CC_ACTION_UPDATE_UI, &data);
}

// The event is consumed without a state change, yet UNKNOWN is still reported for the call, so the
// layer above hears back about the ignored request. The FCB may be null here, but the message may
// not.
sm_rcs_t fsmdef_ignore_feature(fsm_event_t* event) {
  fsm_sm_ignore_ftr(event->fcb, __LINE__, static_cast<int>(event->msg->feature.feature_id));
  if (event->fcb && event->fcb->dcb) fsmdef_report_unknown(event->fcb->dcb);
  return SM_RC_END;
}

sm_rcs_t fsmdef_ignore_source(fsm_event_t* event) {
  fsm_sm_ignore_src(event->fcb, __LINE__, static_cast<int>(event->msg->h.src_id));
  if (event->fcb && event->fcb->dcb) fsmdef_report_unknown(event->fcb->dcb);
  return SM_RC_END;
}

// The buffer needs at least 3 bytes and belongs to the caller, so the result is valid only as long
// as the buffer is. Index 0x2D gives the bytes 0x80 0x2D 0x00.
const char* fsmdef_phrase_code(char* buffer, unsigned char index) {
  buffer[0] = static_cast<char>(0x80);
  buffer[1] = static_cast<char>(index);
  buffer[2] = '\0';
  return buffer;
}

// Needs an FCB, since it is dereferenced without a test; the record behind it may be null. The
// user is notified first, then the request ends as an ignored feature.
sm_rcs_t fsmdef_busy_with_feature(fsm_event_t* event, uint32_t active) {
  const fsmdef_dcb_t* dcb = event->fcb->dcb;
  if (FSMDebugSM && dcb) {
    buginf("TOVAK-FSM: DEF %-4d/%d: feature requested %s but %s is active.\n", dcb->call_id, dcb->line,
           cc_feature_name(static_cast<int>(event->msg->feature.feature_id)), cc_feature_name(static_cast<int>(active)));
  }
  char code[3];
  lsm_ui_display_notify(fsmdef_phrase_code(code, 0x2D), 4);
  return fsmdef_ignore_feature(event);
}

sm_rcs_t fsmdef_feature_unavailable(fsm_event_t* event) {
  fsm_display_feature_unavailable();
  return fsmdef_ignore_feature(event);
}

void fsmdef_forward_to_sip(const fsmdef_dcb_t* dcb, uint32_t feature_id) {
  if (dcb) cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, feature_id, nullptr);
}

// The cause is read from the endcall member of the feature data, so the message must be a feature
// message of that kind. Without valid data the release counts as normal.
uint32_t fsmdef_endcall_cause(const cc_msg_t* msg) {
  return msg && msg->feature.data_valid ? msg->feature.data.endcall.cause : static_cast<uint32_t>(CC_CAUSE_NORMAL);
}

// With both flags false, every active stream counts; setting both excludes all of them. For two
// active streams, one locally held, the results are 2 with no flag, 1 with held_only and 1 with
// unheld_only.
int fsmdef_count_active_media(fsmdef_dcb_t* dcb, boolean held_only, boolean unheld_only) {
  if (!dcb) return 0;
  int count = 0;
  for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
    if (!gsmsdp_is_media_active(media)) continue;
    const bool held = (media->hold & FSM_MEDIA_LOCAL_HOLD) != 0;
    if (held_only && !held) continue;
    if (unheld_only && held) continue;
    ++count;
  }
  return count;
}

// Clears only the applied mark. The request flag stays as it is, and no tone is stopped here.
void fsmdef_clear_spoof_ringout(fsmdef_dcb_t* dcb, const char* fname) {
  FSMDEF_DEBUG(dcb->call_id, dcb->line, fname, "clearing spoof_ringout_applied.");
  dcb->spoof_ringout_applied = 0;
}

// A failed cancel is logged and otherwise ignored, so the caller carries on either way. Without a
// record the failure is silent.
void fsmdef_cancel_timer(zprTimer_t timer, const char* name, const fsmdef_dcb_t* dcb) {
  if (!timer) return;
  if (zprCancelTimer(timer) != 0 && dcb) {
    err_msg("TOVAK-FSM: DEF %-4d/%d: %-35s: %s:\n    zprCancelTimer failed, errno= %d.\n", dcb->call_id, dcb->line, "", name, 0);
  }
}


// The two message kinds keep their data in different members, so the message id has to be checked
// before either is touched. Null covers both another kind of message and data not marked valid.
cc_feature_data_t* fsmdef_feature_data(cc_msg_t* msg) {
  if (!msg) return nullptr;
  if (msg->h.msg_id == CC_MSG_FEATURE) return msg->feature.data_valid ? &msg->feature.data : nullptr;
  if (msg->h.msg_id == CC_MSG_FEATURE_ACK) return msg->feature_ack.data_valid ? &msg->feature_ack.data : nullptr;
  return nullptr;
}

// Gathers what a feature handler needs in one value. The initialiser relies on the field order of
// fsmdef_feature_event_t, and the event must have an FCB. The data pointer may be null, so
// handlers must test it; it points into the message and lives no longer than that.
fsmdef_feature_event_t fsmdef_read_feature(fsm_event_t* event) {
  cc_msg_t* msg = event->msg;
  const uint32_t feature = msg->feature.feature_id;
  const int src = static_cast<int>(msg->h.src_id);
  fsm_sm_ftr(static_cast<int>(feature), src);
  return {msg, feature, src, event->fcb, event->fcb->dcb, fsmdef_feature_data(msg)};
}

// The body parts must be initialised before the encoder writes into them. The SDP goes into the
// resume member of the data, so the caller has to send it as that kind, and the encoder's result
// is returned for the caller to check.
int fsmdef_build_offer_data(fsmdef_dcb_t* dcb, cc_feature_data_t* data, uint32_t call_info_purpose) {
  cc_initialize_msg_body_parts_info(&data->resume.msg_body);
  data->resume.call_info.purpose = call_info_purpose;
  return gsmsdp_encode_sdp_and_update_version(dcb, &data->resume.msg_body);
}

int fsmdef_line_config(int base_id, uint16_t line) {
  // Starts at 0 so that a lookup which writes nothing reads as 0; the caller cannot tell that from
  // a stored 0.
  int value = 0;
  config_get_line_value(base_id, &value, sizeof(value), line);
  return value;
}

int fsmdef_config(int id) {
  int value = 0;
  config_get_value(id, &value, sizeof(value));
  return value;
}

// Forgets a pending join only if this very call started it, so clearing up after another call
// leaves the join alone.
void fsmdef_clear_pending_join(const fsmdef_dcb_t* dcb) {
  if (dcb && g_b2bjoin_pending && g_b2bjoin_callid == dcb->call_id) {
    g_b2bjoin_pending = 0;
    g_b2bjoin_callid = 0;
  }
}

// ---- diagnostics ----

int fsmdef_show_cmd(int argc, const char* argv[]) {
  if (fsmutil_show_usage(argc, argv, "show fsmdef [all|rel]")) return 0;
  if (argc <= 1 || (argc == 2 && argv[1] && strcmp(argv[1], "all") == 0)) {
    debugif_printf("\n-------- FSMDEF dcbs --------");
    debugif_printf("\ni   call_id  dcb         line");
    debugif_printf("\n-----------------------------\n");
    if (!s_dcbs) return 0;
    for (int i = 0; i < FSM_MAX_CALLS; ++i) {
      debugif_printf("%-2d  %-7d  %p  %-4d\n", i, s_dcbs[i].call_id, static_cast<const void*>(&s_dcbs[i]), s_dcbs[i].line);
    }
    return 0;
  }
  if (argc == 3 && argv[1] && strcmp(argv[1], "rel") == 0 && argv[2]) {
    uint16_t call_id = static_cast<uint16_t>(strtoul(argv[2], nullptr, 10));
    debugif_printf("\nDEF %-4d/%d: releasing\n", call_id, 0);
    fsm_fcb_rec_t* fcb = fsm_get_fcb_by_call_id_and_type(call_id, FSM_TYPE_DEF);
    // Ends the call through the normal release path with the record's own send_release setting,
    // rather than clearing the slot directly. An id without a default-machine FCB or record
    // releases nothing.
    if (fcb && fcb->dcb) fsmdef_release(fcb, CC_CAUSE_NORMAL, fcb->dcb->send_release);
  }
  return 0;
}
