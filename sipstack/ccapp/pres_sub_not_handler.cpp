// Presence and busy-lamp fields on the MiscApp task.

#include "sipstack/ccapp/pres_sub_not_handler.h"

#include <strings.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sipstack/ccapp/dnd_app.h"
#include "sipstack/ccapp/misc_app_sip_services.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

// Tracks the presence of watched parties and reports it to the user interface as busy-lamp states.
// The entry points post messages, and pres_process_msg_from_msgq hands each to its handler on the
// MiscApp task, which is why the shared lists carry no lock. A request becomes a record and a
// SUBSCRIBE; the response supplies its sub_id, NOTIFY bodies pass through extract_blf_state to
// report(), and a termination either subscribes again or drops the record. Unsolicited bodies are
// matched by entity instead, and wait in pending_notifies until handle_initialized has run.
#define PRES_DEBUG(...)                        \
  do {                                         \
    if (g_blfDebug) buginf(__VA_ARGS__);       \
  } while (0)

constexpr uint16_t kRetryAfterTimerId = 1;
constexpr uint32_t kDefaultRetryMs = 5000;

// Owns body through a plain pointer and has no destructor, so whoever replaces or removes an entry
// must call free_event_data first.
struct PendingNotify {
  char entity[PRES_URI_SIZE];
  sip_event_body_rec_t* body;
};

// All of it is touched on the MiscApp task only.
bool list_created = false;
// Held by pointer so that a record's address stays the same while the vector grows or shrinks.
// Retry timers carry that address as their user data.
std::vector<std::unique_ptr<pres_req_rec_t>> requests;
// While false, unsolicited bodies are queued. handle_initialized sets it and handle_terminate_all
// clears it.
bool subs_hndlr_initialized = false;
bool pending_created = false;
std::vector<PendingNotify> pending_notifies;
// One timer per app_id, at index app_id - 1. Records with the same app_id share a timer.
zprTimer_t retry_after_timers[PRES_MAX_TIMED_APP_ID] = {};

pres_req_rec_t* find(int32_t request_id) {
  for (auto& record : requests) {
    if (record->request_id == request_id) return record.get();
  }
  return nullptr;
}

// Compares addresses without reading through the pointer, so it can be given one whose record may
// already be gone.
bool known(const pres_req_rec_t* record) {
  for (auto& candidate : requests) {
    if (candidate.get() == record) return true;
  }
  return false;
}

// Null for an app_id outside 1 to PRES_MAX_TIMED_APP_ID, and for a timer that has not been
// created.
zprTimer_t timer_of(int32_t app_id) {
  return app_id >= 1 && app_id <= PRES_MAX_TIMED_APP_ID ? retry_after_timers[app_id - 1] : nullptr;
}

// The timer is cancelled first because it may hold this record's address. Erasing destroys the
// record, so callers must finish with it, including any report(), before they call this.
void drop(pres_req_rec_t* record) {
  if (zprTimer_t timer = timer_of(record->app_id)) zprCancelTimer(timer);
  for (auto it = requests.begin(); it != requests.end(); ++it) {
    if (it->get() == record) {
      requests.erase(it);
      return;
    }
  }
}

void report(const pres_req_rec_t* record, int state) { ui_BLF_notification(record->request_id, state, record->app_id); }

void alert_tone() {
  cc_int_feature(CC_SRC_MISC_APP, CC_SRC_GSM, 0, 0, CC_FEATURE_BLF_ALERT_TONE, nullptr);
}

// Sends the record's SUBSCRIBE (a new subscription with sub_id -1, else a refresh); false when
// it could not be posted.
bool send_subscribe(const pres_req_rec_t* record) {
  sub_subscribe_req_t request = {};
  request.sub_id = record->sub_id;
  request.event_package = CC_SUBSCRIPTIONS_PRESENCE_EXT;
  request.duration = record->duration;
  sstrncpy(request.target, record->presentity, sizeof(request.target));
  sstrncpy(request.subscriber, record->watcher, sizeof(request.subscriber));
  // The request ID is what ties later messages to the record: the handlers look it up with find().
  // The three event codes below come back as commands to pres_process_msg_from_msgq.
  request.request_id = static_cast<uint32_t>(record->request_id);
  request.callback_task = SUB_DEST_MISC_APP;
  request.subs_result_event = PRES_SUBSCRIBE_RESPONSE;
  request.notify_event = PRES_NOTIFY;
  request.term_event = PRES_TERMINATE;
  request.line = static_cast<uint16_t>(get_dn_line_from_dn(record->watcher));
  request.auto_resubscribe = 1;
  return sub_int_subscribe(&request) == 0;
}

void terminate(int32_t sub_id, int32_t request_id) {
  sub_int_subscribe_term(sub_id, TRUE, request_id, CC_SUBSCRIPTIONS_PRESENCE_EXT);
}

// A new subscription for the record (its earlier one ended); false when it could not be sent.
bool restart(pres_req_rec_t* record) {
  // A sub_id of -1 asks for a new subscription. The sequence must restart too: if the old one
  // ended at 40, handle_notify would discard a new subscription's NOTIFY numbered 1.
  record->sub_id = -1;
  record->last_sequence = 0;
  return send_subscribe(record);
}

bool apply_to_matching_keys(const sip_event_body_rec_t* body, const char* uri) {
  bool matched = false;
  for (auto& record : requests) {
    // Only records with a positive app_id take part. The comparison stops at the longest text a
    // presentity field can hold.
    if (record->app_id <= 0 || strncmp(record->presentity, uri, PRES_URI_SIZE - 1) != 0) continue;
    int state = extract_blf_state(body, record->feature_mask);
    report(record.get(), state);
    record->blf_state = state;
    // Do-not-disturb silences the tone only; the state has already been reported and stored.
    if (state == CC_SIP_BLF_ALERTING && !dnd_get_current_state()) alert_tone();
    matched = true;
  }
  return matched;
}

// Applies an unsolicited body: first with the entity after its scheme, then with its user part.
bool apply_unsolicited(const sip_event_body_rec_t* body, const char* entity) {
  const char* colon = strchr(entity, ':');
  if (!colon) return false;
  // For "sip:1001@host" this tries "1001@host". Only if no record matches is the user part "1001"
  // tried.
  if (apply_to_matching_keys(body, colon + 1)) return true;
  char user[PRES_URI_SIZE] = "";
  ccsip_util_extract_user(entity, user);
  // An empty user part is refused, since it would match records stored with an empty presentity.
  return user[0] && apply_to_matching_keys(body, user);
}

// Takes the pointer by reference so that freeing a body of the wrong type also clears the caller's
// copy. Otherwise the caller would go on to use or free it again.
const sip_event_body_rec_t* presence_body(sip_event_body_rec_t*& body, const char* fname) {
  if (body && body->type != EVT_BODY_PRESENCE) {
    err_msg("MSC : %s : NOTIFY does not contain presence body\n", fname);
    free_event_data(body);
    body = nullptr;
  }
  return body;
}

// ---- handlers ----

void handle_timer(const zpr_timer_expiry_msg_rec_t* expiry) {
  static const char fname[] = "pres_process_msg_from_msgq";
  if (expiry->application_timer_id != kRetryAfterTimerId) {
    err_msg("MSC : %s : unknown timer:%d expired\n", fname, expiry->application_timer_id);
    return;
  }
  // An expiry already queued survives the cancel of a dropped record: only a record still
  // watched is subscribed again.
  auto* record = static_cast<pres_req_rec_t*>(expiry->user_data);
  if (!known(record)) return;
  if (!send_subscribe(record)) {
    PRES_DEBUG("TOVAK-%s: %s: Unable to send SUBSCRIBE", "BLF_INFO", fname);
    drop(record);
  }
}

void handle_get_state(const pres_get_state_msg_t* msg) {
  static const char fname[] = "pres_process_msg_from_msgq";
  // Stays set after the last record is dropped, so it means that a request has been made, not that
  // one is outstanding.
  list_created = true;
  pres_req_rec_t* record = find(msg->request_id);
  if (record) {
    // For a request ID already listed, only the duration is taken from the message. Its sub_id is
    // kept, so the SUBSCRIBE below refreshes the subscription if one has been assigned.
    record->duration = msg->duration;
  } else {
    auto created = std::make_unique<pres_req_rec_t>();
    *created = {};
    created->request_id = msg->request_id;
    created->sub_id = -1;
    created->duration = msg->duration;
    sstrncpy(created->presentity, msg->presentity, sizeof(created->presentity));
    sstrncpy(created->watcher, msg->watcher, sizeof(created->watcher));
    created->app_id = msg->app_id;
    created->feature_mask = msg->feature_mask;
    created->blf_state = CC_SIP_BLF_UNKNOWN;
    record = created.get();
    requests.push_back(std::move(created));
  }
  // The record stays listed without a subscription, because apply_to_matching_keys needs it to
  // match incoming unsolicited bodies. Records with an app_id of zero or less still subscribe.
  if (record->app_id > 0 && sip_unsolicited_pres_notify_enabled()) {
    PRES_DEBUG("TOVAK-%s: %s: Exiting : unsolicited notify enabled\n", "BLF_INFO", fname);
    return;
  }
  if (!send_subscribe(record)) {
    err_msg("MSC : %s : Exiting : Unable to send SUBSCRIBE\n", fname);
    report(record, CC_SIP_BLF_REJECTED);
    drop(record);
  }
}

void handle_terminate(int32_t request_id) {
  static const char fname[] = "pres_process_msg_from_msgq";
  pres_req_rec_t* record = find(request_id);
  if (!record) {
    err_msg("MSC : %s : request does not exist in the list\n", fname);
    return;
  }
  // In SIP a SUBSCRIBE with duration 0 ends the subscription. It is sent before the local
  // termination and the drop, while the record still holds its sub_id and addresses.
  record->duration = 0;
  send_subscribe(record);
  sub_int_subscribe_term(record->sub_id, FALSE, record->request_id, CC_SUBSCRIPTIONS_PRESENCE_EXT);
  drop(record);
}

void handle_terminate_all() {
  static const char fname[] = "pres_process_msg_from_msgq";
  if (!list_created) {
    PRES_DEBUG("TOVAK-%s: %s: Exiting : no outstanding requests\n", "BLF_INFO", fname);
    return;
  }
  // drop() erases from the vector, so the loop takes the front element each time instead of
  // iterating.
  while (!requests.empty()) {
    pres_req_rec_t* record = requests.front().get();
    terminate(record->sub_id, record->request_id);
    drop(record);
  }
  // Unsolicited bodies are queued again from here until the next PRES_SUB_HANDLER_INITIALIZED.
  subs_hndlr_initialized = false;
}

void handle_subscribe_response(const subs_app_msg_t* msg) {
  static const char fname[] = "pres_process_msg_from_msgq";
  int32_t sub_id = static_cast<int32_t>(msg->sub_id);
  pres_req_rec_t* record = find(msg->request_id);
  // The request may have been dropped while its SUBSCRIBE was under way. The subscription is
  // ended, as no record would use it.
  if (!record) {
    terminate(sub_id, msg->request_id);
    return;
  }
  record->sub_id = sub_id;
  uint32_t status = msg->u.subs_result.status;
  if (status >= 100 && status <= 299) return;
  // On failure this destroys the target, so the record must not be touched after the call.
  auto resubscribe_or_reject = [&](pres_req_rec_t* target, bool sent) {
    if (sent) return;
    err_msg("MSC : %s : Exiting : Unable to send SUBSCRIBE\n", fname);
    report(target, CC_SIP_BLF_REJECTED);
    drop(target);
  };
  // 423 means the requested interval was too brief. The duration in the result replaces the
  // record's own: a request for 60 answered with 300 is sent again with 300.
  if (status == 423) {
    record->duration = msg->u.subs_result.duration;
    resubscribe_or_reject(record, send_subscribe(record));
  } else if (status == 481 && record->app_id > 0) {
    report(record, CC_SIP_BLF_UNKNOWN);
    record->blf_state = CC_SIP_BLF_UNKNOWN;
    terminate(sub_id, record->request_id);
    resubscribe_or_reject(record, restart(record));
  } else {
    report(record, CC_SIP_BLF_REJECTED);
    terminate(sub_id, record->request_id);
    drop(record);
  }
}

// May destroy the record, so the caller must not use it afterwards.
void handle_terminated_notify(pres_req_rec_t* record, const subs_app_msg_t* msg) {
  static const char fname[] = "pres_process_msg_from_msgq";
  terminate(static_cast<int32_t>(msg->sub_id), record->request_id);
  uint32_t reason = msg->u.notify_ind.reason;
  switch (reason) {
    // A deactivated subscription may be renewed at once. The lamp keeps its last state unless the
    // new SUBSCRIBE cannot be sent.
    case SUB_REASON_DEACTIVATED:
      if (!restart(record)) {
        report(record, CC_SIP_BLF_REJECTED);
        drop(record);
      }
      return;
    case SUB_REASON_PROBATION:
    case SUB_REASON_TIMEOUT:
    case SUB_REASON_GIVEUP: {
      report(record, CC_SIP_BLF_EXPIRED);
      record->blf_state = CC_SIP_BLF_EXPIRED;
      // Only records with a positive app_id are renewed here; others end with the expired report.
      if (record->app_id <= 0) {
        drop(record);
        return;
      }
      // Cleared before any wait, so that both the timer path and the immediate path below open a
      // new subscription with a fresh sequence.
      record->sub_id = -1;
      record->last_sequence = 0;
      if (reason != SUB_REASON_TIMEOUT) {
        // The server said when to come back; the wait is bounded, and keys without a timer
        // come back at once.
        uint64_t delay = msg->u.notify_ind.retry_after ? uint64_t{msg->u.notify_ind.retry_after} * 1000u
                                                       : uint64_t{kDefaultRetryMs};
        // A retry_after of 30 gives 30000 ms and 0 gives the default 5000. The product is formed
        // in 64 bits so that a huge value cannot wrap to a short wait before it is capped.
        if (delay > PRES_MAX_RETRY_AFTER_MS) delay = PRES_MAX_RETRY_AFTER_MS;
        zprTimer_t timer = timer_of(record->app_id);
        if (timer) {
          // A wait already running on this timer is replaced. The record's address travels as user
          // data, and handle_timer checks it with known() before using it.
          zprCancelTimer(timer);
          // If the timer cannot be started, control falls through to the immediate SUBSCRIBE
          // below.
          if (zprStartTimer(timer, static_cast<uint32_t>(delay), record) == 0) {
            PRES_DEBUG("TOVAK-%s: %s: retry_after Timer started\n", "BLF_INFO", fname);
            return;
          }
        }
      }
      if (!send_subscribe(record)) {
        err_msg("MSC : %s : Unable to send SUBSCRIBE\n", fname);
        drop(record);
      }
      return;
    }
    default:
      report(record, CC_SIP_BLF_REJECTED);
      drop(record);
      return;
  }
}

void handle_notify(subs_app_msg_t* msg) {
  static const char fname[] = "pres_process_msg_from_msgq";
  // The body is taken out of the message, making this handler its owner. Each return path below
  // has to release it.
  sip_event_body_rec_t* body = msg->u.notify_ind.event_data;
  msg->u.notify_ind.event_data = nullptr;
  // Called for its effect on body: one that is not presence becomes null, which extract_blf_state
  // later reports as unknown.
  presence_body(body, fname);
  int32_t sub_id = static_cast<int32_t>(msg->sub_id);
  uint32_t cseq = msg->u.notify_ind.cseq;
  pres_req_rec_t* record = find(msg->request_id);
  if (!record) {
    sub_int_notify_ack(sub_id, 481, cseq);
    terminate(sub_id, msg->request_id);
    free_event_data(body);
    return;
  }
  // Acknowledged before the sequence check, so even a NOTIFY that is then ignored gets its 200.
  sub_int_notify_ack(sub_id, 200, cseq);
  // With last_sequence at 7, a NOTIFY numbered 6 is ignored, while 7 and 8 are processed.
  if (cseq < record->last_sequence) {
    err_msg("MSC : %s : Exiting : out of sequence NOTIFY received\n", fname);
    free_event_data(body);
    return;
  }
  record->last_sequence = cseq;
  if (msg->u.notify_ind.subscription_state == SUB_STATE_TERMINATED) {
    handle_terminated_notify(record, msg);
  } else {
    int state = extract_blf_state(body, record->feature_mask);
    report(record, state);
    record->blf_state = state;
    if (state == CC_SIP_BLF_ALERTING && !dnd_get_current_state()) alert_tone();
    notice_msg("TOVAK-%s: %s: SUB %d: BLF %d\n", "BLF_INFO", fname, static_cast<int>(msg->u.notify_ind.subscription_state),
               state);
  }
  free_event_data(body);
}

// Takes ownership of body on each path: it is stored or freed. The newest body for an entity
// replaces the earlier one.
void queue_pending(const char* entity, sip_event_body_rec_t* body) {
  static const char fname[] = "append_notification_to_pending_queue";
  pending_created = true;
  for (PendingNotify& entry : pending_notifies) {
    if (strncmp(entry.entity, entity, PRES_URI_SIZE - 1) == 0) {
      free_event_data(entry.body);
      entry.body = body;
      return;
    }
  }
  // Checked after the search above, so a full queue still accepts newer bodies for entities it
  // already holds.
  if (pending_notifies.size() >= PRES_MAX_PENDING_NOTIFY) {
    err_msg("MSC: 0/0: %s: ignoring the NOTIFY to protect from DoS attack", fname);
    free_event_data(body);
    return;
  }
  PendingNotify entry = {};
  sstrncpy(entry.entity, entity, sizeof(entry.entity));
  entry.body = body;
  pending_notifies.push_back(entry);
}

void handle_unsolicited(subs_app_msg_t* msg) {
  static const char fname[] = "pres_process_msg_from_msgq";
  sip_event_body_rec_t* body = msg->u.notify_ind.event_data;
  msg->u.notify_ind.event_data = nullptr;
  if (!presence_body(body, fname)) return;
  const char* entity = body->u.presence.entity;
  if (!subs_hndlr_initialized) {
    // The queue now owns the body, hence the return before the free at the end.
    queue_pending(entity, body);
    return;
  }
  if (!list_created) {
    PRES_DEBUG("TOVAK-%s: %s: no pres requests\n", "BLF_INFO", fname);
  } else if (!strchr(entity, ':')) {
    err_msg("MSC:  Error parsing presentity_url %s\n", fname);
  } else if (!apply_unsolicited(body, entity)) {
    PRES_DEBUG("pres_sub_not_handler.c:%s(): no matching BLF feature keys found\n", fname);
  }
  free_event_data(body);
}

void handle_termination(const subs_app_msg_t* msg) {
  int32_t sub_id = static_cast<int32_t>(msg->sub_id);
  pres_req_rec_t* record = find(msg->request_id);
  if (!record) {
    terminate(sub_id, msg->request_id);
    return;
  }
  // Saved because the closing SUBSCRIBE needs duration 0, while the restart needs the original
  // value: 3600 becomes 0 and then 3600 again.
  int32_t duration = record->duration;
  uint32_t reason = msg->u.subs_term.reason;
  if (reason == SUB_TERM_PROTOCOL_ERROR) {
    record->duration = 0;
    send_subscribe(record);
  }
  // Reasons from SUB_TERM_SHUTDOWN to SUB_TERM_SERVER_RESET skip the terminate call. The test
  // depends on the numeric order of these constants, so a new one must be placed with that in
  // mind.
  if (reason < SUB_TERM_SHUTDOWN || reason > SUB_TERM_SERVER_RESET) terminate(sub_id, record->request_id);
  report(record, CC_SIP_BLF_UNKNOWN);
  record->blf_state = CC_SIP_BLF_UNKNOWN;
  if (reason == SUB_TERM_PROTOCOL_ERROR || reason == SUB_TERM_SERVER_RESET) {
    record->duration = duration;
    restart(record);
  } else {
    drop(record);
  }
}

void handle_initialized() {
  static const char fname[] = "pres_process_msg_from_msgq";
  // Set before the replay, so unsolicited bodies handled after this go straight to the records.
  subs_hndlr_initialized = true;
  if (!pending_created) {
    PRES_DEBUG("MSC: 0/0: %s: no pending notfications\n", fname);
    return;
  }
  for (PendingNotify& entry : pending_notifies) {
    const char* colon = strchr(entry.entity, ':');
    if (!colon) {
      err_msg("MSC:  Error parsing presentity_url %s\n", fname);
    } else {
      if (!apply_unsolicited(entry.body, entry.entity)) {
        PRES_DEBUG("MSC: 0/0: %s: no matching BLF feature keys found\n", fname);
      }
      PRES_DEBUG("MSC: 0/0: %s: processed a pending notfication for %s\n", fname, colon + 1);
    }
    // Released whether or not a record matched, as a pending body is tried only once. The clear()
    // below then discards the dangling pointers.
    free_event_data(entry.body);
  }
  pending_notifies.clear();
  pending_created = false;
}

int post(const void* data, uint16_t length, uint32_t command) {
  return app_send_message(data, length, SUB_DEST_MISC_APP, command);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------------------------

int pres_get_state(int request_id, int duration, const char* watcher, const char* presentity, int app_id,
                   int feature_mask) {
  pres_get_state_msg_t msg = {};
  msg.request_id = request_id;
  msg.duration = duration;
  // Null strings are sent as empty ones.
  sstrncpy(msg.watcher, watcher ? watcher : "", sizeof(msg.watcher));
  sstrncpy(msg.presentity, presentity ? presentity : "", sizeof(msg.presentity));
  msg.app_id = app_id;
  msg.feature_mask = feature_mask;
  return post(&msg, sizeof(msg), PRES_GET_STATE);
}

int pres_terminate_req(int request_id) {
  int32_t id = request_id;
  return post(&id, sizeof(id), PRES_TERMINATE_REQ);
}

int pres_terminate_req_all() {
  // pres_process_msg_from_msgq ignores messages without a payload, so commands that need no data
  // carry one byte that their handlers never read.
  uint8_t nothing = 0;
  return post(&nothing, sizeof(nothing), PRES_TERMINATE_REQ_ALL);
}

int pres_sub_handler_initialized() {
  uint8_t nothing = 0;
  return post(&nothing, sizeof(nothing), PRES_SUB_HANDLER_INITIALIZED);
}

void pres_unsolicited_notify_ind(subs_app_msg_t* indication) {
  if (!indication) return;
  void* buffer = zprGetBuffer(sizeof(subs_app_msg_t));
  if (!buffer) {
    err_msg("MSC : %s : malloc failed\n", "pres_unsolicited_notify_ind");
    return;
  }
  // A shallow copy: both structures point to the same body until the send succeeds and the
  // caller's pointer is cleared. If allocation or sending fails, the caller's pointer is left in
  // place.
  memcpy(buffer, indication, sizeof(subs_app_msg_t));
  if (sub_send_msg(buffer, PRES_UNSOLICITED_NOTIFY, sizeof(subs_app_msg_t), SUB_DEST_MISC_APP) == 0) {
    indication->u.notify_ind.event_data = nullptr;  // it went with the copy
  }
}

// Plays a single tone however many keys are alerting.
void pres_play_blf_audible_alert() {
  for (auto& record : requests) {
    if (record->app_id > 0 && record->blf_state == CC_SIP_BLF_ALERTING) {
      alert_tone();
      return;
    }
  }
}

// The order of the tests sets the priority. A closed party who is not on the phone is unknown
// whatever else is set; then come alerting (only with the pickup bit), do-not-disturb, in use and
// idle. For example, an open party with both dnd and on_the_phone set gives CC_SIP_BLF_DND.
int extract_blf_state(const sip_event_body_rec_t* body, int feature_mask) {
  if (!body || body->type != EVT_BODY_PRESENCE) return CC_SIP_BLF_UNKNOWN;
  const pres_rec_t& presence = body->u.presence;
  // The person's status takes precedence; the tuple's is used only when the person's is empty.
  const char* basic = presence.person_basic[0] ? presence.person_basic : presence.tuple_basic;
  if (!presence.on_the_phone && strcasecmp(basic, "closed") == 0) return CC_SIP_BLF_UNKNOWN;
  if ((feature_mask & CC_BLF_FEATURE_MASK_PICKUP) && presence.alerting) return CC_SIP_BLF_ALERTING;
  if (presence.dnd) return CC_SIP_BLF_DND;
  if (presence.on_the_phone) return CC_SIP_BLF_INUSE;
  if (strcasecmp(basic, "open") == 0) return CC_SIP_BLF_IDLE;
  return CC_SIP_BLF_UNKNOWN;
}

void pres_process_msg_from_msgq(uint32_t command, void* payload) {
  static const char fname[] = "pres_process_msg_from_msgq";
  if (!payload) return;
  switch (command) {
    case PRES_TIMER_EXPIRY: handle_timer(static_cast<const zpr_timer_expiry_msg_rec_t*>(payload)); break;
    case PRES_GET_STATE: handle_get_state(static_cast<const pres_get_state_msg_t*>(payload)); break;
    case PRES_TERMINATE_REQ: handle_terminate(*static_cast<const int32_t*>(payload)); break;
    case PRES_TERMINATE_REQ_ALL: handle_terminate_all(); break;
    case PRES_SUBSCRIBE_RESPONSE: handle_subscribe_response(static_cast<const subs_app_msg_t*>(payload)); break;
    case PRES_NOTIFY: handle_notify(static_cast<subs_app_msg_t*>(payload)); break;
    case PRES_UNSOLICITED_NOTIFY: handle_unsolicited(static_cast<subs_app_msg_t*>(payload)); break;
    case PRES_TERMINATE: handle_termination(static_cast<const subs_app_msg_t*>(payload)); break;
    case PRES_SUB_HANDLER_INITIALIZED: handle_initialized(); break;
    default: err_msg("MSC : %s : bad Cmd received: %d\n", fname, static_cast<int>(command)); break;
  }
}

// Either all timers exist or none do. They post to misc_app_msgq, so that queue must be set before
// this is called.
boolean pres_create_retry_after_timers() {
  for (int i = 0; i < PRES_MAX_TIMED_APP_ID; ++i) {
    retry_after_timers[i] =
        zprCreateTimer("Presence/BLF Retry After Timer", kRetryAfterTimerId, PRES_TIMER_EXPIRY, misc_app_msgq);
    if (!retry_after_timers[i]) {
      pres_destroy_retry_after_timers();
      return FALSE;
    }
  }
  return TRUE;
}

void pres_destroy_retry_after_timers() {
  for (zprTimer_t& timer : retry_after_timers) {
    if (timer) zprDestroyTimer(timer);
    // Cleared so that timer_of() returns null from now on and a later drop() does not cancel a
    // destroyed timer. It also makes a second call harmless.
    timer = nullptr;
  }
}

// The pointer stays valid only until the record is dropped.
const pres_req_rec_t* pres_find_request(int request_id) { return find(request_id); }
int pres_request_count() { return static_cast<int>(requests.size()); }
int pres_pending_notify_count() { return static_cast<int>(pending_notifies.size()); }

void pres_reset_for_test() {
  requests.clear();
  list_created = false;
  subs_hndlr_initialized = false;
  // The entries do not free their bodies themselves, so this must come before clear().
  for (PendingNotify& entry : pending_notifies) free_event_data(entry.body);
  pending_notifies.clear();
  pending_created = false;
}
