// The call machine's dispatcher: the handler table, the transition table, the event
// dispatch for SIP messages and timers, the CC-message entry and the one state changer.

#include "sipstack/sipstack/ccsip_core.h"

#include <cstring>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_reg_mgr.h"
#include "sipstack/sipstack/ccsip_response_senders.h"
#include "sipstack/sipstack/ccsip_shared_line.h"
#include "sipstack/sipstack/ccsip_utils.h"
#include "sipstack/sipstack/sip_platform_timers.h"
#include "sipstack/src-common/sip_config.h"

// Builds one table entry from a single spelling of the function, so the traced name cannot drift
// from the function that runs. H(ccsip_handle_default) becomes the function pointer plus the
// literal " ccsip_handle_default"; the leading blank is part of the name that the traces print.
#define H(name) {name, " " #name}

namespace {

// Couples a handler with its trace name under one index, so dispatch and tracing read the same
// slot.
struct HandlerEntry {
  sip_sm_handler_t fn;
  const char* name;
};

// An entry's position is its identity: g_sip_table and default_handler refer to handlers by these
// numbers. Inserting or removing an entry in the middle shifts all later ones and silently
// reroutes events, so new handlers belong at the end, together with a higher SIP_HANDLER_COUNT.
// The trailing numbers are kept by hand and are not checked.
const HandlerEntry kHandlers[SIP_HANDLER_COUNT] = {
    H(ccsip_handle_idle_ev_sip_invite),                     // 0
    H(ccsip_handle_idle_ev_cc_setup),                       // 1
    H(ccsip_handle_sentinvite_ev_sip_1xx),                  // 2
    H(ccsip_handle_sentinvite_ev_sip_2xx),                  // 3
    H(ccsip_handle_sentinvite_ev_sip_fxx),                  // 4
    H(ccsip_handle_disconnect_local_early),                 // 5
    H(ccsip_handle_disconnect_remote),                      // 6
    H(ccsip_handle_sentinviteconnected_ev_cc_connected_ack),  // 7
    H(ccsip_handle_disconnect_local),                       // 8
    H(ccsip_handle_recvinvite_ev_cc_setup_ack),             // 9
    H(ccsip_handle_recvinvite_ev_cc_proceeding),            // 10
    H(ccsip_handle_recvinvite_ev_cc_alerting),              // 11
    H(ccsip_handle_recvinvite_ev_cc_connected),             // 12
    H(ccsip_handle_disconnect_local_unanswered),            // 13
    H(ccsip_handle_recvinvite_ev_sip_ack),                  // 14
    H(ccsip_handle_active_ev_sip_invite),                   // 15
    H(ccsip_handle_active_ev_cc_feature),                   // 16
    H(ccsip_handle_accept_2xx),                             // 17
    H(ccsip_handle_refer_sip_message),                      // 18
    H(ccsip_handle_active_ev_cc_feature_ack),               // 19
    H(ccsip_handle_sentinvite_midcall_ev_sip_2xx),          // 20
    H(ccsip_handle_sentinvite_midcall_ev_cc_feature),       // 21
    H(ccsip_handle_recvmidcallinvite_ccfeatureackpending_ev_cc_feature_ack),  // 22
    H(ccsip_handle_recvmidcallinvite_sipackpending_ev_sip_ack),              // 23
    H(ccsip_handle_default_sip_message),                    // 24
    H(ccsip_handle_default_sip_response),                   // 25
    H(ccsip_handle_default),                                // 26
    H(ccsip_handle_disconnect_local_early),                 // 27
    H(ccsip_handle_process_in_call_options_request),        // 28
    H(ccsip_handle_sentinvite_ev_sip_3xx),                  // 29
    H(ccsip_handle_recv_error_response_ev_sip_ack),         // 30
    H(ccsip_handle_sentbye_ev_sip_2xx),                     // 31
    H(ccsip_handle_sentbye_ev_sip_1xx),                     // 32
    H(ccsip_handle_sentbye_ev_sip_fxx),                     // 33
    H(ccsip_handle_sentbye_recvd_invite),                   // 34
    H(ccsip_handle_sendbye_ev_supervision_disconnect),      // 35
    H(ccsip_handle_release_complete),                       // 36
    H(ccsip_handle_active_2xx),                             // 37
    H(ccsip_handle_send_blind_notify),                      // 38
    H(ccsip_handle_sentblindntfy_ev_sip_2xx),               // 39
    H(ccsip_handle_release_ev_sip_bye),                     // 40
    H(ccsip_handle_localexpires_timer),                     // 41
    H(ccsip_handle_default_sip_timer),                      // 42
    H(ccsip_handle_early_ev_sip_update),                    // 43
    H(ccsip_handle_early_ev_sip_update_response),           // 44
    H(ccsip_handle_early_ev_cc_feature),                    // 45
    H(ccsip_handle_early_ev_cc_feature_ack),                // 46
    H(ccsip_handle_active_ev_sip_update),                   // 47
    H(ccsip_handle_recvupdatemedia_ccfeatureackpending_ev_cc_feature_ack),  // 48
    H(ccsip_handle_timer_glare_avoidance),                  // 49
    H(ccsip_handle_recvinvite_ev_expires_timer),            // 50
    H(ccsip_handle_unsolicited_notify),                     // 51
    H(ccsip_handle_recvinvite_ev_sip_2xx),                  // 52
    H(ccsip_handle_icmp_unreachable),                       // 53
    H(ccsip_handle_disconnect_media_change),                // 54
    H(ccsip_handle_default_ev_cc_feature),                  // 55
    H(ccsip_handle_default_recvreq_ack_pending_ev_cc_feature),  // 56
    H(ccsip_handle_sent_ood_refer_ev_sip_1xx),              // 57
    H(ccsip_handle_sent_ood_refer_ev_sip_2xx),              // 58
    H(ccsip_handle_sent_ood_refer_ev_sip_fxx),              // 59
    H(ccsip_handle_release_ev_cc_feature),                  // 60
    H(ccsip_handle_ev_cc_info),                             // 61
    H(ccsip_handle_release_ev_release),                     // 62
};

// Lies below the valid event range. get_handler_index rejects negative events before it scans a
// row, so an unused slot can never match.
constexpr int kNoEvent = -1;
// Must equal the position of ccsip_handle_default in kHandlers; it serves both the padding slots
// and the last resort of default_handler.
constexpr int kDefaultIndex = 26;
// States run from 0 to SIP_STATE_END inclusive, so the count is one more: 15 gives 16 rows.
constexpr int kStates = SIP_STATE_END + 1;
constexpr int kEvents = SIPSPI_EV_END + 1;

// One transition choice: the event to match and the index into kHandlers to run for it.
struct Pair {
  int16_t event;
  int16_t handler;
};

// The state field only labels the row for the reader. The lookup indexes the table by position and
// does not compare this field.
struct Row {
  int16_t state;
  Pair pairs[SIP_PAIRS_PER_STATE];
};

// Pairs a row does not use hold event -1 with the no-action handler.
#define P(e, h) {e, h}
// Unused slots are written out because omitted ones would be zero-filled. A zero pair means event
// 0 with handler 0, and event 0 is a valid number, so it would wrongly match in that row.
#define UNUSED {kNoEvent, kDefaultIndex}

// Rows must stand in the numeric order of the states, since the state value is the row index. The
// same event can lead to different handlers: E_CC_RELEASE runs 5 in SIP_STATE_SENT_INVITE, 13 in
// SIP_STATE_RECV_INVITE, 8 in SIP_STATE_ACTIVE and 62 in SIP_STATE_RELEASE. SIP_STATE_RECV_INVITE
// already fills all 13 slots, so one more event there needs a larger SIP_PAIRS_PER_STATE and
// another UNUSED in the other rows.
const Row g_sip_table[kStates] = {
    {SIP_STATE_IDLE,
     {P(E_SIP_INVITE, 0), P(E_CC_SETUP, 1), P(E_SIP_NOTIFY, 51), P(E_CC_FEATURE, 55), UNUSED, UNUSED, UNUSED, UNUSED,
      UNUSED, UNUSED, UNUSED, UNUSED, UNUSED}},
    {SIP_STATE_SENT_INVITE,
     {P(E_SIP_1xx, 2), P(E_SIP_2xx, 3), P(E_SIP_3xx, 29), P(E_SIP_FAILURE_RESPONSE, 4), P(E_CC_RELEASE, 5),
      P(E_SIP_INV_EXPIRES_TIMER, 5), P(E_SIP_UPDATE, 43), P(E_SIP_UPDATE_RESPONSE, 44), P(E_CC_FEATURE, 45),
      P(E_CC_FEATURE_ACK, 46), P(E_SIP_NOTIFY, 51), UNUSED, UNUSED}},
    {SIP_STATE_SENT_INVITE_CONNECTED,
     {P(E_SIP_BYE, 6), P(E_CC_CONNECTED_ACK, 7), P(E_CC_RELEASE, 8), P(E_SIP_UPDATE, 43),
      P(E_SIP_UPDATE_RESPONSE, 44), P(E_CC_FEATURE, 45), P(E_CC_FEATURE_ACK, 46), P(E_SIP_NOTIFY, 51),
      P(E_CC_INFO, 61), UNUSED, UNUSED, UNUSED, UNUSED}},
    {SIP_STATE_RECV_INVITE,
     {P(E_SIP_BYE, 6), P(E_SIP_CANCEL, 6), P(E_CC_SETUP_ACK, 9), P(E_CC_PROCEEDING, 10), P(E_CC_ALERTING, 11),
      P(E_CC_CONNECTED, 12), P(E_CC_RELEASE, 13), P(E_SIP_INV_LOCALEXPIRES_TIMER, 41), P(E_SIP_UPDATE, 43),
      P(E_SIP_UPDATE_RESPONSE, 44), P(E_CC_FEATURE, 45), P(E_CC_FEATURE_ACK, 46), P(E_SIP_NOTIFY, 51)}},
    {SIP_STATE_RECV_INVITE_PROCEEDING,
     {P(E_SIP_BYE, 6), P(E_SIP_CANCEL, 6), P(E_CC_ALERTING, 11), P(E_CC_CONNECTED, 12), P(E_CC_RELEASE, 13),
      P(E_SIP_INV_LOCALEXPIRES_TIMER, 41), P(E_SIP_UPDATE, 43), P(E_SIP_UPDATE_RESPONSE, 44), P(E_CC_FEATURE, 45),
      P(E_CC_FEATURE_ACK, 46), P(E_SIP_NOTIFY, 51), UNUSED, UNUSED}},
    {SIP_STATE_RECV_INVITE_ALERTING,
     {P(E_SIP_BYE, 6), P(E_SIP_CANCEL, 6), P(E_CC_CONNECTED, 12), P(E_CC_RELEASE, 13),
      P(E_SIP_INV_LOCALEXPIRES_TIMER, 41), P(E_SIP_UPDATE, 43), P(E_SIP_UPDATE_RESPONSE, 44), P(E_CC_FEATURE, 45),
      P(E_CC_FEATURE_ACK, 46), P(E_SIP_NOTIFY, 51), P(E_SIP_2xx, 52), P(E_SIP_FAILURE_RESPONSE, 4), UNUSED}},
    {SIP_STATE_RECV_INVITE_CONNECTED,
     {P(E_SIP_ACK, 14), P(E_SIP_BYE, 6), P(E_CC_RELEASE, 8), P(E_SIP_UPDATE, 43), P(E_SIP_UPDATE_RESPONSE, 44),
      P(E_CC_FEATURE, 45), P(E_CC_FEATURE_ACK, 46), P(E_SIP_INV_EXPIRES_TIMER, 50), P(E_SIP_NOTIFY, 51),
      P(E_CC_INFO, 61), UNUSED, UNUSED, UNUSED}},
    {SIP_STATE_ACTIVE,
     {P(E_SIP_INVITE, 15), P(E_SIP_BYE, 6), P(E_SIP_2xx, 37), P(E_SIP_REFER, 18), P(E_SIP_FAILURE_RESPONSE, 4),
      P(E_CC_RELEASE, 8), P(E_CC_FEATURE, 16), P(E_CC_FEATURE_ACK, 19), P(E_SIP_UPDATE, 47), P(E_SIP_NOTIFY, 51),
      P(E_CC_INFO, 61), UNUSED, UNUSED}},
    {SIP_STATE_SENT_MIDCALL_INVITE,
     {P(E_SIP_INVITE, 15), P(E_SIP_BYE, 6), P(E_SIP_2xx, 20), P(E_SIP_FAILURE_RESPONSE, 4),
      P(E_SIP_INV_EXPIRES_TIMER, 8), P(E_CC_RELEASE, 8), P(E_CC_FEATURE, 21), P(E_SIP_UPDATE, 47),
      P(E_SIP_NOTIFY, 51), P(E_CC_INFO, 61), UNUSED, UNUSED, UNUSED}},
    {SIP_STATE_RECV_MIDCALL_INVITE_CCFEATUREACK_PENDING,
     {P(E_SIP_BYE, 6), P(E_CC_RELEASE, 54), P(E_CC_FEATURE_ACK, 22), P(E_SIP_NOTIFY, 51), P(E_CC_FEATURE, 56),
      P(E_CC_INFO, 61), UNUSED, UNUSED, UNUSED, UNUSED, UNUSED, UNUSED, UNUSED}},
    {SIP_STATE_RECV_MIDCALL_INVITE_SIPACK_PENDING,
     {P(E_SIP_ACK, 23), P(E_SIP_BYE, 6), P(E_CC_RELEASE, 8), P(E_SIP_NOTIFY, 51), P(E_CC_FEATURE, 56),
      P(E_CC_INFO, 61), UNUSED, UNUSED, UNUSED, UNUSED, UNUSED, UNUSED, UNUSED}},
    {SIP_STATE_RELEASE,
     {P(E_SIP_BYE, 40), P(E_SIP_ACK, 30), P(E_SIP_INVITE, 34), P(E_SIP_1xx, 32), P(E_SIP_2xx, 31),
      P(E_SIP_FAILURE_RESPONSE, 33), P(E_SIP_SUPERVISION_DISCONNECT_TIMER, 35), P(E_CC_RELEASE_COMPLETE, 36),
      P(E_SIP_UPDATE, 34), P(E_SIP_NOTIFY, 51), P(E_CC_FEATURE, 60), P(E_CC_RELEASE, 62), UNUSED}},
    {SIP_STATE_BLIND_XFER_PENDING,
     {P(E_SIP_BYE, 40), P(E_SIP_2xx, 39), P(E_SIP_FAILURE_RESPONSE, 33), P(E_CC_FEATURE, 38), P(E_SIP_NOTIFY, 51),
      UNUSED, UNUSED, UNUSED, UNUSED, UNUSED, UNUSED, UNUSED, UNUSED}},
    {SIP_STATE_IDLE_MSG_TIMER_OUTSTANDING,
     {P(E_SIP_TIMER, 42), P(E_SIP_NOTIFY, 51), P(E_CC_FEATURE, 55), UNUSED, UNUSED, UNUSED, UNUSED, UNUSED, UNUSED,
      UNUSED, UNUSED, UNUSED, UNUSED}},
    {SIP_STATE_SENT_OOD_REFER,
     {P(E_SIP_1xx, 57), P(E_SIP_2xx, 58), P(E_SIP_3xx, 59), P(E_SIP_FAILURE_RESPONSE, 59), P(E_CC_INFO, 61), UNUSED,
      UNUSED, UNUSED, UNUSED, UNUSED, UNUSED, UNUSED, UNUSED}},
    {SIP_STATE_RECV_UPDATEMEDIA_CCFEATUREACK_PENDING,
     {P(E_SIP_BYE, 6), P(E_CC_RELEASE, 54), P(E_CC_FEATURE_ACK, 48), P(E_SIP_NOTIFY, 51), P(E_CC_FEATURE, 56),
      P(E_CC_INFO, 61), UNUSED, UNUSED, UNUSED, UNUSED, UNUSED, UNUSED, UNUSED}},
};
// Ties SIP_STATE_END, which sizes the table, to SIP_STATE_MAX. Adding a state to one and not the
// other stops the build.
static_assert(sizeof(g_sip_table) / sizeof(g_sip_table[0]) == SIP_STATE_MAX, "one row per state");

// The handler of an event that a state does not list.
int default_handler(int event) {
  // Reached only after the state's row had no match, so a row entry always overrides these
  // choices. Events without a case here, such as the CC messages and E_SIP_NOTIFY, end at the
  // no-action index.
  switch (event) {
    // Requests that are unexpected in the current state share one handler. E_SIP_CANCEL in
    // SIP_STATE_ACTIVE is an example: that row does not list it, so the result is 24.
    case E_SIP_INVITE:
    case E_SIP_ACK:
    case E_SIP_BYE:
    case E_SIP_CANCEL:
    case E_SIP_REFER:
    case E_SIP_UPDATE:
      return 24;
    // Responses the state does not expect, for instance E_SIP_1xx in SIP_STATE_ACTIVE, are kept
    // apart from requests and go to 25.
    case E_SIP_1xx:
    case E_SIP_2xx:
    case E_SIP_3xx:
    case E_SIP_FAILURE_RESPONSE:
      return 25;
    // No row lists E_SIP_OPTIONS, so an in-call OPTIONS gets this handler in every state.
    case E_SIP_OPTIONS:
      return 28;
    case E_SIP_TIMER:
      return 42;
    // This timer and the ICMP event below are also absent from all rows, which makes their
    // handling independent of the call state.
    case E_SIP_GLARE_AVOIDANCE_TIMER:
      return 49;
    case E_SIP_ICMP_UNREACHABLE:
      return 53;
    default:
      return kDefaultIndex;
  }
}

// Each path of sip_sm_process_cc_event past its null check calls this exactly once. A handler
// started from there must therefore not free the CC message itself.
void free_cc_msg(void* message) {
  cc_msg_t* msg = static_cast<cc_msg_t*>(message);
  cc_free_msg(msg);
}

}  // namespace

// Accepts any integer, so the -1 of a failed lookup can be traced too. The fallback text keeps the
// leading blank of the real names.
const char* sip_util_action2string(int handler_index) {
  if (handler_index < 0 || handler_index >= SIP_HANDLER_COUNT) return " UNKNOWN ACTION";
  return kHandlers[handler_index].name;
}

// Scans the state's row from the left and takes the first match, so a second pair for the same
// event in a row would never be reached. Without a match the choice depends on the event alone.
int get_handler_index(int state, int event) {
  // The cast turns a negative value into a very large one, so one comparison covers both ends of
  // the range: state -1 becomes 4294967295, which is above 15. This check must come before the
  // table access, and it also keeps event -1 from matching the padding slots.
  if (static_cast<unsigned>(state) > SIP_STATE_END || static_cast<unsigned>(event) > SIPSPI_EV_END) {
    buginf("\nvalue of event passed isipsmevent=%d value of state = %d, SIP_STATE_BASE = %d, SIP_STATE_END = %d, "
           "SIPSPI_EV_BASE = %d, SIPSPI_EV_END = %d",
           event, state, SIP_STATE_BASE, SIP_STATE_END, SIPSPI_EV_BASE, SIPSPI_EV_END);
    // The only failure result. Callers must test for it before they use the value as an index into
    // kHandlers.
    return -1;
  }
  for (const Pair& pair : g_sip_table[state].pairs) {
    if (pair.event == event) return pair.handler;
  }
  return default_handler(event);
}

// Returns 0 once a handler has run, whatever that handler achieved, and -1 when the event was not
// dispatched. On -1 no handler has taken over or freed the event's SIP message.
int sip_sm_process_event(sip_sm_event_rec_t* event) {
  static const char fname[] = "sip_sm_process_event";
  if (!event || !event->ccb) {
    // Covers a null event as well as a null CCB, so the type is read only when there is an event;
    // otherwise -1 is logged.
    err_msg("SIP : %s : ccb is null. Unable to process event <%d>\n", fname, event ? event->type : -1);
    return -1;
  }
  sip_ccb_rec_t* ccb = event->ccb;
  // Only CCBs in the call range may enter the machine. The index is checked before the state is
  // looked at or a handler started.
  if (ccb->index >= MAX_CALL_CCBS) {
    err_msg("SIP : %s : illegal line number: %d\n", fname, ccb->index);
    return -1;
  }
  // A zero result means the line is not accepted, and the event is then dropped before the handler
  // lookup.
  if (!sip_config_check_line(ccb->dn_line)) {
    err_msg("SIP : %s : illegal directory number: %d\n", fname, ccb->dn_line);
    return -1;
  }
  int index = get_handler_index(ccb->state, event->type);
  if (index < 0) {
    err_msg("SIP : %s : illegal state/event pair: (%d <-- %d)\n", fname, ccb->state, event->type);
    return -1;
  }
  // Traced before the handler runs, because the handler may change the state. The line thus shows
  // the state that led to the choice.
  if (SipDebugState) {
    buginf("TOVAK-%s: %d/%d, %s: Processing SM event: ccb-index=%d: (%s,%s)-->%s\n", "SIP_EVT", ccb->dn_line,
           ccb->gsm_id, fname, ccb->index, sip_util_state2string(ccb->state), sip_util_event2string(event->type),
           sip_util_action2string(index));
  }
  // Nothing reads the CCB or the event after this call, so the handler is free to change the state
  // or clean the call up.
  kHandlers[index].fn(ccb, event);
  return 0;
}

// Order matters here: stop the old state's timer, store the new state, start the new timer, then
// deal with the held INFOs. Transitions are not validated; any new_state is stored as given, and a
// null CCB is ignored.
void sip_sm_change_state(sip_ccb_rec_t* ccb, int new_state) {
  if (!ccb) return;
  if (SipDebugState) {
    buginf("TOVAK-%s: %d/%d, %s: Change state %s -> %s\n", "SIP_STATE", ccb->dn_line, ccb->gsm_id,
           "sip_sm_change_state", sip_util_state2string(ccb->state), sip_util_state2string(new_state));
  }
  // Stopping comes before the possible start below, so a change from SIP_STATE_RELEASE to
  // SIP_STATE_RELEASE restarts the timer with the full 32000 ms instead of leaving the old one
  // running.
  if (ccb->state == SIP_STATE_RELEASE) {
    if (new_state == SIP_STATE_IDLE && g_DEFDebug) notice_msg("%s\n", "===================================================");
    sip_platform_supervision_disconnect_timer_stop(ccb->index);
  }
  // Stored before the held INFOs are sent, so code called from there already sees the call as
  // active.
  ccb->state = new_state;
  if (new_state == SIP_STATE_RELEASE) {
    // The timer is keyed by the CCB index, the same key that the stop above uses when the CCB
    // leaves this state.
    sip_platform_supervision_disconnect_timer_start(SIP_SUPERVISION_DISCONNECT_MS, ccb->index);
  }
  // INFOs held while the answer waited for its ACK go out once the call is active, and are
  // forgotten when it ends first.
  if (new_state == SIP_STATE_ACTIVE) ccsip_info_send_held(ccb);
  // Both ways of ending count: a call that passes through release and a CCB that goes straight
  // back to idle. Otherwise INFOs of an ended call could remain with a CCB that a later call
  // reuses.
  if (new_state == SIP_STATE_RELEASE || new_state == SIP_STATE_IDLE) ccsip_info_drop_held(ccb);
}

namespace {

/// Tells the server's hook-state subscription that a line went off or on hook. Before a call
/// exists the line's preallocated Call-ID and tag stand for it.
void send_hook_state(cc_msg_t* msg) {
  // Holds the caller's name, so these traces appear under sip_sm_process_cc_event.
  static const char fname[] = "sip_sm_process_cc_event";
  // Anything other than off hook is treated as on hook; the caller passes only these two message
  // types. Later fields are read from the message member that matches this flag.
  bool offhook = msg->h.msg_id == CC_MSG_OFFHOOK;
  uint16_t line = msg->h.line;
  uint16_t primary_id = offhook ? msg->offhook.prim_call_id : msg->onhook.prim_call_id;
  // An ID of 0 means there is no primary call. It is not looked up, and the notification then
  // carries null for the primary's Call-ID and tags.
  const sip_ccb_rec_t* primary = primary_id ? sip_sm_get_ccb_by_gsm_id(primary_id) : nullptr;
  const char* primary_local = nullptr;
  const char* primary_remote = nullptr;
  if (primary) {
    // In SIP the From tag belongs to the caller and the To tag to the callee. For an incoming call
    // our own tag is therefore the To tag, and for an outgoing one the From tag.
    bool incoming = (primary->flags & INCOMING) != 0;
    primary_local = incoming ? primary->to_tag : primary->from_tag;
    primary_remote = incoming ? primary->from_tag : primary->to_tag;
  }
  // A call ID of 0, or one without a CCB, leads to the preallocated identifiers below.
  const sip_ccb_rec_t* ccb = msg->h.call_id ? sip_sm_get_ccb_by_gsm_id(msg->h.call_id) : nullptr;
  const char* call_id = nullptr;
  const char* local_tag = nullptr;
  if (ccb) {
    call_id = ccb->sip_call_id;
    local_tag = ccb->from_tag;
    if (SipDebugState) buginf("TOVAK-%s: %s: callid: %s & local-tag: %s\n", "SIP_EVT", fname, call_id, local_tag);
  } else {
    call_id = getPreallocatedSipCallID(line);
    local_tag = getPreallocatedSipLocalTag(line);
    if (SipDebugState)
      buginf("TOVAK-%s: %s: preallocated callid: %s & local-tag: %s\n", "SIP_EVT", fname, call_id ? call_id : "",
             local_tag ? local_tag : "");
  }
  uint32_t consult = offhook ? msg->offhook.hold_resume_reason : msg->onhook.hold_resume_reason;
  // On-hook messages supply neither a global call ID nor a monitor mode, so null and -1 are passed
  // in their place.
  dm_send_hook_state_notify(line, msg->h.call_id, offhook ? DM_HOOK_OFFHOOK : DM_HOOK_ONHOOK,
                            primary ? primary->sip_call_id : nullptr, primary_local, primary_remote, call_id,
                            local_tag, offhook ? msg->offhook.global_call_id : nullptr, static_cast<int>(consult),
                            offhook ? static_cast<int>(msg->offhook.monitor_mode) : -1);
  // Going on hook without a call ends the use of the preallocated identifiers. They are released
  // only after the notification, which is still given these strings. Off hook keeps them, and a
  // line whose call has a CCB is left alone.
  if (!offhook && !ccb) {
    ccsip_free_preallocated_sip_call_id(line);
    ccsip_free_preallocated_sip_local_tag(line);
  }
}

}  // namespace

// Takes ownership of the message and frees it on every path. A result of 0 does not mean that the
// call exists: without a CCB, call control is told through a release and 0 is still returned. The
// result is -1 only for a null message or a state/event pair out of range.
int sip_sm_process_cc_event(void* cc_message) {
  static const char fname[] = "sip_sm_process_cc_event";
  cc_msg_t* msg = static_cast<cc_msg_t*>(cc_message);
  if (!msg) return -1;
  uint32_t id = msg->h.msg_id;
  // Zero-initialised so that fields a CC message does not supply are not left undefined for the
  // handlers.
  sip_sm_event_rec_t event = {};
  event.type = sip_util_ccevent2tovakevent(static_cast<int>(id));
  event.cc_msg = msg;
  // A CC message has no network source, so the address is marked invalid explicitly.
  event.address = ip_addr_invalid;
  sip_ccb_rec_t* ccb = nullptr;

  // Handled before any CCB search, because this answer belongs to a request outside a call.
  if (id == CC_MSG_OPTIONS_ACK) {
    // The OPTIONS answer: the pending request travels with the message.
    sip_message_rec_t* request = static_cast<sip_message_rec_t*>(msg->options_ack.pending_request);
    // Without a pending request there is nothing to answer, and the message is only freed.
    if (request) {
      sipSPIsendNonActiveOptionResponse(request, &msg->options_ack.msg_body);
    }
    free_cc_msg(msg);
    return 0;
  }
  // A new call has no CCB that could be found by its ID, so one is chosen here, taking the lowest
  // index that is idle.
  if (id == CC_MSG_SETUP) {
    for (uint16_t i = 0; i < MAX_CALL_CCBS; ++i) {
      // Being idle is not enough: a registration CCB must not be taken for a call even when its
      // state is idle.
      if (gGlobInfo.ccbs[i].state == SIP_STATE_IDLE && gGlobInfo.ccbs[i].type != SIP_CCB_REGISTRATION) {
        ccb = &gGlobInfo.ccbs[i];
        break;
      }
    }
    // All call CCBs are busy. Call control learns this from the release, since the return value
    // does not report it.
    if (!ccb) {
      sip_cc_release(msg->h.call_id, msg->h.line, CC_CAUSE_ERROR, nullptr);
      if (SipDebugState) buginf("TOVAK-%s: %s: No free lines available\n", "SIP_EVT", fname);
      free_cc_msg(msg);
      return 0;
    }
  } else if (id == CC_MSG_FEATURE &&
             ((msg->feature.feature_id == CC_FEATURE_SELECT && sip_dm_shrl_handle_cc_select(&msg->feature)) ||
              (msg->feature.feature_id == CC_FEATURE_B2BJOIN && sip_dm_shrl_handle_cc_b2bjoin(&msg->feature)))) {
    // Select and barge of a shared-line call go to the server as out-of-dialog REFERs.
    free_cc_msg(msg);
    // Reached only when one of the two shared-line helpers returned nonzero. On zero the feature
    // falls through to the last branch and is dispatched to its call like any other.
    return 0;
  } else if (id == CC_MSG_OFFHOOK || id == CC_MSG_ONHOOK) {
    if (SipDebugState) buginf("TOVAK-%s: %s: Entering with event %d", "SIP_EVT", fname, id);
    // Hook events do not enter the state table. In any other mode the message is freed without a
    // notification.
    if (sip_regmgr_get_cc_mode() == 0) send_hook_state(msg);
    free_cc_msg(msg);
    return 0;
  } else {
    // Every remaining message must belong to an existing call. ID 0 is treated as no match without
    // a search.
    ccb = msg->h.call_id ? sip_sm_get_ccb_by_gsm_id(msg->h.call_id) : nullptr;
    if (!ccb) {
      // The reply depends on what call control is waiting for. A release is confirmed with
      // release-complete, so its side can finish; a release-complete needs no answer; any other
      // message draws a release, which ends a call that has no CCB here.
      if (id == CC_MSG_RELEASE) {
        sip_cc_release_complete(msg->h.call_id, msg->h.line, CC_CAUSE_ERROR);
      } else if (id != CC_MSG_RELEASE_COMPLETE) {
        sip_cc_release(msg->h.call_id, msg->h.line, CC_CAUSE_ERROR, nullptr);
      }
      if (SipDebugState) {
        buginf("TOVAK-%s: %s: No ccb with matching gsm_id = <%d>\n", "SIP_EVT", fname, msg->h.call_id);
      }
      free_cc_msg(msg);
      return 0;
    }
  }
  event.ccb = ccb;
  // Bypasses the state table. The body parts are moved into the CCB first, so they are in place
  // when the 200 goes out and are not lost when the message is freed.
  if (id == CC_MSG_AUDIT_ACK) {
    cc_mv_msg_body_parts(&ccb->local_msg_body, &msg->audit_ack.msg_body);
    sipSPISendInviteResponse200(ccb);
    free_cc_msg(msg);
    return 0;
  }
  int index = get_handler_index(ccb->state, event.type);
  // No handler will run for this pair, so the message has to be freed here before returning.
  if (index < 0) {
    err_msg("SIP : %s : illegal state/event pair: (%d <-- %d)\n", fname, ccb->state, event.type);
    free_cc_msg(msg);
    return -1;
  }
  // Printed before the handler runs, so it names the state in which the event arrived and not the
  // one it leads to.
  if (g_DEFDebug) {
    notice_msg("TOVAK-%s: %d/%d, %s: Processing GSM CC event: (%s,%s)-->%s\n", "SIP_EVT", ccb->dn_line, ccb->gsm_id,
               fname, sip_util_state2string(ccb->state), sip_util_event2string(event.type),
               sip_util_action2string(index));
  }
  // The event record lives on this function's stack and the message is freed right after the call.
  // A handler that needs data later must copy it or move it into the CCB; keeping a pointer to
  // either would leave it dangling.
  kHandlers[index].fn(ccb, &event);
  free_cc_msg(msg);
  return 0;
}
