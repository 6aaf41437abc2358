// The transfer machine: consultation, blind, direct, conference hand-over and remote
// transfers across their two calls.

#include "sipstack/gsm/fsmxfr.h"

#include <atomic>
#include <cstring>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/fsmshr.h"
#include "sipstack/gsm/fsmutil.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/config_ids.h"
#include "sipstack/src-common/ui_notify.h"

// Runs call transfers as a two-state machine in which one transfer record ties a transferor call
// (xfr_call_id) to a consultation call (cns_call_id). Each message goes through the table near the
// end to a handler for IDLE or ACTIVE. IDLE handlers take a record, link it to the calls' control
// blocks and make them ACTIVE; ACTIVE handlers complete, refuse or abandon the transfer. The work
// itself is done by posting features to the call machine and the SIP side, and their
// acknowledgements and NOTIFY reports drive the next step. A record is released when both its call
// ids are 0, so ids needed afterwards must be read before cleanup. Changes to a record's ids or
// type must be followed by publish, because lookups by call id read the atomic views and not the
// records.
const fsm_dispatch_table_t* pfsmxfr_sm_table = nullptr;

namespace {

const char kUndefined[] = "TOVAK-GSM: UNDEFINED";
constexpr const char* kStateNames[] = {"IDLE", "ACTIVE"};
// fsmxfr_state_name checks its index against FSMXFR_S_MAX alone, so a state added without a name
// would read past this array.
static_assert(sizeof(kStateNames) / sizeof(kStateNames[0]) == FSMXFR_S_MAX, "one name per state");
// dialed_num compares the last dialled text with this URI: going off hook can leave it there
// although it names no party.
constexpr char kOffhookUri[] = "x-kestrava-serviceuri-offhook";
constexpr unsigned char kPhraseXferFailed = 0x52;
constexpr int kPhraseNoLine = 149;

fsmxfr_xcb_t s_xcb_storage[FSMXFR_MAX_XCBS];
// Null before fsmxfr_init and after fsmxfr_shutdown, so it doubles as the test that the machine is
// running. The storage behind it is static and is never freed.
fsmxfr_xcb_t* s_xcbs = nullptr;
// The last id handed out; next_xfr_id advances it before use, so the first transfer gets 1.
uint32_t s_xfr_id = 0;

// What other tasks read of each record: bit 48 in use, bits 32-39 the type, 16-31 the
// consultation call, 0-15 the transferor call.
std::atomic<uint64_t> s_views[FSMXFR_MAX_XCBS];

// Rebuilds the whole view from the record, so it has to run after each change of xfr_id, type or a
// call id. Example: type 1, consultation call 7 and transferor call 5 give 0x0001000100070005. A
// record with xfr_id 0 gives 0, which leaves the in-use bit clear.
void publish(const fsmxfr_xcb_t* xcb) {
  // The slot in s_views is worked out from the record's position in the storage, so a pointer from
  // elsewhere has no slot and is ignored.
  if (!xcb || xcb < s_xcb_storage || xcb >= s_xcb_storage + FSMXFR_MAX_XCBS) return;
  uint64_t view = 0;
  if (xcb->xfr_id) {
    view = (uint64_t{1} << 48) | (static_cast<uint64_t>(xcb->type & 0xFF) << 32) |
           (static_cast<uint64_t>(xcb->cns_call_id) << 16) | xcb->xfr_call_id;
  }
  // One 64-bit store keeps the ids and the type together: a reader in another task cannot see the
  // ids of one transfer with the type of the next. The release order pairs with the acquire loads
  // of the lookups.
  s_views[xcb - s_xcb_storage].store(view, std::memory_order_release);
}

// Takes the address of the pointer so that it can be nulled as well; a later init_xcb of the same
// record then does not free the text a second time.
void free_text(char** text) {
  zpr_free(*text);
  *text = nullptr;
}

// Returns a record to the free state together with the records chained behind it. A caller that
// wants to keep a chained record must clear next_xcb first. A record linked to itself is not
// followed, as that would recurse without end.
void init_xcb(fsmxfr_xcb_t* xcb) {
  if (!xcb) return;
  if (xcb->next_xcb && xcb->next_xcb != xcb) init_xcb(xcb->next_xcb);
  free_text(&xcb->dialstring);
  free_text(&xcb->xfer_dialstring);
  free_text(&xcb->referred_by);
  *xcb = fsmxfr_xcb_t{};
  // Set apart from the 0 that the reset leaves, so that a free record shows no originator.
  xcb->xfr_orig = -1;
  // xfr_id is 0 by now, so this empties the view and lookups by call id stop finding the record.
  publish(xcb);
}

int32_t next_xfr_id() {
  // After the largest id of the record's field comes 1: 0 marks a free record.
  s_xfr_id = s_xfr_id >= static_cast<uint32_t>(INT32_MAX) ? 1 : s_xfr_id + 1;
  // The cast keeps the value, because the counter never passes INT32_MAX; after 2147483647 the
  // next id is 1.
  return static_cast<int32_t>(s_xfr_id);
}

// Takes the first free record, or returns null when the machine is not running or all records are
// in use, which callers must handle. The caller still has to set xfr_orig and link the record to
// the control blocks of its calls.
fsmxfr_xcb_t* get_new_xfr_context(uint16_t line, uint16_t call_id, int type, int method, int mode) {
  static const char fname[] = "fsmxfr_get_new_xfr_context";
  if (!s_xcbs) return nullptr;
  for (int i = 0; i < FSMXFR_MAX_XCBS; ++i) {
    fsmxfr_xcb_t* xcb = &s_xcbs[i];
    if (xcb->xfr_id != 0) continue;
    xcb->xfr_id = next_xfr_id();
    xcb->xfr_call_id = call_id;
    // A call id is reserved for the consultation leg at once. Transfers between two existing calls
    // do not use it and put the other call's id in its place with replace_leg.
    xcb->cns_call_id = cc_get_new_call_id();
    xcb->xfr_line = line;
    // Starts as the transferor's line; callers that place the new call on another line overwrite
    // it.
    xcb->cns_line = line;
    xcb->type = type;
    xcb->method = method;
    xcb->mode = mode;
    // Published after the fields are filled in, so that a lookup cannot find the record half set.
    publish(xcb);
    if (FSMDebugSM) buginf("TOVAK-FSM: XFR %-4d/%d/%d: %-35s: xcb= %p\n", xcb->xfr_id, call_id, xcb->cns_call_id, fname, static_cast<void*>(xcb));
    return xcb;
  }
  return nullptr;
}

// Swaps one call id of the record and leaves the line fields alone. With calls 5 and 7, replacing
// 7 by 9 gives 5 and 9, and replacing 7 by 0 detaches that leg. The transferor is compared first;
// an id that matches neither leg changes nothing.
void replace_leg(fsmxfr_xcb_t* xcb, uint16_t old_call_id, uint16_t new_call_id) {
  if (!xcb) return;
  if (xcb->xfr_call_id == old_call_id) {
    xcb->xfr_call_id = new_call_id;
  } else if (xcb->cns_call_id == old_call_id) {
    xcb->cns_call_id = new_call_id;
  }
  publish(xcb);
}

// Empty text becomes null, so a stored pointer that is not null means there is text;
// ev_active_release relies on that when it tests dialstring alone. The record owns the copy and
// gives it back through free_text.
char* copy_text(const char* text) { return text && *text ? zpr_strdup(text) : nullptr; }

// A call has a separate control block for each machine, so the same call id is looked up by type:
// this one holds the transfer state and record, def_fcb the state of the call itself.
fsm_fcb_rec_t* xfr_fcb(uint16_t call_id) { return fsm_get_fcb_by_call_id_and_type(call_id, FSM_TYPE_XFR); }
fsm_fcb_rec_t* def_fcb(uint16_t call_id) { return fsm_get_fcb_by_call_id_and_type(call_id, FSM_TYPE_DEF); }
// The result is -1 when the call no longer exists, which no comparison with a real state matches;
// callers test for a value below 0.
int def_state(uint16_t call_id) {
  const fsm_fcb_rec_t* fcb = def_fcb(call_id);
  return fcb ? fcb->state : -1;
}

// Posts END_CALL from and to the GSM side. With with_cause false the cause argument is ignored and
// no data goes along, which ev_active_feature reads as CC_CAUSE_NORMAL.
void end_call(uint16_t call_id, uint16_t line, uint32_t cause, bool with_cause = true) {
  if (!with_cause) {
    cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, call_id, line, CC_FEATURE_END_CALL, nullptr);
    return;
  }
  cc_feature_data_t data = {};
  data.endcall.cause = cause;
  cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, call_id, line, CC_FEATURE_END_CALL, &data);
}

// The status text is a two-byte phrase code closed by a zero, not readable words.
void show_failure(uint16_t call_id, uint16_t line) {
  char code[3] = {static_cast<char>(0x80), static_cast<char>(kPhraseXferFailed), 0};
  lsm_ui_display_status(code, line, call_id);
}

// Prefers the line the call has now to the line noted in the transfer record, which serves only
// when the call's data is gone.
uint16_t dcb_line(uint16_t call_id, uint16_t fallback) {
  const fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  return dcb ? dcb->line : fallback;
}

// The number to which a transfer is completed.
const char* dialed_num(const fsmdef_dcb_t* dcb) {
  static const char fname[] = "fsmxfr_get_dialed_num";
  const char* digits = lsm_get_gdialed_digits();
  const char* called = dcb && dcb->caller_id.called_number ? dcb->caller_id.called_number : "";
  const char* calling = dcb && dcb->caller_id.calling_number ? dcb->caller_id.calling_number : "";
  // Without dialled digits the called number is taken, then the calling number. The result can be
  // empty but not null, since missing numbers were replaced by empty text above; callers therefore
  // test the first character.
  if (!digits || !*digits) {
    if (*called) {
      if (g_DEFDebug) buginf("TOVAK-%s: %s: called_dcb_num = %s\n", "FSM", fname, called);
      return called;
    }
    if (g_DEFDebug) buginf("TOVAK-%s: %s: calling_dcb_num = %s\n", "FSM", fname, calling);
    return calling;
  }
  // The off-hook URI is text but not a destination, so a known called number wins over it.
  if (strcmp(digits, kOffhookUri) == 0 && *called) {
    if (g_DEFDebug) buginf("TOVAK-%s: %s: called_dcb_num = %s\n", "FSM", fname, called);
    return called;
  }
  if (g_DEFDebug) buginf("TOVAK-%s: %s: called_dialed_num = %s\n", "FSM", fname, digits);
  return digits;
}

// The number of a direct transfer: the other call's far party, whose dialog the REFER replaces.
// The last dialled digits or the transferor's own number would send the transferee to a party
// it may already be, or to itself: an incoming other call is named by its caller.
const char* far_party_num(const fsmdef_dcb_t* dcb) {
  // Unlike dialed_num this can return null, when the other call has gone; the DIR_XFER case then
  // cancels the transfer.
  if (!dcb) return nullptr;
  const char* called = dcb->caller_id.called_number ? dcb->caller_id.called_number : "";
  const char* calling = dcb->caller_id.calling_number ? dcb->caller_id.calling_number : "";
  // Example: for a call that came in from 2001 the far party is the calling number 2001; for a
  // call placed to 2001 it is the called number 2001.
  const char* party = dcb->inbound ? calling : called;
  if (g_DEFDebug) buginf("TOVAK-%s: %s: far party = %s\n", "FSM", "fsmxfr_far_party_num", party);
  return *party ? party : dialed_num(dcb);
}

// XFER (GSM to SIP) for the transferor: the SIP side sends the REFER.
void send_xfer(const fsmxfr_xcb_t* xcb, uint16_t call_id, uint16_t line, int method, uint16_t target, const char* number,
               uint32_t feature = CC_FEATURE_XFER) {
  cc_feature_data_t data = {};
  data.xfer.cause = CC_CAUSE_XFER_LOCAL;
  data.xfer.method = static_cast<uint32_t>(method);
  // The id of the consultation call, or 0 for a blind transfer, which has no second dialog to
  // refer to.
  data.xfer.target_call_id = target;
  // The copy is bounded by the field's size. Callers make sure beforehand that the number is
  // neither null nor empty.
  sstrncpy(data.xfer.dialstring, number, sizeof(data.xfer.dialstring));
  cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, call_id, line, feature, &data);
  (void)xcb;
}

// Two causes travel here: data_cause inside the transfer data and cause as that of the
// acknowledgement itself. An accepted request, for example, carries CC_CAUSE_OK in the data and
// CC_CAUSE_NORMAL outside.
void ack_xfer(uint16_t call_id, uint16_t line, uint32_t feature, uint32_t data_cause, int method, uint16_t target,
              uint32_t cause) {
  cc_feature_data_t data = {};
  data.xfer.cause = data_cause;
  data.xfer.method = static_cast<uint32_t>(method);
  data.xfer.target_call_id = target;
  cc_int_feature_ack(CC_SRC_GSM, CC_SRC_SIP, call_id, line, feature, &data, cause);
}

// Tells the SIP side and the user interface that the transfer is off. It reads the record but does
// not release it, so it has to run before cleanup clears the ids.
void feature_cancel(const fsmxfr_xcb_t* xcb, uint16_t line, uint16_t call_id, uint16_t target_call_id, uint32_t cause) {
  if (g_DEFDebug) {
    buginf("TOVAK-%s: %s: Sending cancel call_id = %d, t_id=%d, cause = %d\n", "FSM", "fsmxfr_feature_cancel", call_id,
           target_call_id, cause);
  }
  for (uint16_t id : {call_id, target_call_id}) {
    // Cause 0 comes from the user's CANCEL and is the one value for which calls are ended here as
    // well. An id of 0 is a leg already detached.
    if (cause != 0 || id == 0) continue;
    const fsm_fcb_rec_t* fcb = def_fcb(id);
    const fsmdef_dcb_t* dcb = fcb ? fcb->dcb : nullptr;
    // A call the user has selected is left alone even when it is still ringing.
    if (!dcb || dcb->selected) continue;
    // A connected call with its spoofed ringout requested and applied counts as still ringing,
    // like one in the alerting state.
    if (fcb->state == FSMDEF_S_OUTGOING_ALERTING ||
        (fcb->state == FSMDEF_S_CONNECTED && dcb->spoof_ringout_requested && dcb->spoof_ringout_applied)) {
      end_call(id, line, 0, false);
    }
  }
  // In this server mode, or when the transfer came from CC_SRC_RCC, neither the SIP side nor the
  // user interface is told. Calls ended in the loop above stay ended.
  if (sip_regmgr_get_cc_mode() == CC_MODE_BOCQ || (xcb && xcb->xfr_orig == CC_SRC_RCC)) return;
  cc_feature_data_t data = {};
  data.cnf.cause = cause;
  data.cnf.call_id = call_id;
  data.cnf.target_call_id = target_call_id;
  cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, call_id, line, CC_FEATURE_CANCEL, &data);
  ui_terminate_feature(line, call_id, target_call_id);
}

// Takes one call out of its transfer, or both calls when both is set. The record may be wiped on
// return, so callers copy any id or line they need later. A null control block is ignored.
void cleanup(fsm_fcb_rec_t* fcb, int source_line, bool both) {
  if (!fcb) return;
  fsmxfr_xcb_t* xcb = fcb->xcb;
  const uint16_t call_id = fcb->call_id;
  if (xcb) {
    // Read first, because the lookup no longer works once the legs are replaced by 0.
    const uint16_t other = fsmxfr_get_other_call_id(xcb, call_id);
    const uint16_t other_line = fsmxfr_get_other_line(xcb, call_id);
    // When the transferor leaves, the remaining call goes back to the normal attribute. Legs
    // handed over by a conference are excepted.
    if (!xcb->cnf_xfr && xcb->xfr_call_id == call_id && other) cc_call_attribute(other, other_line, CC_ATTR_NORMAL);
    if (both) {
      if (FSMDebugSM) buginf("TOVAK-%s: %s: clean both. \n", "FSM", "fsmxfr_cleanup");
      fsm_fcb_rec_t* other_fcb = other ? xfr_fcb(other) : nullptr;
      // The other call is cleaned up only if its block still points to this record; it may have
      // moved to another transfer. Otherwise just its id is removed here. The inner call passes
      // false, so the recursion ends after one level.
      if (other_fcb && other_fcb->xcb == xcb) {
        cleanup(other_fcb, source_line, false);
      } else if (other) {
        replace_leg(xcb, other, 0);
      }
    }
    replace_leg(xcb, call_id, 0);
    // Example with calls 5 and 7: cleaning 5 alone leaves 0 and 7, and the record stays in use
    // until 7 is cleaned too. With both set, 7 goes first, then 5, and the record is freed here.
    if (xcb->xfr_call_id == 0 && xcb->cns_call_id == 0) init_xcb(xcb);
  }
  fsm_change_state(fcb, source_line, FSMXFR_S_IDLE);
  // The block keeps its call id, call data and type, so the same call can take part in another
  // transfer.
  fsm_init_fcb(fcb, call_id, fcb->dcb, FSM_TYPE_XFR);
}

// The order matters: feature_cancel needs the two call ids that cleanup then sets to 0. The record
// must be treated as gone afterwards.
void cancel_and_cleanup(fsm_fcb_rec_t* fcb, fsmxfr_xcb_t* xcb, uint16_t line, uint32_t cause) {
  feature_cancel(xcb, line, xcb->xfr_call_id, xcb->cns_call_id, cause);
  cleanup(fcb, __LINE__, true);
}

// A null block is accepted, so the result of xfr_fcb can be passed without a test.
void link(fsm_fcb_rec_t* fcb, fsmxfr_xcb_t* xcb) {
  if (fcb) fcb->xcb = xcb;
}

void hold_for_transfer(uint16_t call_id, uint16_t line, uint32_t reason) {
  cc_feature_data_t data = {};
  data.hold.call_info.purpose = CC_CALLINFO_HOLD;
  // The reason travels in the flags field, which is where ev_active_feature looks for the reason
  // of a hold.
  data.hold.call_info.flags = reason;
  data.hold.call_info.protect = 1;
  cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, call_id, line, CC_FEATURE_HOLD, &data);
}

// Completes a consultation transfer.
void initiate_xfr(fsm_fcb_rec_t* fcb) {
  // Has two ways to finish. A consultation call that is not yet answered is ended and the transfer
  // is sent at once. For an answered one only a hold is posted here, and ev_active_feature_ack
  // sends the transfer when that hold is acknowledged.
  static const char fname[] = "fsmxfr_initiate_xfr";
  fsmxfr_xcb_t* xcb = fcb->xcb;
  if (!xcb) {
    err_msg("GSM : %s : Cannot find the active xfer\n", fname);
    return;
  }
  fsm_fcb_rec_t* cns = def_fcb(xcb->cns_call_id);
  if (!cns) return;
  // While digits are still being collected or the call is just proceeding, the request is dropped
  // before anything is changed, so it can be made again later.
  if (cns->state == FSMDEF_S_COLLECT_INFO || cns->state == FSMDEF_S_OUTGOING_PROCEEDING ||
      cns->state == FSMDEF_S_KPML_COLLECT_INFO) {
    if (FSMDebugSM) buginf("TOVAK-%s: %d/%d, %s: Ignore the xfer xid %d cid %d %d\n", "FSM", xcb->xfr_line, fcb->call_id, fname, xcb->xfr_id, xcb->xfr_call_id, xcb->cns_call_id);
    return;
  }
  // Has to be set before the calls are touched: the END_CALL case of ev_active_feature reads it to
  // tell a completed transfer from an abandoned one, and the hold acknowledgement does nothing
  // without it.
  xcb->xfer_comp_req = 1;
  // Depends on the numeric order of the call states: those up to JOINING count as not yet
  // answered.
  if (cns->state <= FSMDEF_S_JOINING) {
    // Not answered yet: the consultation call goes, the transferor is sent to its number.
    end_call(xcb->cns_call_id, xcb->cns_line, CC_CAUSE_NO_USER_RESP);
    const char* number = dialed_num(cns->dcb);
    const fsmdef_dcb_t* xfr_dcb = fsmdef_get_dcb_by_call_id(xcb->xfr_call_id);
    if (number && *number && xfr_dcb) {
      send_xfer(xcb, xfr_dcb->call_id, xfr_dcb->line, xcb->method, xcb->cns_call_id, number);
    } else {
      const uint16_t xfr_call = xcb->xfr_call_id;
      const uint16_t cns_call = xcb->cns_call_id;
      const bool cnf = xcb->cnf_xfr != 0;
      const uint16_t xfr_line = xcb->xfr_line;
      const uint16_t cns_line = xcb->cns_line;
      // With no number to send the transferor to, the two legs of a conference hand-over are both
      // ended; another transfer is merely cancelled.
      if (cnf) {
        end_call(xfr_call, xfr_line, CC_CAUSE_NORMAL);
        end_call(cns_call, cns_line, CC_CAUSE_NORMAL);
      }
      cancel_and_cleanup(fcb, xcb, xfr_line, 1);
    }
    return;
  }
  cc_feature_data_t data = {};
  data.hold.call_info.purpose = CC_CALLINFO_NONE;
  uint16_t held = xcb->cns_call_id;
  // The consultation call is held unless it is on hold already; then the hold goes to this block's
  // own call. The acknowledgement handler accepts either case.
  if (cns->state == FSMDEF_S_HOLD_PENDING || cns->state == FSMDEF_S_HOLDING) held = fcb->call_id;
  cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, held, dcb_line(held, xcb->xfr_line), CC_FEATURE_HOLD, &data);
}

// This phone is asked (by REFER) to call a new target; true when handled.
bool remote_transfer(fsm_fcb_rec_t* fcb, uint32_t feature, uint16_t call_id, uint16_t line, const char* dialstring,
                     const char* referred_by) {
  static const char fname[] = "fsmxfr_remote_transfer";
  // A consultation transfer places its new call at once and needs a free call instance. A blind
  // one places it when the present call is released, so it is not checked.
  if (feature == CC_FEATURE_XFER && lsm_get_instances_available_cnt(line, TRUE) < 1) {
    fsm_display_no_free_lines();
    return false;
  }
  const int new_line = lsm_get_newcall_line(line);
  if (new_line == 0) {
    lsm_ui_display_notify_str_index(kPhraseNoLine);
    return false;
  }
  // Looked up before the new record is taken, since that one is published under the same call id
  // and could be found instead.
  fsmxfr_xcb_t* existing = fsmxfr_get_xcb_by_call_id(call_id);
  fsmxfr_xcb_t* xcb = get_new_xfr_context(line, call_id, feature == CC_FEATURE_XFER ? FSMXFR_TYPE_XFR : FSMXFR_TYPE_BLIND_XFR,
                                          FSMXFR_METHOD_REFER, FSMXFR_MODE_TRANSFEREE);
  if (!xcb) return false;
  xcb->xfr_orig = CC_SRC_SIP;
  // The call is already in a transfer. The new record is chained behind the old one and marked
  // pending, and ev_active_release picks it up when the call is released.
  if (existing && fcb->xcb) {
    fcb->xcb->next_xcb = xcb;
    fcb->xcb->remote_pending = 1;
  } else {
    link(fcb, xcb);
  }
  xcb->cns_line = static_cast<uint16_t>(new_line);
  ack_xfer(call_id, line, feature, CC_CAUSE_OK, FSMXFR_METHOD_REFER, xcb->cns_call_id, CC_CAUSE_NORMAL);
  if (feature == CC_FEATURE_XFER) {
    // Held locally only: the far end asked for the transfer and knows.
    cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, call_id, 255, CC_FEATURE_HOLD, nullptr);
    if (!dialstring || !*dialstring) return false;
    cc_feature_data_t data = {};
    sstrncpy(data.newcall.dialstring, dialstring, sizeof(data.newcall.dialstring));
    data.newcall.cause = CC_CAUSE_XFER_REMOTE;
    data.newcall.redirect[1] = FSMXFR_METHOD_REFER;
    data.newcall.redirect[3] = 4;
    cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, xcb->cns_call_id, xcb->cns_line, CC_FEATURE_NEW_CALL, &data);
    if (FSMDebugSM) buginf("TOVAK-FSM: XFR %-4d/%d/%d: %8d: xfer initiated\n", xcb->xfr_id, call_id, xcb->cns_call_id, __LINE__);
    fsm_change_state(fcb, __LINE__, FSMXFR_S_ACTIVE);
    return true;
  }
  // The request was acknowledged above, so the result is true even though the transfer is dropped:
  // false would make the caller send an error.
  if (!dialstring || !*dialstring) {
    cleanup(fcb, __LINE__, true);
    return true;
  }
  // Kept until the present call is released; ev_active_release then places the new call to this
  // number.
  xcb->dialstring = copy_text(dialstring);
  if (!referred_by || !*referred_by) {
    cleanup(fcb, __LINE__, true);
    return true;
  }
  xcb->referred_by = copy_text(referred_by);
  (void)fname;
  fsm_change_state(fcb, __LINE__, FSMXFR_S_ACTIVE);
  return true;
}

// ---- IDLE ----

sm_rcs_t ev_idle_feature(fsm_event_t* event) {
  // Decides by the sender. The user or RCC starts a transfer, the GSM side announces a new call
  // that may be the consultation leg, and the SIP side delivers the far end's transfer requests
  // and NOTIFY reports.
  static const char fname[] = "fsmxfr_ev_idle_feature";
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  const uint32_t feature = msg->feature.feature_id;
  const int src = static_cast<int>(msg->h.src_id);
  fsm_sm_ftr(static_cast<int>(feature), src);
  cc_feature_data_t* data = msg->feature.data_valid ? &msg->feature.data : nullptr;
  const uint16_t call_id = msg->h.call_id;
  const uint16_t line = msg->h.line;

  if ((src == CC_SRC_UI || src == CC_SRC_RCC) && (feature == CC_FEATURE_XFER || feature == CC_FEATURE_BLIND_XFER)) {
    // The mapped id is written back into the message, so the reads below see the id used on this
    // side.
    if (data) data->xfer.target_call_id = fsmshr_map_ui_call_id(data->xfer.target_call_id);
    const uint32_t cause = data ? data->xfer.cause : 0;
    const uint16_t target = data ? data->xfer.target_call_id : 0;
    // The request names an existing call that has a transfer block: the two calls are joined
    // directly and no consultation call is placed.
    if (cause != CC_CAUSE_XFER_CNF && data && target && xfr_fcb(target)) {
      fsmxfr_xcb_t* xcb = get_new_xfr_context(line, call_id, FSMXFR_TYPE_XFR, FSMXFR_METHOD_REFER, FSMXFR_MODE_TRANSFEROR);
      if (!xcb) return SM_RC_END;
      xcb->xfr_orig = src;
      fsm_fcb_rec_t* target_fcb = xfr_fcb(target);
      link(fcb, xcb);
      link(target_fcb, xcb);
      // Changed before replace_leg because that function publishes the record; the view then
      // carries the new type too.
      xcb->type = FSMXFR_TYPE_DIR_XFR;
      replace_leg(xcb, xcb->cns_call_id, target);
      // A shared-line call may have no call data of its own here, so its line comes from the
      // shared-line block.
      if (fcb->dcb) {
        xcb->cns_line = fcb->dcb->line;
      } else if (const fsm_fcb_rec_t* shr = fsm_get_fcb_by_call_id_and_type(call_id, FSM_TYPE_SHR); shr && shr->shrcb) {
        xcb->cns_line = shr->shrcb->line;
      } else {
        if (FSMDebugSM) buginf("TOVAK-%s: %s: No shared line info found\n", "FSM", fname);
        return SM_RC_END;
      }
      fsm_change_state(target_fcb, __LINE__, FSMXFR_S_ACTIVE);
      fsm_change_state(fcb, __LINE__, FSMXFR_S_ACTIVE);
      // Posted after both calls are ACTIVE, since it is the ACTIVE handler that turns DIR_XFER
      // into a transfer request for the SIP side.
      cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, xcb->xfr_call_id, line, CC_FEATURE_DIR_XFER, nullptr);
      return SM_RC_END;
    }
    // A transfer can start only from a connected call. The conference hand-over is exempt, as its
    // legs are supplied by the conference machine.
    if (def_state(call_id) != FSMDEF_S_CONNECTED && cause != CC_CAUSE_XFER_CNF) return SM_RC_END;
    int new_line = 0;
    if (cause != CC_CAUSE_XFER_CNF) {
      // The consultation call needs a free instance and a line. Both are checked before a record
      // is taken, so a refusal leaves nothing to undo.
      if (lsm_get_instances_available_cnt(line, FALSE) <= 0) {
        fsm_display_no_free_lines();
        return SM_RC_END;
      }
      new_line = lsm_get_newcall_line(line);
      if (new_line == 0) {
        lsm_ui_display_notify_str_index(kPhraseNoLine);
        return SM_RC_UNKNOWN_STATE;
      }
    }
    fsmxfr_xcb_t* xcb = get_new_xfr_context(line, call_id,
                                            feature == CC_FEATURE_XFER ? FSMXFR_TYPE_XFR : FSMXFR_TYPE_BLIND_XFR,
                                            FSMXFR_METHOD_REFER, FSMXFR_MODE_TRANSFEROR);
    if (!xcb) return SM_RC_END;
    xcb->xfr_orig = src;
    link(fcb, xcb);
    if (cause == CC_CAUSE_XFER_CNF) {
      // The conference machine hands its two legs over.
      fsm_fcb_rec_t* target_fcb = xfr_fcb(target);
      if (!target_fcb) {
        err_msg("GSM : %s : Cannot find the active xfer\n", fname);
        return SM_RC_END;
      }
      link(target_fcb, xcb);
      // The id reserved for a consultation call is dropped in favour of the conference's other
      // leg.
      replace_leg(xcb, xcb->cns_call_id, target);
      xcb->cns_line = dcb_line(target, line);
      xcb->cnf_xfr = 1;
      fsm_change_state(target_fcb, __LINE__, FSMXFR_S_ACTIVE);
      // Sent as if from the user: in the ACTIVE state this counts as the second press of the
      // transfer key and leads to initiate_xfr. It must therefore be handled after the change to
      // ACTIVE below.
      cc_int_feature(CC_SRC_UI, CC_SRC_GSM, call_id, dcb_line(call_id, line), CC_FEATURE_XFER, nullptr);
    } else {
      xcb->cns_line = static_cast<uint16_t>(new_line);
      // Marks the transferor's hold as not yet confirmed. ev_active_dialstring stores digits while
      // this is set, and the hold acknowledgement clears it.
      if (feature == CC_FEATURE_BLIND_XFER && fcb->dcb) fcb->dcb->active_feature = CC_FEATURE_BLIND_XFER;
      // The hold is posted ahead of the consultation call, so the first call is asked to stop
      // before the second one starts.
      hold_for_transfer(call_id, line,
                        cause == CC_CAUSE_XFER_LOCAL_WITH_DIALSTRING ? CC_HOLD_REASON_ASSISTED_DPARK : CC_HOLD_REASON_XFER);
      // The cause can have this value only if the message carried data, so data is not null in
      // this branch.
      if (cause == CC_CAUSE_XFER_LOCAL_WITH_DIALSTRING) {
        cc_int_dialstring(CC_SRC_GSM, CC_SRC_GSM, xcb->cns_call_id, xcb->cns_line, data->xfer.dialstring, nullptr, 0,
                          CC_DIALED_TYPE_NONE);
      } else {
        cc_feature_data_t newcall = {};
        // The cause given to the new call depends on whether a number came with the request;
        // without one the user still has to dial.
        if (data && data->xfer.dialstring[0]) {
          newcall.newcall.cause = CC_CAUSE_XFER_BY_REMOTE;
          sstrncpy(newcall.newcall.dialstring, data->xfer.dialstring, sizeof(newcall.newcall.dialstring));
        } else {
          newcall.newcall.cause = CC_CAUSE_XFER_LOCAL;
        }
        if (data && data->xfer.global_call_id[0]) {
          sstrncpy(newcall.newcall.global_call_id, data->xfer.global_call_id, sizeof(newcall.newcall.global_call_id));
        }
        // Ties the new call to the one it was started from.
        newcall.newcall.prim_call_id = xcb->xfr_call_id;
        newcall.newcall.hold_resume_reason = CC_HOLD_REASON_XFER;
        cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, xcb->cns_call_id, xcb->cns_line, CC_FEATURE_NEW_CALL, &newcall);
      }
      if (FSMDebugSM) buginf("TOVAK-FSM: XFR %-4d/%d/%d: %8d: xfer initiated\n", xcb->xfr_id, xcb->xfr_call_id, xcb->cns_call_id, __LINE__);
    }
    fsm_change_state(fcb, __LINE__, FSMXFR_S_ACTIVE);
    return SM_RC_END;
  }

  if (src == CC_SRC_GSM) {
    // NEW_CALL is the one feature from the GSM side that can bring an idle call into a transfer.
    if (feature != CC_FEATURE_NEW_CALL) {
      fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
      return SM_RC_DEF_CONT;
    }
    // A call that replaces another one is not a consultation leg, even if its id were found in a
    // record.
    if (data && data->newcall.cause == CC_CAUSE_REPLACE && data->newcall.replace_call_id) {
      fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
      return SM_RC_CONT;
    }
    // This is how the consultation call joins. If call 5 is transferred and 7 was reserved, the
    // NEW_CALL posted for 7 arrives here, the record is found by that id, and 7 becomes ACTIVE
    // next to 5.
    if (fsmxfr_xcb_t* xcb = fsmxfr_get_xcb_by_call_id(call_id)) {
      link(fcb, xcb);
      fsm_change_state(fcb, __LINE__, FSMXFR_S_ACTIVE);
    }
    return SM_RC_CONT;
  }

  if ((src == CC_SRC_UI || src == CC_SRC_RCC) && feature == CC_FEATURE_DIR_XFER) {
    fsm_fcb_rec_t* fcbs = fsm_fcb_table();
    // First choice: a transfer already under way takes this call as its second party in place of
    // the consultation call.
    for (int i = 0; s_xcbs && i < FSMXFR_MAX_XCBS; ++i) {
      if (!s_xcbs[i].xfr_id) continue;
      fsm_fcb_rec_t* xfr = xfr_fcb(s_xcbs[i].xfr_call_id);
      if (!xfr || xfr->state != FSMXFR_S_ACTIVE) continue;
      fsmxfr_xcb_t* xcb = xfr->xcb;
      if (!xcb) {
        err_msg("GSM : %s : Cannot find the active xfer\n", fname);
        return SM_RC_END;
      }
      // Has to precede replace_leg, which overwrites the id of the call being ended.
      cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, xcb->cns_call_id, xcb->cns_line, CC_FEATURE_END_CALL, nullptr);
      replace_leg(xcb, xcb->cns_call_id, call_id);
      link(fcb, xcb);
      cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, xcb->xfr_call_id, xcb->xfr_line, CC_FEATURE_DIR_XFER, nullptr);
      return SM_RC_END;
    }
    // No transfer is active: the selected (or connected) call is the other party, when it
    // already belongs to a transfer on this line.
    (void)fcbs;
    fsm_fcb_rec_t* connected = nullptr;
    fsm_fcb_rec_t* selected = nullptr;
    fsm_get_fcb_by_selected_or_connected_call_fcb(call_id, &connected, &selected);
    // A selected call takes precedence over a connected one. With more than one call selected,
    // this call must be among them, or the request is not taken here.
    fsm_fcb_rec_t* other = selected ? selected : connected;
    const fsmdef_dcb_t* own = fsmdef_get_dcb_by_call_id(call_id);
    if (!other || (fsmutil_get_num_selected_calls() > 1 && !(own && own->selected))) return SM_RC_CONT;
    const fsm_fcb_rec_t* other_xfr = xfr_fcb(other->call_id);
    // The other call must already have a transfer record, and on this same line.
    if (!other_xfr || !other_xfr->xcb || other_xfr->xcb->xfr_line != line) {
      err_msg("GSM : %s : Cannot find the active xfer\n", fname);
      return SM_RC_CONT;
    }
    fsmxfr_xcb_t* xcb = get_new_xfr_context(line, call_id, FSMXFR_TYPE_DIR_XFR, FSMXFR_METHOD_REFER, FSMXFR_MODE_TRANSFEROR);
    if (!xcb) return SM_RC_CONT;
    xcb->xfr_orig = src;
    replace_leg(xcb, xcb->cns_call_id, other->call_id);
    link(fcb, xcb);
    link(xfr_fcb(other->call_id), xcb);
    cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, call_id, line, CC_FEATURE_DIR_XFER, nullptr);
    fsm_change_state(fcb, __LINE__, FSMXFR_S_ACTIVE);
    return SM_RC_END;
  }

  if (src == CC_SRC_SIP) {
    if (feature == CC_FEATURE_NOTIFY) {
      // NOTIFY serves other subscriptions too; only reports about transfers are taken here.
      if (!data || data->notify.subscription != CC_SUBSCRIPTIONS_XFER) return SM_RC_CONT;
      cc_feature_data_t notify = {};
      notify.notify.subscription = CC_SUBSCRIPTIONS_XFER;
      notify.notify.method = FSMXFR_METHOD_REFER;
      notify.notify.failed = data->notify.failed;
      notify.notify.response_code = data->notify.response_code;
      notify.notify.related_call_id = data->notify.related_call_id;
      notify.notify.final = 1;
      // A report that names a related call is passed on to that call's dialog as a final one.
      // Without a related call, success ends this call and failure leaves it as it is.
      if (data->notify.related_call_id) {
        cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, data->notify.related_call_id, line, CC_FEATURE_NOTIFY, &notify);
        return SM_RC_CONT;
      }
      if (data->notify.failed) return SM_RC_CONT;
      if (fcb->dcb) end_call(fcb->dcb->call_id, fcb->dcb->line, CC_CAUSE_OK);
      return SM_RC_END;
    }
    if (feature == CC_FEATURE_XFER || feature == CC_FEATURE_BLIND_XFER) {
      if (!data) return SM_RC_END;
      const cc_feature_data_xfer_t& xfer = data->xfer;
      if (xfer.method == FSMXFR_METHOD_REFER && xfer.cause == CC_CAUSE_XFER_REMOTE && xfer.target_call_id) {
        // The new call replaces this one: this phone is the transfer target.
        fsmxfr_xcb_t* xcb = get_new_xfr_context(line, call_id, feature == CC_FEATURE_XFER ? FSMXFR_TYPE_XFR : FSMXFR_TYPE_BLIND_XFR,
                                                FSMXFR_METHOD_REFER, FSMXFR_MODE_TARGET);
        if (!xcb) return SM_RC_END;
        xcb->xfr_orig = src;
        link(fcb, xcb);
        // The transferor leg is the new call and the consultation leg the call it replaces;
        // ev_active_proceeding depends on that when it ends the other call.
        replace_leg(xcb, xcb->cns_call_id, xfer.target_call_id);
        ack_xfer(call_id, line, feature, CC_CAUSE_XFER_REMOTE, FSMXFR_METHOD_REFER, 0, CC_CAUSE_NORMAL);
        fsm_change_state(fcb, __LINE__, FSMXFR_S_ACTIVE);
        return SM_RC_END;
      }
      if (xfer.method == FSMXFR_METHOD_REFER) {
        const int state = def_state(call_id);
        const bool settled = state == FSMDEF_S_CONNECTED || state == FSMDEF_S_CONNECTED_MEDIA_PEND ||
                             state == FSMDEF_S_HOLD_PENDING || state == FSMDEF_S_HOLDING || state == FSMDEF_S_RESUME_PENDING;
        // Just a call that is connected, on hold or between the two can be transferred by the far
        // end. In other states remote_transfer is not tried, and the request is refused with an
        // error.
        if (settled && remote_transfer(fcb, feature, call_id, line, xfer.dialstring, xfer.referred_by)) return SM_RC_END;
        ack_xfer(call_id, line, feature, CC_CAUSE_ERROR, FSMXFR_METHOD_REFER, 0, CC_CAUSE_ERROR);
        return SM_RC_END;
      }
      if (xfer.method == FSMXFR_METHOD_BYE_ALSO && xfer.cause == CC_CAUSE_XFER_REMOTE) {
        fsmxfr_xcb_t* xcb = get_new_xfr_context(line, call_id, feature == CC_FEATURE_XFER ? FSMXFR_TYPE_XFR : FSMXFR_TYPE_BLIND_XFR,
                                                FSMXFR_METHOD_BYE_ALSO, FSMXFR_MODE_TRANSFEREE);
        if (!xcb) return SM_RC_END;
        xcb->xfr_orig = src;
        link(fcb, xcb);
        ack_xfer(call_id, line, feature, CC_CAUSE_OK, FSMXFR_METHOD_BYE_ALSO, xcb->cns_call_id, CC_CAUSE_NORMAL);
        // Nothing to call: the record is dropped again although the request was acknowledged. With
        // a number, it waits in the record for the release of this call.
        if (!xfer.dialstring[0]) {
          cancel_and_cleanup(fcb, xcb, line, 1);
        } else {
          xcb->dialstring = copy_text(xfer.dialstring);
          fsm_change_state(fcb, __LINE__, FSMXFR_S_ACTIVE);
        }
      }
      return SM_RC_END;
    }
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

// Declared ahead because ev_idle_dialstring hands its event straight to it.
sm_rcs_t ev_active_dialstring(fsm_event_t* event);

// A setup whose call id is already in a record belongs to that transfer, so the block joins it.
// Other calls are not affected.
sm_rcs_t ev_idle_setup(fsm_event_t* event) {
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmxfr_xcb_t* xcb = fsmxfr_get_xcb_by_call_id(event->msg->h.call_id);
  if (!xcb) return SM_RC_DEF_CONT;
  link(fcb, xcb);
  fsm_change_state(fcb, __LINE__, FSMXFR_S_ACTIVE);
  return SM_RC_CONT;
}

sm_rcs_t ev_idle_dialstring(fsm_event_t* event) {
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmxfr_xcb_t* xcb = fsmxfr_get_xcb_by_call_id(event->msg->h.call_id);
  if (!xcb) return SM_RC_CONT;
  link(fcb, xcb);
  fsm_change_state(fcb, __LINE__, FSMXFR_S_ACTIVE);
  // The event that made the block join also carries the digits, so the ACTIVE handler must see it
  // as well or they would be lost.
  return ev_active_dialstring(event);
}

// ---- ACTIVE ----

sm_rcs_t ev_active_dialstring(fsm_event_t* event) {
  static const char fname[] = "fsmxfr_ev_active_dialstring";
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  const char* dialstring = msg->dialstring.dialstring;
  if (!dialstring[0]) {
    if (FSMDebugSM) buginf("TOVAK-%s: %d/%d, %s: dialstring= %c\n", "FSM", msg->h.line, msg->h.call_id, fname, ' ');
    return SM_RC_END;
  }
  if (FSMDebugSM) buginf("TOVAK-%s: %d/%d, %s: dialstring= %s\n", "FSM", msg->h.line, msg->h.call_id, fname, dialstring);
  fsmxfr_xcb_t* xcb = fcb->xcb;
  fsmdef_dcb_t* xfr_dcb = xcb ? fsmdef_get_dcb_by_call_id(xcb->xfr_call_id) : nullptr;
  // Digits are of no use without both the record and the transferor's call data, which is read
  // next.
  if (!xcb || !xfr_dcb) return SM_RC_END;
  if (xfr_dcb->active_feature == CC_FEATURE_BLIND_XFER) {
    // The transferor's hold is not confirmed yet: the digits wait for it.
    free_text(&xcb->xfer_dialstring);
    // Newer digits replace the stored ones; the old text is freed first.
    xcb->xfer_dialstring = copy_text(dialstring);
    if (!xcb->xfer_dialstring) err_msg("GSM : %d/%d : %s : unable to copy dialstring\n", msg->h.line, msg->h.call_id, fname);
    return SM_RC_END;
  }
  if (xcb->type == FSMXFR_TYPE_BLIND_XFR) lsm_set_hold_ringback_status(xcb->cns_call_id, FALSE);
  // In a consultation transfer the digits simply dial the second call. Past this point there is
  // only a blind transfer's consultation leg, whose digits name the destination.
  if (!(xcb->type == FSMXFR_TYPE_BLIND_XFR && msg->h.call_id == xcb->cns_call_id)) return SM_RC_CONT;
  if (xcb->method != FSMXFR_METHOD_BYE_ALSO && xcb->method != FSMXFR_METHOD_REFER) return SM_RC_END;
  // The consultation call of a blind transfer is not placed. It is ended, and its digits go out in
  // the transfer request on the transferor's call with target 0.
  end_call(xcb->cns_call_id, xcb->cns_line, CC_CAUSE_NORMAL);
  send_xfer(xcb, xcb->xfr_call_id, msg->h.line, xcb->method, 0, dialstring,
            xcb->type == FSMXFR_TYPE_XFR ? CC_FEATURE_XFER : CC_FEATURE_BLIND_XFER);
  if (FSMDebugSM) buginf("TOVAK-FSM: XFR %-4d/%d/%d: %8d: xfer initiated\n", xcb->xfr_id, xcb->xfr_call_id, xcb->cns_call_id, __LINE__);
  return SM_RC_END;
}

// NOTIFY reports of the SIP side about a transfer in progress.
void active_notify(fsm_fcb_rec_t* fcb, cc_msg_t* msg, const cc_feature_data_t* data) {
  // Sorts the report by the record's type and method. The caller has already checked that the
  // record and data are present.
  fsmxfr_xcb_t* xcb = fcb->xcb;
  const fsmdef_dcb_t* dcb = fcb->dcb;
  const uint16_t call_id = msg->h.call_id;
  const uint16_t line = msg->h.line;
  if (dcb) cc_int_feature_ack(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, CC_FEATURE_NOTIFY, nullptr, CC_CAUSE_NORMAL);
  const bool failed = data->notify.failed != 0;
  if (xcb->type == FSMXFR_TYPE_XFR && xcb->method == FSMXFR_METHOD_REFER) {
    // A report on the consultation leg is about the new call, so it is relayed to the related
    // call, or to the transferor call when none is named.
    if (call_id == xcb->cns_call_id) {
      cc_feature_data_t notify = {};
      notify.notify.subscription = CC_SUBSCRIPTIONS_XFER;
      notify.notify.method = FSMXFR_METHOD_REFER;
      notify.notify.failed = data->notify.failed;
      notify.notify.response_code = data->notify.response_code;
      notify.notify.related_call_id = data->notify.related_call_id;
      notify.notify.final = 1;
      const uint16_t to = data->notify.related_call_id ? data->notify.related_call_id : xcb->xfr_call_id;
      cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, to, line, CC_FEATURE_NOTIFY, &notify);
      return;
    }
    if (call_id != xcb->xfr_call_id) return;
    const uint16_t xfr_call = xcb->xfr_call_id;
    const uint16_t cns_call = xcb->cns_call_id;
    if (failed) {
      show_failure(xfr_call, dcb_line(xfr_call, xcb->xfr_line));
      fsmxfr_mark_dcb_for_xfr_complete(xfr_call, cns_call, FALSE);
      feature_cancel(xcb, xcb->xfr_line, xfr_call, cns_call, 1);
      if (cns_call) {
        show_failure(cns_call, dcb_line(cns_call, xcb->cns_line));
        // The consultation call was put on hold for the transfer; after a failure the user gets it
        // back.
        cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, cns_call, dcb_line(cns_call, xcb->cns_line), CC_FEATURE_RESUME, nullptr);
      }
      if (xcb->cnf_xfr) {
        end_call(xfr_call, dcb_line(xfr_call, xcb->xfr_line), CC_CAUSE_NORMAL);
        end_call(cns_call, dcb_line(cns_call, xcb->cns_line), CC_CAUSE_NORMAL);
      }
      cleanup(fcb, __LINE__, true);
      return;
    }
    // Both calls are marked complete before the transferor call is ended, so the mark is in place
    // when the end is handled.
    fsmxfr_mark_dcb_for_xfr_complete(xfr_call, cns_call, TRUE);
    end_call(xfr_call, dcb_line(xfr_call, xcb->xfr_line), CC_CAUSE_OK);
    cleanup(fcb, __LINE__, true);
    return;
  }
  if (xcb->type == FSMXFR_TYPE_XFR && xcb->method == FSMXFR_METHOD_BYE_ALSO) {
    const uint16_t dcb_line_of_msg = dcb ? dcb->line : line;
    cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, xcb->cns_call_id, dcb_line_of_msg, CC_FEATURE_END_CALL, nullptr);
    cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, xcb->xfr_call_id, dcb_line_of_msg, CC_FEATURE_END_CALL, nullptr);
    return;
  }
  if (xcb->type == FSMXFR_TYPE_DIR_XFR) {
    const uint16_t xfr_call = xcb->xfr_call_id;
    const uint16_t cns_call = xcb->cns_call_id;
    if (!failed) {
      // Complete: ending the transferor must not cancel the transfer (at the server and to
      // the application) as an abandoned one would be.
      xcb->xfer_comp_req = 1;
      fsmxfr_mark_dcb_for_xfr_complete(xfr_call, cns_call, TRUE);
      end_call(xfr_call, dcb_line(xfr_call, xcb->xfr_line), CC_CAUSE_OK);
    } else {
      // A failed direct transfer shows the failure on both calls but leaves them and the record in
      // place, unless they came from a conference.
      show_failure(xfr_call, dcb_line(xfr_call, xcb->xfr_line));
      show_failure(cns_call, dcb_line(cns_call, xcb->cns_line));
    }
    if (xcb->cnf_xfr) {
      end_call(xfr_call, dcb_line(xfr_call, xcb->xfr_line), CC_CAUSE_NORMAL);
      end_call(cns_call, dcb_line(cns_call, xcb->cns_line), CC_CAUSE_NORMAL);
    }
    return;
  }
  if (xcb->type == FSMXFR_TYPE_BLIND_XFR && xcb->method == FSMXFR_METHOD_REFER) {
    // On failure the transfer is dropped and the held call resumed. On success the call is ended,
    // and the blind branch of the END_CALL case releases its leg.
    if (failed) {
      cleanup(fcb, __LINE__, true);
      cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, call_id, line, CC_FEATURE_RESUME, nullptr);
    } else {
      fsmxfr_mark_dcb_for_xfr_complete(xcb->xfr_call_id, xcb->cns_call_id, TRUE);
      end_call(call_id, line, CC_CAUSE_OK);
    }
    return;
  }
  if (xcb->type == FSMXFR_TYPE_BLIND_XFR && xcb->method == FSMXFR_METHOD_BYE_ALSO) end_call(call_id, line, CC_CAUSE_OK);
}

sm_rcs_t ev_active_feature(fsm_event_t* event) {
  static const char fname[] = "fsmxfr_ev_active_feature";
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  const uint32_t feature = msg->feature.feature_id;
  const int src = static_cast<int>(msg->h.src_id);
  fsm_sm_ftr(static_cast<int>(feature), src);
  fsmxfr_xcb_t* xcb = fcb->xcb;
  if (!xcb) {
    err_msg("GSM : %s : Cannot find the active xfer\n", fname);
    return SM_RC_CONT;
  }
  cc_feature_data_t* data = msg->feature.data_valid ? &msg->feature.data : nullptr;
  const bool xfer_feature = feature == CC_FEATURE_XFER || feature == CC_FEATURE_BLIND_XFER;
  // The result for paths without a special rule: SM_RC_END for the transfer features and NOTIFY,
  // which belong to this machine, and SM_RC_CONT for the others.
  const sm_rcs_t done = xfer_feature || feature == CC_FEATURE_NOTIFY ? SM_RC_END : SM_RC_CONT;
  if (feature == CC_FEATURE_NOTIFY && data && data->notify.subscription != CC_SUBSCRIPTIONS_XFER) return SM_RC_CONT;
  const uint16_t call_id = msg->h.call_id;

  if (src == CC_SRC_GSM) {
    switch (feature) {
      case CC_FEATURE_HOLD:
        if (fcb->dcb) ui_set_local_hold(fcb->dcb->line, fcb->dcb->call_id);
        if (data) data->hold.call_info.protect = 1;
        return SM_RC_CONT;
      case CC_FEATURE_END_CALL: {
        const uint32_t cause = data ? data->endcall.cause : static_cast<uint32_t>(CC_CAUSE_NORMAL);
        // initiate_xfr uses this cause when it ends an unanswered consultation call. xfer_comp_req
        // is 1 in that case, so the calls are marked complete; otherwise the call just found no
        // answer and the transfer is cancelled. Only this leg is cleaned, so the transferor can
        // still receive the result.
        if (xcb->type == FSMXFR_TYPE_XFR && cause == CC_CAUSE_NO_USER_RESP) {
          if (FSMDebugSM) buginf("TOVAK-%s: %s: Xfer type =%d\n", "FSM", fname, xcb->type);
          char text[128];
          if (platGetPhraseText(1, text, 127) == 0) lsm_ui_display_status(text, xcb->xfr_line, xcb->xfr_call_id);
          if (xcb->xfer_comp_req) {
            fsmxfr_mark_dcb_for_xfr_complete(xcb->xfr_call_id, xcb->cns_call_id, TRUE);
          } else {
            feature_cancel(xcb, xcb->xfr_line, xcb->xfr_call_id, xcb->cns_call_id, 1);
          }
          cleanup(fcb, __LINE__, false);
        } else if (xcb->type == FSMXFR_TYPE_BLIND_XFR) {
          cleanup(fcb, __LINE__, false);
        } else if (xcb->mode != FSMXFR_MODE_TARGET) {
          // Outside a blind transfer, a target keeps its record here, since ending the replaced
          // call is part of its normal course. For the other modes the transfer ends with the
          // call, and a cancel goes out unless completion was already requested.
          if (!xcb->xfer_comp_req) feature_cancel(xcb, xcb->xfr_line, xcb->xfr_call_id, xcb->cns_call_id, 1);
          cleanup(fcb, __LINE__, true);
        }
        return SM_RC_CONT;
      }
      case CC_FEATURE_DIR_XFER: {
        const char* number = far_party_num(fsmdef_get_dcb_by_call_id(xcb->cns_call_id));
        if (number && *number) {
          // The method sent is DIR_XFER and not the REFER stored in the record, so the SIP side
          // can tell the two apart.
          send_xfer(xcb, call_id, msg->h.line, FSMXFR_METHOD_DIR_XFER, xcb->cns_call_id, number);
        } else {
          cancel_and_cleanup(fcb, xcb, xcb->xfr_line, 1);
        }
        return SM_RC_END;
      }
      default:
        return done;
    }
  }

  if (src == CC_SRC_UI || src == CC_SRC_RCC) {
    switch (feature) {
      case CC_FEATURE_XFER: {
        if (g_DEFDebug) buginf("TOVAK-%s: %s: ACTIVE XFER call_id = %d, cns_id = %d, t_id=%d\n", "FSM", fname, call_id, xcb->cns_call_id, data ? data->xfer.target_call_id : 0);
        // The user picked a call other than the consultation call. It takes that leg, and if it
        // exists the transfer goes on as a direct one.
        if (data && data->xfer.target_call_id && data->xfer.target_call_id != xcb->cns_call_id) {
          const uint16_t target = fsmshr_map_ui_call_id(data->xfer.target_call_id);
          replace_leg(xcb, xcb->cns_call_id, target);
          if (def_fcb(target)) {
            if (g_DEFDebug) buginf("TOVAK-%s: %s: INVOKE ACTIVE XFER call_id = %d, t_id=%d\n", "FSM", fname, call_id, target);
            cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, xcb->xfr_call_id, xcb->xfr_line, CC_FEATURE_DIR_XFER, nullptr);
          }
          return SM_RC_END;
        }
        if (xcb->method == FSMXFR_METHOD_BYE_ALSO || xcb->method == FSMXFR_METHOD_REFER) {
          // Copied because initiate_xfr may cancel the transfer and set the record's ids to 0.
          const uint16_t cns = xcb->cns_call_id;
          initiate_xfr(fcb);
          lsm_set_hold_ringback_status(cns, FALSE);
        } else {
          fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
        }
        return SM_RC_END;
      }
      case CC_FEATURE_HOLD: {
        const uint32_t reason = data ? data->hold.call_info.flags : static_cast<uint32_t>(CC_HOLD_REASON_NONE);
        // Holds that belong to the transfer itself are protected and leave it running, and so does
        // one asked for by RCC below. Another hold by the user means the transfer is abandoned.
        if (data && (reason == CC_HOLD_REASON_XFER || reason == CC_HOLD_REASON_SWAP || reason == CC_HOLD_REASON_INTERNAL)) {
          data->hold.call_info.protect = 1;
          return SM_RC_CONT;
        }
        if (data && reason == CC_HOLD_REASON_RCC) return SM_RC_CONT;
        if (g_DEFDebug) buginf("TOVAK-%s: %s: Invoke hold call_id = %d t_call_id=%d\n", "FSM", fname, xcb->xfr_call_id, xcb->cns_call_id);
        ui_terminate_feature(xcb->xfr_line, xcb->xfr_call_id, xcb->cns_call_id);
        cancel_and_cleanup(fcb, xcb, xcb->xfr_line, 1);
        return SM_RC_CONT;
      }
      case CC_FEATURE_RESUME:
        // Resuming the held call cancels the transfer only if RCC started it; otherwise the record
        // stays.
        if (xcb->xfr_orig == CC_SRC_RCC) {
          if (xcb->type == FSMXFR_TYPE_XFR || xcb->type == FSMXFR_TYPE_BLIND_XFR) {
            cancel_and_cleanup(fcb, xcb, xcb->xfr_line, 1);
          } else {
            fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
          }
        }
        return SM_RC_CONT;
      case CC_FEATURE_END_CALL: {
        // The user gives up the call placed at the far end's request, so the transferor is told by
        // a final, failed NOTIFY. It must go out before the cleanup, which clears the transferor's
        // id.
        if (xcb->mode == FSMXFR_MODE_TRANSFEREE && call_id == xcb->cns_call_id) {
          if (const fsmdef_dcb_t* xfr_dcb = fsmdef_get_dcb_by_call_id(xcb->xfr_call_id)) {
            cc_feature_data_t notify = {};
            notify.notify.subscription = CC_SUBSCRIPTIONS_XFER;
            notify.notify.method = FSMXFR_METHOD_REFER;
            notify.notify.failed = 1;
            notify.notify.final = 1;
            cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, xfr_dcb->call_id, xfr_dcb->line, CC_FEATURE_NOTIFY, &notify);
          }
        }
        lsm_set_hold_ringback_status(xcb->cns_call_id, TRUE);
        cancel_and_cleanup(fcb, xcb, xcb->xfr_line, 1);
        return SM_RC_CONT;
      }
      case CC_FEATURE_CANCEL:
        // Cause 0 makes feature_cancel also end legs that are still ringing and not selected.
        cancel_and_cleanup(fcb, xcb, xcb->xfr_line, 0);
        return SM_RC_END;
      default:
        fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
        return done;
    }
  }

  if (src == CC_SRC_SIP) {
    if (xfer_feature && data && data->xfer.cause == CC_CAUSE_XFER_REMOTE) {
      const uint16_t line = fcb->dcb ? fcb->dcb->line : msg->h.line;
      if (data->xfer.method == FSMXFR_METHOD_REFER) {
        // The call is already in a transfer, so remote_transfer chains a second record behind this
        // one.
        if (!remote_transfer(fcb, feature, call_id, line, data->xfer.dialstring, data->xfer.referred_by)) {
          ack_xfer(call_id, line, feature, CC_CAUSE_ERROR, FSMXFR_METHOD_REFER, 0, CC_CAUSE_ERROR);
        }
      } else if (data->xfer.method == FSMXFR_METHOD_BYE_ALSO) {
        ack_xfer(call_id, line, feature, CC_CAUSE_OK, FSMXFR_METHOD_BYE_ALSO, 0, CC_CAUSE_NORMAL);
        if (data->xfer.dialstring[0]) {
          free_text(&xcb->dialstring);
          xcb->dialstring = copy_text(data->xfer.dialstring);
          // Tells ev_active_release to take a fresh id for the new call, since the ids in this
          // record belong to the transfer in progress.
          xcb->remote_pending = 1;
        } else {
          cancel_and_cleanup(fcb, xcb, xcb->xfr_line, 1);
        }
      }
      return SM_RC_END;
    }
    if (feature == CC_FEATURE_NOTIFY) {
      if (data) active_notify(fcb, msg, data);
      return SM_RC_END;
    }
    if (feature == CC_FEATURE_CALL_PRESERVATION) {
      if (g_DEFDebug) buginf("TOVAK-%s: %s: Preservation call_id = %d t_call_id=%d\n", "FSM", fname, xcb->xfr_call_id, xcb->cns_call_id);
      ui_terminate_feature(xcb->xfr_line, xcb->xfr_call_id, xcb->cns_call_id);
      cancel_and_cleanup(fcb, xcb, xcb->xfr_line, 1);
      return SM_RC_CONT;
    }
    fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
    return done;
  }
  fsm_sm_ignore_src(fcb, __LINE__, src);
  return done;
}

sm_rcs_t ev_active_feature_ack(fsm_event_t* event) {
  static const char fname[] = "fsmxfr_ev_active_feature_ack";
  cc_msg_t* msg = event->msg;
  fsm_fcb_rec_t* fcb = event->fcb;
  const uint32_t feature = msg->feature_ack.feature_id;
  const uint32_t cause = msg->feature_ack.cause;
  const int src = static_cast<int>(msg->h.src_id);
  fsm_sm_ftr(static_cast<int>(feature), src);
  const sm_rcs_t done = feature == CC_FEATURE_XFER || feature == CC_FEATURE_BLIND_XFER ? SM_RC_END : SM_RC_CONT;
  fsmxfr_xcb_t* xcb = fcb->xcb;
  if (!xcb) {
    err_msg("GSM : %s : Cannot find the active xfer\n", fname);
    return done;
  }
  if (src != CC_SRC_GSM && src != CC_SRC_SIP) {
    fsm_sm_ignore_src(fcb, __LINE__, src);
    return done;
  }
  const uint16_t call_id = msg->h.call_id;
  switch (feature) {
    case CC_FEATURE_HOLD: {
      // Not a final answer: the hold is still being worked on, so the transfer waits.
      if (cause == CC_CAUSE_REQUEST_PENDING) {
        fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
        return done;
      }
      fsmdef_dcb_t* xfr_dcb = fsmdef_get_dcb_by_call_id(xcb->xfr_call_id);
      if (xcb->type == FSMXFR_TYPE_BLIND_XFR && call_id == xcb->xfr_call_id && xfr_dcb) {
        // Must come before the stored digits are sent: ev_active_dialstring would otherwise store
        // them again. They now go to the consultation call as if the user had just dialled them.
        xfr_dcb->active_feature = CC_FEATURE_NONE;
        if (xcb->xfer_dialstring) {
          cc_int_dialstring(CC_SRC_UI, CC_SRC_GSM, xcb->cns_call_id, xfr_dcb->line, xcb->xfer_dialstring, nullptr, 0,
                            CC_DIALED_TYPE_NONE);
          free_text(&xcb->xfer_dialstring);
        }
        return done;
      }
      // Holds made to start a consultation are acknowledged here as well; without a completion
      // request there is nothing more to do.
      if (!xcb->xfer_comp_req) return done;
      if (cause == CC_CAUSE_ERROR) {
        show_failure(xcb->xfr_call_id, dcb_line(xcb->xfr_call_id, xcb->xfr_line));
        show_failure(xcb->cns_call_id, dcb_line(xcb->cns_call_id, xcb->cns_line));
        cancel_and_cleanup(fcb, xcb, xcb->xfr_line, 1);
        return done;
      }
      if (xcb->type != FSMXFR_TYPE_XFR) return done;
      const fsmdef_dcb_t* cns_dcb = fsmdef_get_dcb_by_call_id(xcb->cns_call_id);
      const char* number = nullptr;
      // Example with transferor 5 and consultation 7: initiate_xfr holds 7, and its
      // acknowledgement sends the transfer on call 5. If 7 was on hold already, the hold went to
      // 5, and its acknowledgement counts only while 7 is in HOLDING.
      if (call_id == xcb->cns_call_id) {
        number = dialed_num(cns_dcb);
      } else if (call_id == xcb->xfr_call_id && def_state(xcb->cns_call_id) == FSMDEF_S_HOLDING) {
        number = dialed_num(cns_dcb);
      } else {
        return done;
      }
      if (number && *number && xfr_dcb) {
        send_xfer(xcb, xfr_dcb->call_id, xfr_dcb->line, xcb->method, xcb->cns_call_id, number);
      } else {
        cancel_and_cleanup(fcb, xcb, xcb->xfr_line, 1);
      }
      return done;
    }
    case CC_FEATURE_XFER:
      if (cause != CC_CAUSE_OK) {
        // A plain error for a blind REFER whose consultation leg is already detached does not
        // cancel the record. Other failures are shown on both calls and cancel the transfer.
        const bool keep = xcb->type == FSMXFR_TYPE_BLIND_XFR && xcb->method == FSMXFR_METHOD_REFER && xcb->cns_call_id == 0 &&
                          cause == CC_CAUSE_ERROR;
        if (!keep) {
          show_failure(xcb->xfr_call_id, dcb_line(xcb->xfr_call_id, xcb->xfr_line));
          show_failure(xcb->cns_call_id, dcb_line(xcb->cns_call_id, xcb->cns_line));
          cancel_and_cleanup(fcb, xcb, xcb->xfr_line, 1);
        }
      } else {
        fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
      }
      return done;
    case CC_FEATURE_BLIND_XFER:
      if (xcb->type == FSMXFR_TYPE_BLIND_XFR) {
        const cc_feature_data_t* data = msg->feature_ack.data_valid ? &msg->feature_ack.data : nullptr;
        // An acknowledgement without data is treated like one with another method and is ignored.
        if (data && data->xfer.method == FSMXFR_METHOD_REFER) {
          if (cause != CC_CAUSE_OK) cancel_and_cleanup(fcb, xcb, xcb->xfr_line, 1);
        } else {
          fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
        }
      }
      return done;
    default:
      fsm_sm_ignore_ftr(fcb, __LINE__, static_cast<int>(feature));
      return done;
  }
}

sm_rcs_t ev_active_proceeding(fsm_event_t* event) {
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmxfr_xcb_t* xcb = fcb->xcb;
  const uint16_t call_id = event->msg->h.call_id;
  // Only a transfer target acts here: its new call is under way, so the call it replaces can be
  // ended.
  if (!xcb || xcb->mode != FSMXFR_MODE_TARGET) return SM_RC_CONT;
  const bool transferor = call_id == xcb->xfr_call_id;
  const uint16_t other = transferor ? xcb->cns_call_id : xcb->xfr_call_id;
  const uint16_t other_line = transferor ? xcb->cns_line : xcb->xfr_line;
  end_call(other, other_line, CC_CAUSE_REPLACE);
  const fsm_fcb_rec_t* other_def = def_fcb(other);
  auto talking = [](int state) {
    return state == FSMDEF_S_CONNECTED || state == FSMDEF_S_CONNECTED_MEDIA_PEND || state == FSMDEF_S_RESUME_PENDING;
  };
  // The end was posted just above, so the old call's state may have moved on already; old_state
  // covers that. If the user was talking on it, the new call is answered for them.
  if (other_def && (talking(other_def->state) || talking(other_def->old_state))) {
    cc_int_feature(CC_SRC_UI, CC_SRC_GSM, call_id, event->msg->h.line, CC_FEATURE_ANSWER, nullptr);
  }
  return SM_RC_CONT;
}

sm_rcs_t ev_active_connected_ack(fsm_event_t* event) {
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmxfr_xcb_t* xcb = fcb->xcb;
  // The replacing call is up, so the target's part is over. Just this leg is cleaned; the replaced
  // call leaves the record when it ends.
  if (xcb && xcb->mode == FSMXFR_MODE_TARGET) {
    feature_cancel(xcb, xcb->xfr_line, xcb->xfr_call_id, xcb->cns_call_id, 1);
    cleanup(fcb, __LINE__, false);
  }
  return SM_RC_CONT;
}

sm_rcs_t ev_active_release_complete(fsm_event_t* event) {
  cleanup(event->fcb, __LINE__, true);
  return SM_RC_CONT;
}

sm_rcs_t ev_active_onhook(fsm_event_t* event) {
  static const char fname[] = "fsmxfr_ev_active_onhook";
  fsm_fcb_rec_t* fcb = event->fcb;
  cc_msg_t* msg = event->msg;
  fsmxfr_xcb_t* xcb = fcb->xcb;
  if (!xcb) {
    err_msg("GSM : %s : Cannot find the active xfer\n", fname);
    return SM_RC_CONT;
  }
  const uint16_t call_id = msg->h.call_id;
  if (xcb->cnf_xfr) {
    // Cleared before the other leg is ended, so that the other leg's own release does not try to
    // end this call in turn.
    xcb->cnf_xfr = 0;
    const uint16_t other = fsmxfr_get_other_call_id(xcb, call_id);
    const fsm_fcb_rec_t* other_xfr = xfr_fcb(other);
    cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, other, other_xfr ? dcb_line(other, 0) : 0, CC_FEATURE_END_CALL, nullptr);
    cleanup(fcb, __LINE__, true);
    return SM_RC_CONT;
  }
  if (xcb->mode == FSMXFR_MODE_TRANSFEREE && call_id == xcb->cns_call_id) {
    if (const fsmdef_dcb_t* xfr_dcb = fsmdef_get_dcb_by_call_id(xcb->xfr_call_id)) {
      cc_feature_data_t notify = {};
      notify.notify.subscription = CC_SUBSCRIPTIONS_XFER;
      notify.notify.method = FSMXFR_METHOD_REFER;
      notify.notify.failed = 1;
      notify.notify.final = 1;
      cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, xfr_dcb->call_id, xfr_dcb->line, CC_FEATURE_NOTIFY, &notify);
    }
    const int cns_state = def_state(xcb->cns_call_id);
    // Saved because the cancel below may clear the record, while the held first call still has to
    // be ended.
    const uint16_t xfr_call = xcb->xfr_call_id;
    const uint16_t xfr_line = xcb->xfr_line;
    // A new call that is on hold, or going there, keeps its transfer record.
    if (cns_state >= 0 && cns_state != FSMDEF_S_HOLD_PENDING && cns_state != FSMDEF_S_HOLDING) {
      cancel_and_cleanup(fcb, xcb, xfr_line, 1);
    }
    if (def_state(xfr_call) == FSMDEF_S_HOLDING) end_call(xfr_call, dcb_line(xfr_call, xfr_line), 0, false);
    return SM_RC_CONT;
  }
  if (msg->onhook.softkey) {
    // The consultation leg is detached but the record stays active, so another call can still be
    // chosen as the second party.
    if (msg->onhook.active_list == 1) {
      replace_leg(xcb, xcb->cns_call_id, 0);
      xcb->cns_line = 0;
      return SM_RC_CONT;
    }
    cancel_and_cleanup(fcb, xcb, xcb->xfr_line, 1);
    return SM_RC_CONT;
  }
  // Starts at 0, so the transfer is not completed by hanging up unless the setting says so.
  int onhook_enable = 0;
  config_get_value(CFGID_transferOnhookEnable, &onhook_enable, sizeof(onhook_enable));
  if (onhook_enable != 0) {
    int state = def_state(xcb->cns_call_id);
    // When the consultation call is gone, the transferor's state decides instead. Hanging up
    // completes the transfer only if that call is ringing at the far end or connected.
    if (state < 0) state = def_state(xcb->xfr_call_id);
    if (state == FSMDEF_S_OUTGOING_ALERTING || state == FSMDEF_S_CONNECTED) {
      initiate_xfr(fcb);
      return SM_RC_END;
    }
  }
  cancel_and_cleanup(fcb, xcb, xcb->xfr_line, 1);
  return SM_RC_CONT;
}

sm_rcs_t ev_active_release(fsm_event_t* event) {
  static const char fname[] = "fsmxfr_ev_active_release";
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmxfr_xcb_t* own = fcb->xcb;
  const uint16_t call_id = event->msg->h.call_id;
  if (!own) {
    err_msg("GSM : %s : Cannot find a transfer call to cancel.\n", fname);
    return SM_RC_CONT;
  }
  // remote_pending alone is not enough, since a BYE_ALSO request sets it without chaining a
  // record.
  const bool chained = own->remote_pending && own->next_xcb;
  // The record holding the pending remote request: the chained one if there is one, else the
  // call's own.
  fsmxfr_xcb_t* work = chained ? own->next_xcb : own;
  const uint16_t line = fcb->dcb ? fcb->dcb->line : event->msg->h.line;
  if (work->dialstring) {
    // A remote transfer waits for this release: its new call goes out now.
    uint16_t new_call;
    if (work->remote_pending) {
      new_call = cc_get_new_call_id();
      replace_leg(work, call_id, new_call);
    } else {
      // The new call uses the id reserved with the record. If a blind REFER on call 5 reserved 7,
      // the release of 5 places the new call as 7.
      new_call = fsmxfr_get_other_call_id(work, call_id);
      if (chained) replace_leg(own, call_id, new_call);
    }
    cc_feature_data_t data = {};
    data.newcall.cause = CC_CAUSE_XFER_REMOTE;
    sstrncpy(data.newcall.dialstring, work->dialstring, sizeof(data.newcall.dialstring));
    if (work->referred_by) sstrncpy(data.newcall.referred_by, work->referred_by, sizeof(data.newcall.referred_by));
    // Freed once copied into the message; text left here would make a later release place the same
    // call again.
    free_text(&work->dialstring);
    free_text(&work->referred_by);
    cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, new_call, line, CC_FEATURE_NEW_CALL, &data);
    if (FSMDebugSM) buginf("TOVAK-FSM: XFR %-4d/%d/%d: %8d: xfer initiated\n", work->xfr_id, work->xfr_call_id, work->cns_call_id, __LINE__);
    // The chained record has done its work and is freed, then unlinked so that resetting the first
    // record does not reach it later. Example: own holds 5 and 7, 5 is released and 8 is the new
    // call; own goes on with 8 and 7.
    if (chained) {
      init_xcb(work);
      own->remote_pending = 0;
      own->next_xcb = nullptr;
      cleanup(fcb, __LINE__, false);
    } else if (work->remote_pending) {
      feature_cancel(work, work->xfr_line, work->xfr_call_id, work->cns_call_id, 1);
      cleanup(fcb, __LINE__, false);
      work->remote_pending = 0;
    } else {
      // Detaches the new call first, so that the cancel and cleanup reach just the released call
      // and free the record.
      replace_leg(work, new_call, 0);
      cancel_and_cleanup(fcb, work, work->xfr_line, 1);
    }
    return SM_RC_CONT;
  }
  if (chained) {
    const uint16_t other = fsmxfr_get_other_call_id(work, call_id);
    // The chained transfer already has its new call, which takes the released call's place in the
    // first record.
    replace_leg(own, call_id, other);
    own->remote_pending = 0;
    if (fsm_fcb_rec_t* other_fcb = xfr_fcb(other)) {
      link(other_fcb, own);
      init_xcb(work);
      own->next_xcb = nullptr;
      fsmdef_dcb_t* dcb = fcb->dcb;
      cc_action_data_t action = {};
      action.update_ui.kind = CC_UPDATE_XFER_PRIMARY;
      cc_call_action(other, dcb ? dcb->line : line, CC_ACTION_UPDATE_UI, &action);
      // Detached by hand and not through cleanup, because the record stays in use by the other
      // call.
      fcb->xcb = nullptr;
      fsm_change_state(fcb, __LINE__, FSMXFR_S_IDLE);
      fsm_init_fcb(fcb, call_id, fcb->dcb, FSM_TYPE_XFR);
    }
    return SM_RC_CONT;
  }
  // A conference hand-over cannot go on with one leg, so the other is ended too. The flag is
  // cleared first so that its release does not come back to this call.
  if (own->cnf_xfr) {
    own->cnf_xfr = 0;
    const uint16_t other = fsmxfr_get_other_call_id(own, call_id);
    if (!xfr_fcb(other)) return SM_RC_CONT;
    cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, other, dcb_line(other, line), CC_FEATURE_END_CALL, nullptr);
  }
  cancel_and_cleanup(fcb, own, own->xfr_line, 1);
  return SM_RC_CONT;
}

// The columns are positional and follow the message ids, so a handler must stand at its message's
// index: setup is 0, feature 8 and dialstring 15. A null entry means the state has no handler for
// that message.
const sm_function_t fsmxfr_function_table[FSMXFR_S_MAX][CC_MSG_MAX] = {
    /* IDLE */
    {ev_idle_setup, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ev_idle_feature, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, ev_idle_dialstring},
    /* ACTIVE */
    {nullptr, nullptr, ev_active_proceeding, nullptr, nullptr, ev_active_connected_ack, ev_active_release,
     ev_active_release_complete, ev_active_feature, ev_active_feature_ack, nullptr, ev_active_onhook, nullptr, nullptr,
     nullptr, ev_active_dialstring},
};
static_assert(sizeof(fsmxfr_function_table) / sizeof(fsmxfr_function_table[0]) == FSMXFR_S_MAX, "one row per state");

// The table is passed as a flat array, so the number of columns goes with it.
const fsm_dispatch_table_t fsmxfr_sm_table = {FSMXFR_S_MIN, FSMXFR_S_MAX, -1, CC_MSG_MAX, &fsmxfr_function_table[0][0]};

}  // namespace

// A value outside the table gives a fixed text, so it can be used in traces with an unchecked
// state.
const char* fsmxfr_state_name(int state) {
  if (state < 0 || state >= FSMXFR_S_MAX) return kUndefined;
  return kStateNames[state];
}

void fsmxfr_init() {
  s_xcbs = s_xcb_storage;
  for (fsmxfr_xcb_t& xcb : s_xcb_storage) {
    // Unlinked first: the loop visits each record itself, so init_xcb need not follow the chain.
    xcb.next_xcb = nullptr;
    init_xcb(&xcb);
  }
  pfsmxfr_sm_table = &fsmxfr_sm_table;
}

// Frees the stored texts and empties the views before the pointers are cleared. The lookups by
// call id do not test s_xcbs; it is the empty views that make them find nothing afterwards.
void fsmxfr_shutdown() {
  for (fsmxfr_xcb_t& xcb : s_xcb_storage) {
    xcb.next_xcb = nullptr;
    init_xcb(&xcb);
  }
  s_xcbs = nullptr;
  pfsmxfr_sm_table = nullptr;
}

fsmxfr_xcb_t* fsmxfr_xcb_table() { return s_xcbs; }

// Reads the published views, so the search itself can run in another task; the record behind the
// returned pointer is still changed by the GSM task. If two records hold the call, the one with
// the lower index is returned. Id 0 is refused because it marks a detached leg.
fsmxfr_xcb_t* fsmxfr_get_xcb_by_call_id(uint16_t call_id) {
  if (call_id == 0) return nullptr;
  for (int i = 0; i < FSMXFR_MAX_XCBS; ++i) {
    const uint64_t view = s_views[i].load(std::memory_order_acquire);
    if (!(view >> 48)) continue;
    if ((view & 0xFFFF) == call_id || ((view >> 16) & 0xFFFF) == call_id) return &s_xcb_storage[i];
  }
  return nullptr;
}

// Answers from the view alone without touching the record. An unknown call gives
// FSMXFR_TYPE_BLIND_XFR, so the result does not show whether the call is in a transfer.
int fsmxfr_get_xfr_type(uint16_t call_id) {
  if (call_id == 0) return FSMXFR_TYPE_BLIND_XFR;
  for (int i = 0; i < FSMXFR_MAX_XCBS; ++i) {
    const uint64_t view = s_views[i].load(std::memory_order_acquire);
    if (!(view >> 48)) continue;
    if ((view & 0xFFFF) == call_id || ((view >> 16) & 0xFFFF) == call_id) return static_cast<int>((view >> 32) & 0xFF);
  }
  return FSMXFR_TYPE_BLIND_XFR;
}

// Direct transfers map to the blind feature too; only FSMXFR_TYPE_XFR gives CC_FEATURE_XFER.
uint32_t fsmxfr_type_to_feature(int type) { return type == FSMXFR_TYPE_XFR ? CC_FEATURE_XFER : CC_FEATURE_BLIND_XFER; }

// With calls 5 and 7, asking for 5 gives 7 and the reverse. The result 0 covers no record, a call
// not in it and a detached other leg.
uint16_t fsmxfr_get_other_call_id(const fsmxfr_xcb_t* xcb, uint16_t call_id) {
  if (!xcb) return 0;
  if (xcb->xfr_call_id == call_id) return xcb->cns_call_id;
  if (xcb->cns_call_id == call_id) return xcb->xfr_call_id;
  return 0;
}

// Returns the line of the other call, not of the one passed in, to match fsmxfr_get_other_call_id.
uint16_t fsmxfr_get_other_line(const fsmxfr_xcb_t* xcb, uint16_t call_id) {
  if (!xcb) return 0;
  if (xcb->xfr_call_id == call_id) return xcb->cns_line;
  if (xcb->cns_call_id == call_id) return xcb->xfr_line;
  return 0;
}

boolean fsmxfr_is_rcc_orig_xfr(uint16_t call_id) {
  const fsmxfr_xcb_t* xcb = fsmxfr_get_xcb_by_call_id(call_id);
  return xcb && xcb->xfr_orig == CC_SRC_RCC;
}

// Answers only for the transferor leg; the consultation call itself gets 0.
// fsmxfr_get_primary_call_id is the reverse.
uint16_t fsmxfr_get_consult_call_id(uint16_t call_id) {
  const fsmxfr_xcb_t* xcb = fsmxfr_get_xcb_by_call_id(call_id);
  return xcb && xcb->xfr_call_id == call_id ? xcb->cns_call_id : 0;
}

uint16_t fsmxfr_get_primary_call_id(uint16_t call_id) {
  const fsmxfr_xcb_t* xcb = fsmxfr_get_xcb_by_call_id(call_id);
  return xcb && xcb->cns_call_id == call_id ? xcb->xfr_call_id : 0;
}

boolean fsmutil_is_xfr_consult_call(uint16_t call_id) {
  // A count of 0 while the machine is not running keeps the search from walking a null table.
  return fsmutil_is_xfr_consult_leg(call_id, s_xcbs, s_xcbs ? FSMXFR_MAX_XCBS : 0);
}

int cc_is_xfr_call(uint16_t call_id) {
  static const char fname[] = "cc_is_xfr_call";
  if (call_id == 0) return 0;
  const int mode = fsmutil_is_xfr_leg(call_id, s_xcbs, s_xcbs ? FSMXFR_MAX_XCBS : 0);
  static const char* const kModes[] = {"transferor", "transferee", "target"};
  // kModes is indexed by the mode, so its order has to follow the mode values.
  if (mode >= FSMXFR_MODE_TRANSFEROR && mode <= FSMXFR_MODE_TARGET) {
    if (FSMDebugSM) buginf("TOVAK-%s: %s: xfer mode is %s for call id = %d\n", "FSM", fname, kModes[mode], call_id);
    // Shifted by one so that 0 can mean no transfer: mode 0 is returned as 1.
    return mode + 1;
  }
  if (FSMDebugSM) buginf("TOVAK-%s: %s: invalid xfer mode %d for call id = %d\n", "FSM", fname, mode, call_id);
  return 0;
}

// Finds a transfer through its transferor's block; a record whose transferor is not ACTIVE is
// passed over. Returns the first match or null.
fsm_fcb_rec_t* fsmxfr_get_active_xfer() {
  if (!s_xcbs) return nullptr;
  for (int i = 0; i < FSMXFR_MAX_XCBS; ++i) {
    if (!s_xcbs[i].xfr_id) continue;
    fsm_fcb_rec_t* fcb = xfr_fcb(s_xcbs[i].xfr_call_id);
    if (fcb && fcb->state == FSMXFR_S_ACTIVE) return fcb;
  }
  return nullptr;
}

void fsmxfr_mark_dcb_for_xfr_complete(uint16_t call_id_1, uint16_t call_id_2, boolean set) {
  for (uint16_t id : {call_id_1, call_id_2}) {
    const fsm_fcb_rec_t* fcb = def_fcb(id);
    // A call that has already gone is skipped, and the other one is still marked.
    if (!fcb || !fcb->dcb) continue;
    if (set) {
      fcb->dcb->feature_flags |= FSMDEF_F_XFER_COMPLETE;
    } else {
      fcb->dcb->feature_flags &= ~static_cast<uint32_t>(FSMDEF_F_XFER_COMPLETE);
    }
  }
}

// Releases the transfer block of a call that is going away, leaving the other leg in the record.
void fsmxfr_free_cb(uint16_t call_id) {
  if (call_id == 0) return;
  fsm_fcb_rec_t* fcb = xfr_fcb(call_id);
  if (!fcb) return;
  cleanup(fcb, __LINE__, false);
  // cleanup keeps the block bound to the call for further transfers, so it is reset again here
  // with no id and no type.
  fsm_init_fcb(fcb, 0, nullptr, FSM_TYPE_NONE);
}

int fsmxfr_show_cmd(int argc, const char* argv[]) {
  if (fsmutil_show_usage(argc, argv, "show fsmxfr")) return 0;
  debugif_printf("\n------------------------ FSMXFR xcbs -------------------------");
  debugif_printf("\ni   xfr_id  xcb         type  method  xfr_call_id  cns_call_id");
  debugif_printf("\n--------------------------------------------------------------\n");
  // Only the heading is printed while the machine is not running. Otherwise free records are
  // listed too, with xfr_id 0.
  if (!s_xcbs) return 0;
  for (int i = 0; i < FSMXFR_MAX_XCBS; ++i) {
    const fsmxfr_xcb_t& xcb = s_xcbs[i];
    debugif_printf("%-2d  %-6d  %p  %-4d  %-6d  %-11d  %-11d\n", i, xcb.xfr_id, static_cast<const void*>(&xcb), xcb.type,
                   xcb.method, xcb.xfr_call_id, xcb.cns_call_id);
  }
  return 0;
}
