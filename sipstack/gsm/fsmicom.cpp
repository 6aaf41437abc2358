// The intercom machine: whisper, talk-back and the features an intercom call refuses.

#include "sipstack/gsm/fsmicom.h"

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/config_ids.h"
#include "sipstack/src-common/sip_config.h"
#include "sipstack/src-common/ui_notify.h"

// Runs the intercom side of a call through a [state][event] table with three states: idle,
// whispering and connected. A SETUP on an intercom line moves an idle call to whispering, and a
// dial string moves it straight to connected; a whispering call reaches connected once SIP
// acknowledges a RESUME. Per-call data sits in a fixed pool of blocks, linked from the call's FCBs
// and found by call id, where id 0 marks a free block. Handlers steer calls mostly by posting
// feature messages back to GSM. fsmicom_init must run first, since the pool pointer and the public
// table pointer stay null until then.
const fsm_dispatch_table_t* pfsmicom_sm_table = nullptr;

namespace {

const char kUndefined[] = "TOVAK-GSM: UNDEFINED";
constexpr const char* kStateNames[] = {"IDLE", "WHISPERING", "CONNECTED"};
// The array takes its size from its initialisers, so a state added without a name stops the build
// instead of letting fsmicom_state_name read past the end.
static_assert(sizeof(kStateNames) / sizeof(kStateNames[0]) == FSMICOM_S_MAX, "one name per state");

fsmicom_icb_t s_icb_storage[FSM_MAX_CALLS];
// Doubles as the "initialised" flag: it points at s_icb_storage between init and shutdown and is
// null otherwise, which is why users of the pool test it first.
fsmicom_icb_t* s_icbs = nullptr;

// Lines count from 1, so 0 or a negative result from a line lookup is rejected before the
// configuration is read.
bool is_icom_line(int line) {
  if (line < 1) return false;
  int feature = 0;
  config_get_line_value(CFGID_LINE_Feat, &feature, sizeof(feature), line);
  return feature == FSMICOM_LINE_FEATURE;
}

// Posts END_CALL from GSM to GSM rather than freeing anything here. The whispering and connected
// feature handlers accept that source and do the release when the message reaches them.
void end_call(uint16_t call_id, uint16_t line, uint32_t cause) {
  cc_feature_data_t data = {};
  data.endcall.cause = cause;
  cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, call_id, line, CC_FEATURE_END_CALL, &data);
}

// Takes a block for the call and stores it in every FCB of its chain.
fsmicom_icb_t* new_icb(uint16_t call_id, uint16_t line, const char* fname) {
  // Callers get null both before init and when all FSM_MAX_CALLS blocks are taken; only the second
  // case logs an error here.
  if (!s_icbs) return nullptr;
  for (int i = 0; i < FSM_MAX_CALLS; ++i) {
    if (s_icbs[i].call_id != 0) continue;
    fsmicom_icb_t* icb = &s_icbs[i];
    *icb = fsmicom_icb_t{};
    // A non-zero id is what marks the block as taken, so a call id of 0 would leave it looking
    // free to the next search.
    icb->call_id = call_id;
    // The block knows its call's line, so that END_CALLs built from it carry one.
    icb->line = line;
    // Relies on the FSM type values running consecutively from ICOM up to DEF. The walk stops at
    // the first type that has no FCB for this call.
    for (int kind = FSM_TYPE_ICOM; kind <= FSM_TYPE_DEF; ++kind) {
      fsm_fcb_rec_t* fcb = fsm_get_fcb_by_call_id_and_type(call_id, kind);
      if (!fcb) break;
      fcb->icb = icb;
    }
    return icb;
  }
  err_msg("GSM : %s : Failed to get new icom cb.\n", fname);
  return nullptr;
}

void report_ignored(fsm_fcb_rec_t* fcb, const cc_msg_t* msg) {
  fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(msg->feature.feature_id));
  // The UI is told only when a block exists, because the call id and line for the report come from
  // it.
  if (fcb->icb) cc_call_state(fcb->icb->call_id, fcb->icb->line, CC_STATE_UNKNOWN, nullptr);
}

// Features an intercom call cannot carry.
bool refused(uint32_t feature) {
  // HOLD and RESUME are left out on purpose: whispering refuses them beside this list, while
  // connected answers them by ending the call.
  switch (feature) {
    case CC_FEATURE_XFER:
    case CC_FEATURE_CALL_PARK:
    case CC_FEATURE_JOIN:
    case CC_FEATURE_DIR_XFER:
    case CC_FEATURE_SELECT:
    case CC_FEATURE_IMM_DIVERT:
    case CC_FEATURE_SETWATCH:
    case CC_FEATURE_INTERCEPT:
    case CC_FEATURE_TANSTOVMAIL:
    case CC_FEATURE_RECORD:
    case CC_FEATURE_STOP_RECORD:
    case CC_FEATURE_B2BCONF:
    case CC_FEATURE_B2BJOIN:
    case CC_FEATURE_SAC:
    case CC_FEATURE_UNUSED_101:
      return true;
    default:
      return false;
  }
}

void play_zip(const fsmicom_icb_t* icb, uint16_t line) {
  cc_action_data_t data = {};
  data.tone.tone = VCM_ZIP_ZIP;
  cc_call_action(icb->call_id, line, CC_ACTION_PLAY_TONE, &data);
}

uint32_t endcall_cause(const cc_msg_t* msg) {
  // The cause field is read only when the message says its data is valid; an END_CALL without data
  // counts as a normal clearing.
  return msg->feature.data_valid ? msg->feature.data.endcall.cause : static_cast<uint32_t>(CC_CAUSE_NORMAL);
}

// Shared end of a call for RELEASE, ONHOOK and END_CALL. It returns the block to the pool by
// zeroing it, goes to IDLE, then re-initialises the FCB with its own call id, DCB and ICOM type,
// so the FCB stays tied to the call. fsmicom_free_cb is the one that detaches it.
void release_icom(fsm_fcb_rec_t* fcb, uint32_t cause) {
  if (g_DEFDebug) {
    buginf("TOVAK-%s: %d/%d, %s: cause= %s\n", "FSM", fcb->icb ? fcb->icb->line : 0, fcb->call_id, "fsmicom_release",
           cc_cause_name(static_cast<int>(cause)));
  }
  // Comes before the block check so that a busy disposition is logged even for a call that has no
  // intercom block.
  if (cause == CC_CAUSE_UI_STATE_BUSY) ui_log_disposition(fcb->call_id, 4);
  if (!fcb->icb) return;
  *fcb->icb = fsmicom_icb_t{};
  fsm_change_state(fcb, __LINE__, FSMICOM_S_IDLE);
  fsm_init_fcb(fcb, fcb->call_id, fcb->dcb, FSM_TYPE_ICOM);
}

// DIALSTRING (and ABBRDIAL) on an intercom line: an outgoing intercom call.
sm_rcs_t outgoing(fsm_fcb_rec_t* fcb, const cc_msg_t* msg, const char* fname) {
  // Ordinary lines pass through with no block taken and the state still IDLE.
  if (!is_icom_line(msg->h.line)) return SM_RC_CONT;
  fsmicom_icb_t* icb = new_icb(fcb->call_id, msg->h.line, fname);
  if (!icb) return SM_RC_CLEANUP;  // never CONNECTED without a block: the CONNECTED handlers read it
  icb->mode = FSMICOM_MODE_OUTGOING;
  fsm_change_state(fcb, __LINE__, FSMICOM_S_CONNECTED);
  return SM_RC_CONT;
}

sm_rcs_t ev_idle_setup(fsm_event_t* event) {
  static const char fname[] = "fsmicom_ev_idle_setup";
  const cc_setup_t& setup = event->msg->setup;
  const char* called = setup.caller_id.called_number ? setup.caller_id.called_number : "";
  int line = sip_config_get_line_by_called_number(1, called);
  // Covers both a called number that maps to no valid line and a line that is not set up for
  // intercom; neither takes a block.
  if (!is_icom_line(line)) return SM_RC_DEF_CONT;
  fsmicom_icb_t* icb = new_icb(event->fcb->call_id, static_cast<uint16_t>(line), fname);
  if (!icb) {
    err_msg("GSM : %s : Failed to get new icom cb.\n", fname);
    return SM_RC_CLEANUP;
  }
  icb->mode = FSMICOM_MODE_WHISPER;
  fsm_change_state(event->fcb, __LINE__, FSMICOM_S_WHISPERING);
  return SM_RC_CONT;
}

sm_rcs_t ev_idle_dialstring(fsm_event_t* event) { return outgoing(event->fcb, event->msg, "fsmicom_ev_idle_dialstring"); }

sm_rcs_t ev_idle_feature(fsm_event_t* event) {
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  const uint32_t feature = msg->feature.feature_id;
  fsm_sm_ftr(static_cast<int>(feature), static_cast<int>(msg->h.src_id));
  // Only requests from the UI start an intercom call here, which also explains why the retry below
  // is posted with the UI as its source.
  if (msg->h.src_id != CC_SRC_UI) {
    fsm_sm_ignore_src(fcb, __LINE__, static_cast<int>(msg->h.src_id));
    return SM_RC_DEF_CONT;
  }
  if (feature == CC_FEATURE_ABBRDIAL) {
    outgoing(fcb, msg, "fsmicom_ev_idle_dialstring");
    return SM_RC_CONT;
  }
  if (feature != CC_FEATURE_INTERCOM) {
    fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
    return SM_RC_DEF_CONT;
  }
  const char* dialstring = msg->feature.data_valid ? msg->feature.data.newcall.dialstring : "";
  if (s_icbs) {
    for (int i = 0; i < FSM_MAX_CALLS; ++i) {
      const fsmicom_icb_t& other = s_icbs[i];
      // Skips free blocks and the requesting call itself, so a call cannot end itself here. Blocks
      // in outgoing or talk-back mode do not hold the request up.
      if (other.call_id && other.call_id != fcb->call_id && other.mode == FSMICOM_MODE_WHISPER) {
        // A whisper is playing: it ends first, and the request comes back after.
        const fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(other.call_id);
        // The line comes from the default machine's DCB when there is one, with the line stored in
        // the block as the fallback.
        end_call(other.call_id, dcb ? dcb->line : other.line, CC_CAUSE_NORMAL);
        // Must follow the END_CALL above. The same request is posted again for this call, and when
        // it returns with no other whisper left it falls through to the dialling below.
        cc_int_feature(CC_SRC_UI, CC_SRC_GSM, fcb->call_id, msg->h.line, CC_FEATURE_INTERCOM,
                       msg->feature.data_valid ? &msg->feature.data : nullptr);
        return SM_RC_CONT;
      }
    }
  }
  // With a target the call dials at once; without one it only goes off hook, leaving the digits to
  // come later.
  if (dialstring[0]) {
    cc_int_dialstring(CC_SRC_GSM, CC_SRC_GSM, fcb->call_id, msg->h.line, dialstring, nullptr, 0, CC_DIALED_TYPE_NONE);
  } else {
    cc_int_offhook(CC_SRC_GSM, CC_SRC_GSM, 0, 0, fcb->call_id, msg->h.line, nullptr, 0, -1);
  }
  return SM_RC_CONT;
}

sm_rcs_t ev_inwhispering_ack(fsm_event_t* event) {
  if (event->fcb->icb) play_zip(event->fcb->icb, event->msg->h.line);
  return SM_RC_CONT;
}

sm_rcs_t ev_connected(fsm_event_t* event) {
  fsmicom_icb_t* icb = event->fcb->icb;
  // Only the calling side gets the tone at this point; a called phone plays its own on
  // CONNECTED_ACK while whispering. Once new media has switched the mode to talk-back, a further
  // CONNECTED is silent.
  if (icb && icb->mode == FSMICOM_MODE_OUTGOING) play_zip(icb, event->msg->h.line);
  return SM_RC_CONT;
}

sm_rcs_t ev_inwhispering_feature(fsm_event_t* event) {
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  const uint32_t feature = msg->feature.feature_id;
  const int src = static_cast<int>(msg->h.src_id);
  fsm_sm_ftr(static_cast<int>(feature), src);
  if (src != CC_SRC_GSM && src != CC_SRC_UI) {
    fsm_sm_ignore_src(fcb, __LINE__, src);
    return SM_RC_CONT;
  }
  if (feature == CC_FEATURE_HOLD || feature == CC_FEATURE_RESUME || refused(feature)) {
    fsm_display_feature_unavailable();
    return SM_RC_END;
  }
  switch (feature) {
    case CC_FEATURE_END_CALL:
      release_icom(fcb, endcall_cause(msg));
      return SM_RC_CONT;
    case CC_FEATURE_ANSWER:
    case CC_FEATURE_TALKBACK:
      return SM_RC_CONT;
    case CC_FEATURE_INTERCOM:
      // First step of answering back: mark it pending, then post TALKBACK to this same call. That
      // message passes through the case above, and the state stays WHISPERING until the RESUME
      // acknowledgement arrives from SIP.
      if (fcb->icb) fcb->icb->talkback_flags |= FSMICOM_TALKBACK_PENDING;
      cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, fcb->call_id, msg->h.line, CC_FEATURE_TALKBACK, nullptr);
      return SM_RC_END;
    default:
      report_ignored(fcb, msg);
      return SM_RC_CONT;
  }
}

sm_rcs_t ev_inwhispering_feature_ack(fsm_event_t* event) {
  const cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  // All three conditions matter: an acknowledgement for another feature, or one from a source
  // other than SIP, must not open the talk-back path.
  if (msg->feature_ack.feature_id == CC_FEATURE_RESUME && msg->h.src_id == CC_SRC_SIP && fcb->icb) {
    fcb->icb->mode = FSMICOM_MODE_TALKBACK;
    fcb->icb->talkback_flags &= ~static_cast<uint32_t>(FSMICOM_TALKBACK_PENDING);
    fsm_change_state(fcb, __LINE__, FSMICOM_S_CONNECTED);
  }
  return SM_RC_CONT;
}

sm_rcs_t ev_connected_feature(fsm_event_t* event) {
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  const uint32_t feature = msg->feature.feature_id;
  const int src = static_cast<int>(msg->h.src_id);
  fsm_sm_ftr(static_cast<int>(feature), src);
  // SIP messages are handled before the source check and all pass on unchanged; new media is the
  // only one that alters the block, marking the call as two-way.
  if (src == CC_SRC_SIP) {
    if (feature == CC_FEATURE_NEW_MEDIA && fcb->icb) fcb->icb->mode = FSMICOM_MODE_TALKBACK;
    return SM_RC_CONT;
  }
  if (src != CC_SRC_GSM && src != CC_SRC_UI) {
    fsm_sm_ignore_src(fcb, __LINE__, src);
    return SM_RC_CONT;
  }
  if (feature == CC_FEATURE_HOLD || feature == CC_FEATURE_RESUME) {
    // An intercom call is ended rather than held.
    if (fcb->icb) end_call(fcb->icb->call_id, fcb->icb->line, CC_CAUSE_NORMAL);
    return SM_RC_END;
  }
  if (refused(feature)) {
    fsm_display_feature_unavailable();
    return SM_RC_END;
  }
  switch (feature) {
    case CC_FEATURE_END_CALL:
      release_icom(fcb, endcall_cause(msg));
      return SM_RC_CONT;
    case CC_FEATURE_INTERCOM:
    case CC_FEATURE_TALKBACK:
      // The call is already connected, so a repeated press of the intercom key is absorbed here
      // with no change of state.
      return SM_RC_END;
    default:
      report_ignored(fcb, msg);
      return SM_RC_CONT;
  }
}

sm_rcs_t ev_release(fsm_event_t* event) {
  release_icom(event->fcb, event->msg->release.cause);
  return SM_RC_CONT;
}

sm_rcs_t ev_onhook(fsm_event_t* event) {
  release_icom(event->fcb, CC_CAUSE_NORMAL);
  return SM_RC_CONT;
}

// Columns follow the CC message order, so position matters: in the IDLE row entry 0 is SETUP,
// entry 8 FEATURE and entry 15 DIALSTRING. Entries left off the end of a row are null, meaning
// this machine has no handler for that event.
const sm_function_t fsmicom_function_table[FSMICOM_S_MAX][CC_MSG_MAX] = {
    /* IDLE */
    {ev_idle_setup, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ev_idle_feature, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, ev_idle_dialstring},
    /* WHISPERING */
    {nullptr, nullptr, nullptr, nullptr, nullptr, ev_inwhispering_ack, ev_release, nullptr, ev_inwhispering_feature,
     ev_inwhispering_feature_ack, nullptr, ev_onhook},
    /* CONNECTED */
    {nullptr, nullptr, nullptr, nullptr, ev_connected, nullptr, ev_release, nullptr, ev_connected_feature, nullptr,
     nullptr, ev_onhook},
};
static_assert(sizeof(fsmicom_function_table) / sizeof(fsmicom_function_table[0]) == FSMICOM_S_MAX, "one row per state");

const fsm_dispatch_table_t fsmicom_sm_table = {FSMICOM_S_MIN, FSMICOM_S_MAX, -1, CC_MSG_MAX, &fsmicom_function_table[0][0]};

}  // namespace

const char* fsmicom_state_name(int state) {
  if (state < 0 || state >= FSMICOM_S_MAX) return kUndefined;
  return kStateNames[state];
}

void fsmicom_init() {
  s_icbs = s_icb_storage;
  // Clearing matters on a second init, because the storage is static and shutdown leaves old call
  // ids in it.
  for (fsmicom_icb_t& icb : s_icb_storage) icb = fsmicom_icb_t{};
  pfsmicom_sm_table = &fsmicom_sm_table;
}

void fsmicom_shutdown() {
  s_icbs = nullptr;
  pfsmicom_sm_table = nullptr;
}

fsmicom_icb_t* fsmicom_get_icb_by_call_id(uint16_t call_id) {
  // Id 0 has to be refused, as it would otherwise match the first free block.
  if (!s_icbs || call_id == 0) return nullptr;
  for (int i = 0; i < FSM_MAX_CALLS; ++i) {
    if (s_icbs[i].call_id == call_id) return &s_icbs[i];
  }
  return nullptr;
}

boolean fsmicom_is_icom_call(uint16_t line) { return is_icom_line(line) ? TRUE : FALSE; }

int fsmicom_get_active_call_cnt(uint16_t call_id) {
  if (!s_icbs) return 0;
  int count = 0;
  // Each comparison adds 0 or 1. With ids 5, 7 and 0 in the pool, passing 5 gives 1, and passing 0
  // excludes no call and gives 2.
  for (int i = 0; i < FSM_MAX_CALLS; ++i) count += s_icbs[i].call_id && s_icbs[i].call_id != call_id;
  return count;
}

void fsmicom_end_call(const fsmicom_icb_t* icb, uint32_t cause) {
  if (icb) end_call(icb->call_id, icb->line, cause);
}

void fsmicom_free_cb(uint16_t call_id) {
  if (call_id == 0) return;
  fsm_fcb_rec_t* fcb = fsm_get_fcb_by_call_id_and_type(call_id, FSM_TYPE_ICOM);
  if (!fcb) return;
  if (fcb->icb) {
    *fcb->icb = fsmicom_icb_t{};
    fsm_change_state(fcb, __LINE__, FSMICOM_S_IDLE);
  }
  // Runs even when the call had no block, and clears the id, DCB and type so that the FCB no
  // longer belongs to any call.
  fsm_init_fcb(fcb, 0, nullptr, FSM_TYPE_NONE);
}

int fsmicom_show_cmd(int, const char*[]) {
  debugif_printf("\n-------- FSMICOM icbs --------");
  debugif_printf("\ni   call_id   icb      line    mode");
  debugif_printf("\n------------------------------------\n");
  // The headings are printed before this check, so the command shows an empty table when the
  // machine is not initialised.
  if (!s_icbs) return 0;
  for (int i = 0; i < FSM_MAX_CALLS; ++i) {
    debugif_printf("%-2d  %-7d  %p  %-4d  %-4d\n", i, s_icbs[i].call_id, static_cast<const void*>(&s_icbs[i]),
                   s_icbs[i].line, s_icbs[i].mode);
  }
  return 0;
}
