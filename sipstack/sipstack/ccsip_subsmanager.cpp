// The subscription manager's table and life: start-up, records, registrations, termination by
// the application, the periodic and retransmission timers, fail-over, shutdown, results to the
// applications and the statistics. The subscriber side (SUBSCRIBE, responses, NOTIFYs in) is in
// ccsip_subs_outgoing.cpp, the notifier side in ccsip_subs_incoming.cpp, the messages in
// ccsip_subs_messages.cpp.

#include "sipstack/sipstack/ccsip_subsmanager.h"

#include <cstring>

#include "sipstack/ccapp/configapp.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/gsm_apps.h"
#include "sipstack/sipstack/ccsip_alarm.h"
#include "sipstack/sipstack/ccsip_reldev.h"
#include "sipstack/sipstack/ccsip_register_bulk.h"
#include "sipstack/sipstack/ccsip_subs_messages.h"
#include "sipstack/sipstack/ccsip_subs_private.h"
#include "sipstack/sipstack/ccsip_subs_unsolicited.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/ccsip_transport_send.h"
#include "sipstack/sipstack/sip_platform_timers.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/config.h"

// Drives a fixed table of subscription records from allocation to reuse. The state alone marks a
// slot as taken, and free_scb releases what the record owns and makes it idle again. Results reach
// the application through subs_deliver, by direct call or posted message, while requests that must
// wait stay queued on the record until handle_pending_requests takes the next one. A periodic tick
// ages durations and finishes delayed cleanup, and a timer per slot resends unanswered requests.
// Start-up must set the running flag before registrations are accepted.
sip_scb_rec_t subsManagerSCBS[MAX_SCBS];
sub_history_rec_t gSubHistory[SUB_HISTORY_SIZE];
sip_subs_counters_t gSubsCounters;
boolean subsManagerRunning = FALSE;

namespace {

// Indexed by the state's value, so the order must follow scb_state_t. Other code here relies on
// that order as well, with comparisons such as "greater than REGISTERED".
constexpr const char* kStateNames[SCB_STATE_MAX] = {"IDLE",
                                                    "REGISTERED",
                                                    "SENT_SUBSCRIBE",
                                                    "RCVD_NOTIFY",
                                                    "SENT_SUBSCRIBE_RCVD_NOTIFY",
                                                    "RCVD_SUBSCRIBE",
                                                    "SENT_NOTIFY",
                                                    "RCVD_SUBSCRIBE_SENT_NOTIFY",
                                                    "ACTIVE"};
static_assert(sizeof(kStateNames) / sizeof(kStateNames[0]) == SCB_STATE_MAX, "a name per state");

// Event header texts of the packages, indexed by package (16 bytes each).
constexpr char kPackageNames[][16] = {"", "", "dialog", "sip-profile", "kpml", "presence", "refer"};
constexpr int kPackageNameCount = sizeof(kPackageNames) / sizeof(kPackageNames[0]);

uint16_t sequence_counter = 0;
// Starts at the last slot because write_history advances before it writes, which puts the first
// entry at index 0.
int history_index = SUB_HISTORY_SIZE - 1;

int config_int(int id) {
  int value = 0;
  config_get_value(id, &value, sizeof(value));
  return value;
}

// Leaves the string library's empty value instead of null, so the field can be released again or
// replaced without a special case.
void release_string(string_t& text) {
  if (text) strlib_free(text);
  text = strlib_empty();
}

// Overwrites the record without releasing anything, so strings, lists and bodies it owns must be
// gone before the call. The zeroed state is idle, and -1 or UINT32_MAX stands for "none" where 0
// could be a real task or id.
void init_scb(sip_scb_rec_t* scb, uint32_t index) {
  memset(scb, 0, sizeof(*scb));
  scb->common.head.kind = SIP_SUBS_KIND_SCB;
  scb->common.head.subscription_index = static_cast<int32_t>(index);
  scb->common.line = 1;
  scb->sub_id = UINT32_MAX;
  scb->subs_ind_task = -1;
  scb->callback_task = -1;
  scb->request_id = UINT32_MAX;
  scb->index = index;
  scb->from = strlib_empty();
  scb->to = strlib_empty();
  scb->to_tag = strlib_empty();
  scb->from_tag = strlib_empty();
  scb->record_route = strlib_empty();
  scb->subscriber_identity = strlib_empty();
  // Comes after the line is set, because the helper looks up the listen port of the record's line.
  ccsip_common_util_set_src_ipaddr(&scb->common);
}

// Drops the queued requests without reporting a result to the application. Each node is unlinked
// before it is freed, so the list head stays valid throughout.
void free_pending(sip_scb_rec_t* scb) {
  while (sub_pending_req_t* node = scb->pending) {
    scb->pending = node->next;
    // A queued NOTIFY still owns its body.
    if (node->msg_id == SUB_MSG_NOTIFY) free_event_data(node->request->notify.event_data);
    if (node->msg_id == SUB_MSG_SUBSCRIBE) free_event_data(node->request->subscribe.event_data);
    zpr_free(node->request);
    zpr_free(node);
  }
}

void free_incoming_trxns(sip_scb_rec_t* scb) {
  while (sub_incoming_trxn_t* node = scb->incoming_trxns) {
    scb->incoming_trxns = node->next;
    zpr_free(node->via);
    zpr_free(node);
  }
}

// Overwrites the oldest entry once the ring is full. With a ring of 10, index 9 is followed by 0.
void write_history(const sip_scb_rec_t* scb) {
  history_index = (history_index + 1) % SUB_HISTORY_SIZE;
  sub_history_rec_t& entry = gSubHistory[history_index];
  sstrncpy(entry.call_id, scb->common.call_id, sizeof(entry.call_id));
  sstrncpy(entry.remote_tag, scb->from_tag ? scb->from_tag : "", sizeof(entry.remote_tag));
  entry.event_package = scb->common.event_package;
}

// Ends every record beyond the registrations with a termination notice (fail-over, reset).
void end_all_subscriptions(uint32_t reason) {
  static const char fname[] = "sip_subsManager_reg_failure_common";
  if (!subsManagerRunning) return;
  zpr_ip_addr_t server = ip_addr_invalid;
  sipTransportGetServerAddress(&server, 1, 0);
  uint16_t port = sipTransportGetPrimServerPort(1);
  for (int i = 0; i < MAX_SCBS; ++i) {
    sip_scb_rec_t* scb = &subsManagerSCBS[i];
    // States are ordered, so this picks the records past registration. Idle records and
    // registrations survive, and take over the new server's address and port below.
    if (scb->state > SCB_STATE_REGISTERED) {
      SUBS_DEBUG("TOVAK-%s: %s: Sending reg failure notification for scb=%d sub_id=%x reason=%d\n", "SIP_SUB", fname,
                 i, scb->sub_id, reason);
      // The notice must precede free_scb, which wipes the callback, the task and the sub_id that
      // the notice is built from.
      subs_send_term_notice(scb, reason, 0);
      // A record waiting for cleanup left the active count when the application ended it. Counting
      // it down again here would take away some other subscription.
      if (!scb->pending_clean) {
        uint32_t& active = scb->outgoing ? gSubsCounters.outgoingSubscriptions : gSubsCounters.incomingSubscriptions;
        if (active > 0) --active;
      }
      free_scb(i, fname);
    } else {
      scb->common.local_port = sipTransportGetListenPort(1, nullptr);
      scb->common.dest_ip = server;
      scb->common.dest_port = port;
    }
  }
  sipRelDevAllMessagesClear();
}

}  // namespace

const char* scb_state_name(int state) {
  return state >= 0 && state < SCB_STATE_MAX ? kStateNames[state] : "UNKNOWN";
}

// Returns a literal even for an unknown package, so callers can copy or print the result without a
// null check. Package 4 gives "kpml", while -1 and 7 fall outside the seven entries.
const char* subscriptions_ext_getname(int event_package) {
  return event_package >= 0 && event_package < kPackageNameCount ? kPackageNames[event_package] : "";
}

// Makes no check that the transition is sensible; the event text serves the log alone.
void scb_set_state(sip_scb_rec_t* scb, scb_state_t state, const char* event) {
  if (!scb) return;
  SUBS_DEBUG("TOVAK-%s: %s: scb=%u sub_id=%x from %s to %s on %s\n", "SIP_SUB", "scb_set_state", scb->index,
             scb->sub_id, scb_state_name(scb->state), scb_state_name(state), event);
  scb->state = state;
}

// Counts from the table itself rather than from the allocation counter, and includes registrations
// and records still waiting for cleanup.
int scbs_in_use() {
  int count = 0;
  for (const sip_scb_rec_t& scb : subsManagerSCBS) count += scb.state != SCB_STATE_IDLE;
  return count;
}

// Hands out the first idle slot but leaves its state idle. The caller must set a state before
// anything else allocates, or the same slot is given out twice; free_scb would also skip the
// allocation count for it.
sip_scb_rec_t* allocate_scb() {
  for (uint32_t i = 0; i < MAX_SCBS; ++i) {
    sip_scb_rec_t* scb = &subsManagerSCBS[i];
    if (scb->state != SCB_STATE_IDLE) continue;
    // A free record may still carry what an earlier user left: start clean.
    init_scb(scb, i);
    ++gSubsCounters.currentScbsAllocated;
    if (gSubsCounters.currentScbsAllocated > gSubsCounters.maxScbsAllocated) {
      gSubsCounters.maxScbsAllocated = gSubsCounters.currentScbsAllocated;
    }
    ++sequence_counter;
    // The low 16 bits hold the slot and the high 16 a running number: slot 3 with number 5 gives
    // 0x00050003. A reused slot so gets a new id, and an old id held by an application stops
    // matching until the number wraps.
    scb->sub_id = i | (static_cast<uint32_t>(sequence_counter) << 16);
    scb->common.local_port = sipTransportGetListenPort(scb->common.line, nullptr);
    return scb;
  }
  return nullptr;
}

// Releases whatever the record owns and makes the slot idle. It neither informs the application
// nor adjusts the active subscription counters, so callers do that first. Pointers to the slot
// still point into the table afterwards, but at a blank record.
void free_scb(int index, const char* caller) {
  if (index < 0 || index >= MAX_SCBS) {
    err_msg("%s Trying to free an invalid scb_index. Return.\n", caller);
    return;
  }
  sip_scb_rec_t* scb = &subsManagerSCBS[index];
  // An idle record skips the accounting and the history but still has its contents released.
  // Start-up depends on this when it clears out an earlier run.
  if (scb->state != SCB_STATE_IDLE) {
    if (--gSubsCounters.currentScbsAllocated < 0) {
      err_msg("%s: Error somewhere in scb accounting which resultsin negative currentScbsAllocated. Set it to 0.\n",
              caller);
      gSubsCounters.currentScbsAllocated = 0;
    }
    if (!scb->outgoing && scb->state != SCB_STATE_REGISTERED) write_history(scb);
  }
  if (scb->common.event_package == CC_SUBSCRIPTIONS_ALARM_EXT) {
    // The stored alarm is found by the request id, so this has to happen before init_scb resets
    // that id.
    remove_stored_alarm(static_cast<int32_t>(scb->request_id));
  }
  release_string(scb->from);
  release_string(scb->to);
  release_string(scb->to_tag);
  release_string(scb->from_tag);
  release_string(scb->record_route);
  release_string(scb->subscriber_identity);
  if (scb->contact) sippmh_free_contact(scb->contact);
  if (scb->route_set) sippmh_free_record_route(scb->route_set);
  scb->contact = nullptr;
  scb->route_set = nullptr;
  free_event_data(scb->common.event_data);
  scb->common.event_data = nullptr;
  free_pending(scb);
  ccsip_common_util_free_auth(&scb->common);
  free_incoming_trxns(scb);
  // The timer belongs to the slot, not to the subscription. Left running, it would resend the old
  // message on behalf of the slot's next user.
  if (scb->common.head.sent || sipPlatformUISMSubNotTimers[index].message_buffer) {
    sip_platform_msg_timer_subnot_stop(&sipPlatformUISMSubNotTimers[index]);
  }
  init_scb(scb, static_cast<uint32_t>(index));
}

// Clears the whole message first, so callers must fill in the result part after this call, not
// before.
void subs_fill_head(const sip_scb_rec_t* scb, uint32_t event, subs_app_msg_t* msg) {
  memset(msg, 0, sizeof(*msg));
  msg->cmd_id = event;
  msg->sub_id = scb->sub_id;
  msg->event_package = scb->common.event_package;
  msg->line = scb->common.line;
  msg->call_id = scb->gsm_id;
  msg->norefersub = scb->norefersub;
  msg->request_id = static_cast<int32_t>(scb->request_id);
}

// A callback takes precedence over a task; with neither, the result is dropped. The body is
// released here unless the message was posted. A callback that wants to keep it must therefore
// null the pointer that `body` refers to.
void subs_deliver(subs_app_cb_t function, int32_t task, uint32_t event, subs_app_msg_t* msg,
                  sip_event_body_rec_t** body) {
  if (function) {
    function(msg);
  } else if (task != -1 && event != 0) {
    if (sip_send_message(msg, task, event) == 0) return;  // the body went with the copy
    err_msg("SIP : %s : failed to post result %u to task %d\n", "subs_deliver", event, task);
  }
  if (body && *body) {
    free_event_data(*body);
    *body = nullptr;
  }
}

void subs_send_subscribe_result(sip_scb_rec_t* scb, uint32_t status, int32_t sub_id) {
  subs_app_msg_t msg;
  subs_fill_head(scb, scb->subs_result_event, &msg);
  // A sub_id of -1 hides the record's id from the application, as for a subscription that did not
  // come about. Other values are not copied into the message; the record's own id is used.
  if (sub_id == -1) msg.sub_id = UINT32_MAX;
  msg.u.subs_result.status = status;
  msg.u.subs_result.duration = scb->common.remaining_duration;
  subs_deliver(scb->subs_result_cb, scb->callback_task, scb->subs_result_event, &msg, nullptr);
}

void subs_send_notify_result(sip_scb_rec_t* scb, uint32_t status) {
  subs_app_msg_t msg;
  subs_fill_head(scb, scb->notify_result_event, &msg);
  msg.u.notify_result.status = status;
  subs_deliver(scb->notify_result_cb, scb->callback_task, scb->notify_result_event, &msg, nullptr);
}

// Informs the application and leaves the record as it is, so the caller still has to end it. With
// a callback, the application's code runs inside this call.
void subs_send_term_notice(sip_scb_rec_t* scb, uint32_t reason, uint32_t status) {
  subs_app_msg_t msg;
  subs_fill_head(scb, scb->term_event, &msg);
  msg.u.subs_term.reason = reason;
  msg.u.subs_term.status = status;
  subs_deliver(scb->term_cb, scb->callback_task, scb->term_event, &msg, nullptr);
}

// Reports the error but does not free the record.
void subs_protocol_error(sip_scb_rec_t* scb) {
  err_msg("SIP : %s : Protocol Error for scb=%d sub_id=%x\n", "subs_protocol_error", static_cast<int>(scb->index),
          scb->sub_id);
  subs_send_term_notice(scb, SUB_TERM_PROTOCOL_ERROR, 0);
}

// Appends to the tail, so requests go out in the order they came. The copy is shallow: after true
// the queue holds the event body's pointer and free_pending may release it, after false nothing
// was kept and the body stays with the caller.
bool subs_queue_request(sip_scb_rec_t* scb, uint32_t msg_id, const sub_request_msg_t* request) {
  auto* node = static_cast<sub_pending_req_t*>(zpr_calloc(1, sizeof(sub_pending_req_t)));
  auto* copy = static_cast<sub_request_msg_t*>(zpr_malloc(sizeof(sub_request_msg_t)));
  if (!node || !copy) {
    zpr_free(node);
    zpr_free(copy);
    return false;
  }
  memcpy(copy, request, sizeof(*copy));
  node->msg_id = msg_id;
  node->request = copy;
  sub_pending_req_t** tail = &scb->pending;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
  SUBS_DEBUG("TOVAK-%s: %s: Queueing request for later transmission\n", "SIP_SUB", "subs_queue_request");
  return true;
}

// Takes a single request per call; the rest wait for the next time an exchange ends. The node is
// unlinked before the handler runs, so a handler that queues again or frees the record finds a
// consistent list. The record may be gone after the switch and is not touched there.
void handle_pending_requests(sip_scb_rec_t* scb) {
  sub_pending_req_t* node = scb ? scb->pending : nullptr;
  if (!node) return;
  scb->pending = node->next;
  sub_request_msg_t* request = node->request;
  uint32_t id = node->msg_id;
  zpr_free(node);
  switch (id) {
    case SUB_MSG_SUBSCRIBE: subsmanager_handle_ev_app_subscribe(request); break;
    case SUB_MSG_SUBSCRIBE_ACK: subsmanager_handle_ev_app_subscribe_response(request); break;
    case SUB_MSG_NOTIFY: subsmanager_handle_ev_app_notify(request); break;
    case SUB_MSG_NOTIFY_ACK: subsmanager_handle_ev_app_notify_response(request); break;
    case SUB_MSG_SUBSCRIBE_TERM: subsmanager_handle_ev_app_subscription_terminated(request); break;
    default:
      // A registration or an unknown id is dropped; a body it names is not the manager's.
      break;
  }
  // Frees the copied request alone. Its event body was passed on to the handler with the call.
  zpr_free(request);
}

// Keeps the request's Via under its CSeq so that an answer given later can be matched to it. A
// missing Via or a failed allocation returns false and leaves the list unchanged.
bool subs_store_incoming_trxn(sip_scb_rec_t* scb, const sip_message_rec_t* request, uint32_t cseq) {
  const char* via = httpish_msg_get_cached_header_val(request, CACHED_VIA);
  auto* node = static_cast<sub_incoming_trxn_t*>(zpr_calloc(1, sizeof(sub_incoming_trxn_t)));
  char* copy = via ? zpr_strdup(via) : nullptr;
  if (!node || !copy) {
    zpr_free(node);
    zpr_free(copy);
    return false;
  }
  node->cseq = cseq;
  node->via = copy;
  sub_incoming_trxn_t** tail = &scb->incoming_trxns;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
  return true;
}

// Removes the entry and passes the Via string to the caller, who must release it with zpr_free.
// Null means that no request with this CSeq is waiting, so a second answer to the same request
// gets nothing.
char* subs_take_incoming_trxn(sip_scb_rec_t* scb, uint32_t cseq) {
  for (sub_incoming_trxn_t** link = &scb->incoming_trxns; *link; link = &(*link)->next) {
    sub_incoming_trxn_t* node = *link;
    if (node->cseq != cseq) continue;
    *link = node->next;
    char* via = node->via;
    zpr_free(node);
    return via;
  }
  return nullptr;
}

// Parses a private copy, which leaves the message's header untouched. The output is emptied first,
// so a missing header, a parse failure or a header without a tag gives an empty result rather than
// old contents.
void subs_header_tag(const char* header, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = '\0';
  if (!header) return;
  char* copy = zpr_strdup(header);
  if (!copy) return;
  if (sip_location_hdr_rec_t* location = sippmh_parse_from_or_to(copy, TRUE)) {
    if (location->tag) sstrncpy(out, sip_sm_purify_tag(location->tag), size);
    sippmh_free_location(location);
  }
  zpr_free(copy);
}

// ---------------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------------

int sip_subsManager_init() {
  static const char fname[] = "sip_subsManager_init";
  // A second start changes nothing and counts as success.
  if (subsManagerRunning) {
    err_msg("SIP : %s : Subscription Manager already running!!\n", fname);
    return 0;
  }
  for (uint32_t i = 0; i < MAX_SCBS; ++i) {
    // Records of an earlier run are released before the table starts afresh.
    if (subsManagerSCBS[i].from && strlib_is_string(subsManagerSCBS[i].from)) {
      // Forcing the state to idle makes free_scb skip the allocation count and the history, both
      // of which start afresh below. The string check above tells a table used before from one
      // that is still all zero.
      subsManagerSCBS[i].state = SCB_STATE_IDLE;
      free_scb(static_cast<int>(i), fname);
    } else {
      init_scb(&subsManagerSCBS[i], i);
    }
  }
  memset(gSubHistory, 0, sizeof(gSubHistory));
  history_index = SUB_HISTORY_SIZE - 1;
  if (xmlInit() != 0) {
    err_msg("SIP : %s : XML codec failed to start\n", fname);
    return -1;
  }
  gSubsCounters = sip_subs_counters_t{};
  if (sip_platform_subnot_periodic_timer_start(SIP_SUBNOT_PERIODIC_MS) != 0) {
    // A failed timer is logged and start-up goes on, but without the tick durations don't age and
    // delayed cleanup doesn't finish.
    err_msg("SIP : %s : failed to start the periodic timer\n", fname);
  }
  // Must be set before the applications start, because a registration made while the flag is clear
  // is refused.
  subsManagerRunning = TRUE;
  rcc_init();
  kpml_init();
  configapp_init();
  return 0;
}

void sip_subsManager_shut() {
  static const char fname[] = "sip_subsManager_shut";
  if (!subsManagerRunning) return;
  for (int i = 0; i < MAX_SCBS; ++i) {
    sip_scb_rec_t* scb = &subsManagerSCBS[i];
    // Unlike a fail-over, shutdown ends registrations too, so their owners also get the notice.
    if (scb->state == SCB_STATE_IDLE) continue;
    SUBS_DEBUG("TOVAK-%s: %s: Sending shutdown notification for scb=%d sub_id=%x\n", "SIP_SUB", fname, i,
               scb->sub_id);
    subs_send_term_notice(scb, SUB_TERM_SHUTDOWN, 0);
    free_scb(i, fname);
  }
  remove_all_stored_alarm();
  kpml_shutdown();
  rcc_shutdown();
  configapp_shutdown();
  xmlDeInit();
  sip_platform_subnot_periodic_timer_stop();
  // Cleared after the applications have shut down, so calls they make into the manager while
  // closing are not turned away as uninitialised.
  subsManagerRunning = FALSE;
  tcb_reset();
}

void sip_subsManager_rollover() {
  // Done here rather than in the shared routine, which returns early when the manager is not
  // running. Unsolicited transactions are dropped without a notice.
  tcb_reset();
  end_all_subscriptions(SUB_TERM_ROLLOVER);
}

// Open unsolicited NOTIFY transactions are left alone, in contrast to a rollover.
void sip_subsManager_reset_reg() { end_all_subscriptions(SUB_TERM_SERVER_RESET); }

// Detaches records from a call's control block. The CSeq is copied before the pointer is dropped,
// so the record keeps the number the dialog had reached.
void submanager_update_ccb_addr(const sip_ccb_rec_t* ccb) {
  if (!ccb) return;
  for (sip_scb_rec_t& scb : subsManagerSCBS) {
    if (scb.state == SCB_STATE_IDLE || scb.ccb != ccb) continue;
    scb.local_cseq = ccb->cseq;
    scb.ccb = nullptr;
  }
}

// ---------------------------------------------------------------------------------------------
// Registration and termination by the application
// ---------------------------------------------------------------------------------------------

int subsmanager_handle_ev_app_subscribe_register(sub_request_msg_t* request) {
  static const char fname[] = "subsmanager_handle_ev_app_subscribe_register";
  SUBS_DEBUG("TOVAK-%s: %s: Processing a new subscription registration\n", "SIP_SUB", fname);
  if (!subsManagerRunning) {
    err_msg("SIP : %s : Subscription Manager Not Initialized!\n", fname);
    return -1;
  }
  if (!request) return -1;
  const sub_register_req_t& registration = request->subnot_register;
  // A registration needs a callback or an event id, since an incoming SUBSCRIBE could otherwise
  // not be passed on.
  if (!registration.subs_ind_cb && registration.subs_ind_event == 0) return -1;
  // A package has one owner at a time; a second registration is refused and the first stays in
  // force.
  for (const sip_scb_rec_t& scb : subsManagerSCBS) {
    if (scb.state == SCB_STATE_REGISTERED && scb.common.event_package == registration.event_package) {
      err_msg("SIP : %s : Duplicate registration!\n", fname);
      return -1;
    }
  }
  sip_scb_rec_t* scb = allocate_scb();
  if (!scb) {
    err_msg("SIP : %s : Subscription control block allocation failed\n", fname);
    return -1;
  }
  scb->common.line = 1;
  scb->common.event_package = registration.event_package;
  sstrncpy(scb->event_name, subscriptions_ext_getname(static_cast<int>(registration.event_package)),
           sizeof(scb->event_name));
  scb->subs_ind_cb = registration.subs_ind_cb;
  scb->subs_ind_task = registration.callback_task;
  scb->callback_task = registration.callback_task;
  scb->subs_ind_event = registration.subs_ind_event;
  scb->term_cb = registration.term_cb;
  scb->term_event = registration.term_event;
  // This claims the slot; until now the record still counted as free.
  scb_set_state(scb, SCB_STATE_REGISTERED, "registration");
  ++gSubsCounters.internalRegistrations;
  return 0;
}

int subsmanager_handle_ev_app_subscription_terminated(sub_request_msg_t* request) {
  static const char fname[] = "subsmanager_handle_ev_app_subscription_terminated";
  if (!subsManagerRunning) {
    err_msg("SIP : %s : Subscription Manager Not Initialized!\n", fname);
    return -1;
  }
  if (!request) return -1;
  const sub_term_req_t& term = request->subscribe_term;
  sip_scb_rec_t* scb = nullptr;
  // An application that has not yet learned its sub_id can end the subscription by request id and
  // package. Records already waiting for cleanup are passed over, so a newer one with the same
  // request id can be found.
  if (term.sub_id == -1) {
    for (sip_scb_rec_t& candidate : subsManagerSCBS) {
      if (candidate.state > SCB_STATE_REGISTERED && !candidate.pending_clean &&
          candidate.request_id == static_cast<uint32_t>(term.request_id) &&
          candidate.common.event_package == term.event_package) {
        scb = &candidate;
        break;
      }
    }
  } else {
    scb = find_scb_by_sub_id(static_cast<uint32_t>(term.sub_id));
  }
  if (!scb) {
    err_msg("SIP : %s : no SCB for sub_id=%x or request id %d and eventPackage %d found\n", fname,
            static_cast<unsigned>(term.sub_id), term.request_id, static_cast<int>(term.event_package));
    return -1;
  }
  // Ending twice is accepted and returns 0. Stopping here also keeps the active count from being
  // lowered twice.
  if (scb->state == SCB_STATE_IDLE || scb->pending_clean) {
    err_msg("SIP : %s : SCB: scb=%d sub_id=%x has already been cleaned up\n", fname, static_cast<int>(scb->index),
            scb->sub_id);
    return 0;
  }
  uint32_t& active = scb->outgoing ? gSubsCounters.outgoingSubscriptions : gSubsCounters.incomingSubscriptions;
  if (active > 0) --active;
  // NOTIFYs the application handed over before ending still go out (a final result of a
  // remote request would be lost): a record with queued requests ends after their last answer.
  if (term.immediate && !scb->pending) {
    free_scb(static_cast<int>(scb->index), fname);
    return 0;
  }
  scb->pending_clean = 1;
  // The tick that finds 0 frees the record. Starting from one tick, the first expiry brings the
  // countdown to 0 and the second frees; with requests queued it starts from two and the third
  // frees.
  scb->cleanup_countdown = scb->pending ? 2 * SUBS_TICK_SECONDS : SUBS_TICK_SECONDS;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Timers
// ---------------------------------------------------------------------------------------------

int subsmanager_handle_periodic_timer_expire() {
  static const char fname[] = "subsmanager_handle_periodic_timer_expire";
  if (!subsManagerRunning) return 0;
  int delta = config_int(CFGID_timerSubscribeDelta);
  for (int i = 0; i < MAX_SCBS; ++i) {
    sip_scb_rec_t* scb = &subsManagerSCBS[i];
    if (scb->pending_clean) {
      if (scb->cleanup_countdown == 0) free_scb(i, fname);
      else scb->cleanup_countdown = scb->cleanup_countdown > SUBS_TICK_SECONDS
                                        ? static_cast<uint16_t>(scb->cleanup_countdown - SUBS_TICK_SECONDS)
                                        : 0;
      // A record waiting for cleanup is neither refreshed nor reported as expired.
      continue;
    }
    if (scb->state < SCB_STATE_SENT_SUBSCRIBE) continue;
    // The value can pass below zero, which is why expiry is tested with <= 0. Were the tick 5
    // seconds, 3 would become -2.
    if (scb->common.remaining_duration > 0) scb->common.remaining_duration -= SUBS_TICK_SECONDS;
    // Looks one tick ahead, so that a refresh starts before the remaining time falls below delta.
    // Were delta 5 and the tick 10, a record with 15 left would act now and one with 16 at the
    // next tick.
    if (scb->common.remaining_duration > delta + SUBS_TICK_SECONDS) continue;
    if (scb->outgoing && scb->auto_resubscribe) {
      // A SUBSCRIBE is still unanswered, and its own retry timer takes care of it.
      if (scb->state == SCB_STATE_SENT_SUBSCRIBE) continue;
      SUBS_DEBUG("TOVAK-%s: %s: Auto reSubscribing: scb=%d sub_id=%x\n", "SIP_SUB", fname, i, scb->sub_id);
      sub_request_msg_t refresh = {};
      refresh.subscribe.sub_id = static_cast<int32_t>(scb->sub_id);
      refresh.subscribe.duration = scb->common.requested_duration;
      refresh.subscribe.event_package = scb->common.event_package;
      subsmanager_handle_ev_app_subscribe(&refresh);
    } else if (scb->outgoing) {
      SUBS_DEBUG("TOVAK-%s: %s: Notifying App of internal expiry: scb=%d sub_id=%x\n", "SIP_SUB", fname, i,
                 scb->sub_id);
      // The record stays in place, so the notice repeats at the following ticks until the
      // application refreshes or ends the subscription.
      subs_send_term_notice(scb, SUB_TERM_NORMAL, SUB_STATUS_REFRESH_DUE);
    } else if (scb->common.remaining_duration <= 0) {
      SUBS_DEBUG("TOVAK-%s: %s: Notifying App of external expiry: scb=%d sub_id=%x\n", "SIP_SUB", fname, i,
                 scb->sub_id);
      subs_send_term_notice(scb, SUB_TERM_NORMAL, SUB_STATUS_EXPIRED);
    }
  }
  // The timer is started again by hand after each pass. When the manager is stopped, the early
  // return above lets the ticking end.
  sip_platform_subnot_periodic_timer_start(SIP_SUBNOT_PERIODIC_MS);
  return 0;
}

int subsmanager_handle_retry_timer_expire(int index) {
  static const char fname[] = "subsmanager_handle_retry_timer_expire";
  if (index < 0 || index >= MAX_SCBS) return -1;
  sip_scb_rec_t* scb = &subsManagerSCBS[index];
  sip_msg_timer_rec_t& entry = sipPlatformUISMSubNotTimers[index];
  // An expiry can be handled after the exchange has ended; the cleared flag shows that nothing is
  // left to resend.
  if (!scb->common.head.sent) return 0;
  uint32_t max = ccsip_common_util_max_retx();
  if (scb->common.retx_count < max && entry.message_buffer) {
    // Counted before the interval is worked out, so the first resend already waits twice T1. Were
    // T1 500 and T2 4000 ms, resends 1 to 4 would wait 1000, 2000, 4000 and 4000.
    ++scb->common.retx_count;
    SUBS_DEBUG("TOVAK-%s: %s: Resending message #%d\n", "SIP_SUB", fname, static_cast<int>(scb->common.retx_count));
    zpr_ip_addr_t ip = entry.ipaddr;
    if (sipTransportSendMessage(nullptr, entry.message_buffer, static_cast<uint32_t>(entry.message_buffer_len),
                                entry.message_type, &ip, entry.port, FALSE, TRUE,
                                ccsip_common_util_retx_interval(scb->common.retx_count), scb) == 0) {
      return 0;
    }
    // A send that fails gives up at once instead of waiting for another expiry.
    err_msg("SIP : %s : failed to send message\n", fname);
  }
  err_msg("SIP : %s : Either exceeded max retries for UDP or Timer F fired for TCP\n", fname);
  sip_platform_msg_timer_subnot_stop(&entry);
  // Cleared before the application hears of the failure, so a new request made from its callback
  // doesn't find the old exchange still marked as outstanding.
  scb->common.head.sent = 0;
  scb->common.retx_count = 0;
  if (scb->last_method == sipMethodSubscribe || scb->last_method == sipMethodRefer) {
    subs_send_subscribe_result(scb, SUB_STATUS_TIMED_OUT, static_cast<int32_t>(scb->sub_id));
    // Silence doesn't free the record; the application decides what follows. The state is read
    // after the callback, so if that freed the record, it is idle and neither branch applies.
    if (scb->state == SCB_STATE_SENT_SUBSCRIBE) scb_set_state(scb, SCB_STATE_ACTIVE, "no answer");
    else if (scb->state == SCB_STATE_SENT_SUBSCRIBE_RCVD_NOTIFY) scb_set_state(scb, SCB_STATE_RCVD_NOTIFY, "no answer");
  } else {
    scb_set_state(scb, SCB_STATE_ACTIVE, "no answer to NOTIFY");
    subs_send_notify_result(scb, SUB_STATUS_TIMED_OUT);
  }
  // The exchange that held back the queue is over, so the next request may go.
  handle_pending_requests(scb);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Lookups and statistics
// ---------------------------------------------------------------------------------------------

sip_scb_rec_t* find_scb_by_callid(const char* call_id, int* index) {
  // Callers that pass an index get -1 unless a record is found.
  if (index) *index = -1;
  if (!call_id || gSubsCounters.currentScbsAllocated <= 0) return nullptr;
  for (int i = 0; i < MAX_SCBS; ++i) {
    sip_scb_rec_t* scb = &subsManagerSCBS[i];
    if (scb->state == SCB_STATE_IDLE || scb->state == SCB_STATE_REGISTERED) continue;
    if (strcmp(scb->common.call_id, call_id) == 0) {
      if (index) *index = i;
      return scb;
    }
  }
  return nullptr;
}

// Takes the slot from the low 16 bits, then compares the full id. For 0x00050003 it looks at slot
// 3, and if that was reused and now holds 0x00090003, the result is null.
sip_scb_rec_t* find_scb_by_sub_id(uint32_t sub_id) {
  uint32_t index = sub_id & 0xFFFF;
  if (index >= MAX_SCBS) return nullptr;
  sip_scb_rec_t* scb = &subsManagerSCBS[index];
  return scb->state != SCB_STATE_IDLE && scb->sub_id == sub_id ? scb : nullptr;
}

boolean sip_unsolicited_pres_notify_enabled() { return sip_bulk_reg_info.unot_presence ? TRUE : FALSE; }

void dump_scbs() {
  if (!subsManagerRunning) return;
  debugif_printf("---------SCB DUMP----------\n");
  for (int i = 0; i < MAX_SCBS; ++i) {
    const sip_scb_rec_t& scb = subsManagerSCBS[i];
    if (scb.state == SCB_STATE_IDLE) {
      debugif_printf("SCB# %d, State = %d (IDLE)\n", i, scb.state);
    } else if (scb.state == SCB_STATE_REGISTERED) {
      debugif_printf("SCB# %d, State = %d (REGISTERED) sub_id=%x\n", i, scb.state, scb.sub_id);
      debugif_printf("SCB# %d, eventPackage=%d\n", i, static_cast<int>(scb.common.event_package));
    } else {
      debugif_printf("SCB# %d, State = %d sub_id=%x\n", i, scb.state, scb.sub_id);
      debugif_printf("SCB# %d, pendingClean=%d, internal=%d, eventPackage=%d, norefersub=%d, subscriptionState=%d, "
                     "expires=%d\n",
                     i, scb.pending_clean, scb.outgoing, static_cast<int>(scb.common.event_package), scb.norefersub,
                     static_cast<int>(scb.sub_state), scb.common.remaining_duration);
    }
  }
}

// The counters print even when the manager is stopped, showing the last run's values, while the
// table dump is left out then.
int show_subsmanager_stats(int, const char*[]) {
  const sip_subs_counters_t& c = gSubsCounters;
  debugif_printf("------ Current Subsmanager Statistics ------\n");
  debugif_printf("Internal Registrations: %u\n", c.internalRegistrations);
  debugif_printf("Incoming Subscriptions: %u\n", c.incomingSubscriptions);
  debugif_printf("Outgoing Subscriptions: %u\n", c.outgoingSubscriptions);
  debugif_printf("Incoming SUBSCRIBEs: %u\n", c.incomingSubscribes);
  debugif_printf("Outgoing SUBSCRIBEs: %u\n", c.outgoingSubscribes);
  debugif_printf("Incoming NOTIFYs: %u\n", c.incomingNotifies);
  debugif_printf("Outgoing NOTIFYs: %u\n", c.outgoingNotifies);
  debugif_printf("Incoming Unsolicited NOTIFYs: %u\n", c.incomingUnsolicitedNotifies);
  debugif_printf("Outgoing Unsolicited NOTIFYs: %u\n", c.outgoingUnsolicitedNotifies);
  debugif_printf("Current SCBs Allocated: %d\n", c.currentScbsAllocated);
  debugif_printf("Total Maximum SCBs Ever Allocated: %d\n", c.maxScbsAllocated);
  dump_scbs();
  return 0;
}
