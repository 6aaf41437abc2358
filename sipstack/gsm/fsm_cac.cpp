// Call admission control: calls wait for the media layer's bandwidth grant, one request
// outstanding at a time.

#include "sipstack/gsm/fsm_cac.h"

#include "sipstack/common/sll.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/gsm/fim.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

// Keeps the bandwidth requests in a list whose head is the one being asked for, each request
// holding the event that will start its call. A new request is asked for at once when the list is
// empty and otherwise joins the end. The media layer's answers act on an outstanding head: a grant
// runs its event, a failure or timeout refuses it, and then the next request is asked for.
// fsm_cac_init has to run first, because without the list a request is refused with
// CC_CAUSE_CONGESTION.
constexpr uint32_t kCacTimerMs = 5000;
constexpr int kPhraseRefused = 1158;

// A head can be kQueued too: when the outstanding request ahead of it is released, nobody has
// asked for the new head yet.
enum { kQueued = 0, kOutstanding = 1 };

// The request owns its event once fsm_cac_call_bandwidth_req has returned 0; until then the event
// is the caller's.
struct cac_data_t {
  cc_msg_t* event;
  uint16_t call_id;
  zprTimer_t timer;
  int32_t status;
  int32_t sessions;
};

sll_handle_t s_cac_list = nullptr;

// Follows the list's convention that 0 means a match. Only call_id is compared, so a search key
// needs no other field.
int match_call_id(void* key, void* element) {
  return static_cast<cac_data_t*>(key)->call_id == static_cast<cac_data_t*>(element)->call_id ? 0 : 1;
}

cac_data_t* first() { return s_cac_list ? static_cast<cac_data_t*>(sll_next(s_cac_list, nullptr)) : nullptr; }

void notify_failure(const cac_data_t* request) {
  lsm_ui_display_notify_str_index(kPhraseRefused);
  const cc_msg_t* event = request->event;
  if (!event) return;
  // An incoming call is refused towards SIP, as the far end waits for an answer; for other events
  // the user interface is told that the call ended.
  if (event->h.msg_id == CC_MSG_SETUP && event->h.src_id == CC_SRC_SIP) {
    if (g_DEFDebug) buginf("TOVAK-%s: %s: Send CAC failure to SIP %d.\n", "CAC", "fsm_cac_notify_failure", event->h.call_id);
    cc_int_release(CC_SRC_GSM, CC_SRC_SIP, event->h.call_id, event->h.line, CC_CAUSE_CONGESTION, nullptr, nullptr);
  } else {
    ui_call_state(1, event->h.line, event->h.call_id, 0, CC_CAUSE_CONGESTION, 0);
  }
}

// Takes the request off the list and frees it with its timer; its event too unless kept.
void clear(cac_data_t* request, bool free_event) {
  // The timer is null when its creation failed, and such a request simply waits without a time
  // limit. Cancelling before the free keeps the timer from running on for a request that is gone.
  if (request->timer) {
    zprCancelTimer(request->timer);
    zprDestroyTimer(request->timer);
  }
  if (s_cac_list) sll_remove(s_cac_list, request);
  if (free_event && request->event) cc_free_msg(request->event);
  zpr_free(request);
}

// Asks the media layer for the request's bandwidth: true when the answer will come later.
bool request_bandwidth(cac_data_t* request) {
  // Only CC_CAUSE_CONGESTION counts as a refusal; after another result the request is marked
  // outstanding and an answer is expected.
  if (lsm_allocate_call_bandwidth(request->call_id, request->sessions) == CC_CAUSE_CONGESTION) {
    if (g_DEFDebug) buginf("TOVAK-%s: %s: CAC Allocation failed.\n", "CAC", "fsm_cac_call_bandwidth_req");
    return false;
  }
  request->status = kOutstanding;
  return true;
}

// Requests bandwidth for the request now first on the list; a refusal refuses it and every
// request behind it.
void request_next() {
  cac_data_t* next = first();
  if (!next) return;
  if (g_DEFDebug) buginf("TOVAK-%s: %s: Requesting next allocation %d.\n", "CAC", "fsm_cac_process_bw_avail_resp", next->call_id);
  // With B and C waiting, a refusal of B also ends C, without asking the media layer for C.
  if (!request_bandwidth(next)) fsm_cac_clear_list();
}

}  // namespace

void fsm_cac_init() {
  s_cac_list = sll_create(match_call_id);
  if (!s_cac_list) err_msg("CAC : %s : CAC list creation failed.\n", "fsm_cac_init");
}

void fsm_cac_shutdown() {
  fsm_cac_clear_list();
  if (s_cac_list) sll_destroy(s_cac_list);
  s_cac_list = nullptr;
}

int fsm_cac_call_bandwidth_req(uint16_t call_id, int sessions, cc_msg_t* event) {
  static const char fname[] = "fsm_cac_call_bandwidth_req";
  auto* request = static_cast<cac_data_t*>(zpr_calloc(1, sizeof(cac_data_t)));
  if (!request || !s_cac_list) {
    err_msg("CAC : %s : No memory for CAC data.\n", fname);
    // Either condition leads here, so request may be a valid block or null.
    zpr_free(request);
    return CC_CAUSE_CONGESTION;
  }
  request->event = event;
  request->call_id = call_id;
  request->sessions = sessions;
  request->status = kQueued;
  if (g_cacDebug) buginf("TOVAK-%s: %s: cac_data call_id=%x\n", "CAC", fname, call_id);
  request->timer = zprCreateTimer("CAC failure timer", GSM_CAC_FAILURE_TIMER, GSM_TIMER_EXPIRY, gsm_msgq);
  if (!request->timer) {
    err_msg("CAC : %s : CAC Timer allocation failed.\n", fname);
  } else {
    // The timer carries the call id instead of a pointer to the request, so an expiry that arrives
    // late cannot lead to freed memory.
    zprStartTimer(request->timer, kCacTimerMs, reinterpret_cast<void*>(static_cast<uintptr_t>(call_id)));
  }
  cac_data_t* head = first();
  if (!head) {
    if (g_DEFDebug) buginf("TOVAK-%s: %s: CAC request for %d sessions %d.\n", "CAC", fname, call_id, sessions);
    // The request joins the list only after the media layer accepted it; a refused one never
    // becomes the head.
    if (request_bandwidth(request) && sll_append(s_cac_list, request) == 0) return 0;
    notify_failure(request);
    // The event is kept because the return value tells the caller that it still owns it.
    clear(request, false);
    return CC_CAUSE_CONGESTION;
  }
  // An answer is already awaited for the head, so this request only queues; request_next asks for
  // it when its turn comes.
  if (head->status == kOutstanding) {
    if (sll_append(s_cac_list, request) == 0) return 0;
    clear(request, false);
    return CC_CAUSE_CONGESTION;
  }
  // The head request lost its answer with a release: ask for it again first.
  if (request_bandwidth(head)) {
    if (sll_append(s_cac_list, request) == 0) return 0;
    clear(request, false);
    return CC_CAUSE_CONGESTION;
  }
  // The new request is not on the list yet, so clearing the list does not reach it and it is
  // refused separately. The listed requests lose their events, while this one's event goes back to
  // the caller.
  fsm_cac_clear_list();
  notify_failure(request);
  clear(request, false);
  return CC_CAUSE_CONGESTION;
}

sm_rcs_t fsm_cac_process_bw_avail_resp() {
  static const char fname[] = "fsm_cac_process_bw_avail_resp";
  cac_data_t* head = first();
  if (!head) return SM_RC_END;
  if (head->status == kOutstanding) {
    // Taken off before its event runs, so that a release of the same call during that run cannot
    // find the request and free it under this function.
    sll_remove(s_cac_list, head);
    if (g_DEFDebug) buginf("TOVAK-%s: %s: Process pending responses %d.\n", "CAC", fname, head->call_id);
    cc_msg_t* event = head->event;
    head->event = nullptr;
    // A non-zero result leaves the event to be freed here; otherwise it is no longer this
    // function's to free.
    if (event && fim_process_event(event, TRUE)) cc_free_msg(event);
    clear(head, false);
    request_next();
  } else {
    if (g_DEFDebug) buginf("TOVAK-%s: %s: No Pending CAC request.\n", "CAC", fname);
    // The answer was for a request released in the meantime, so the head has not been asked for
    // yet and is asked for now.
    if (!request_bandwidth(head)) {
      notify_failure(head);
      clear(head, true);
    }
  }
  return SM_RC_END;
}

sm_rcs_t fsm_cac_process_bw_failed_resp() {
  static const char fname[] = "fsm_cac_process_bw_failed_resp";
  cac_data_t* head = first();
  if (!head) return SM_RC_END;
  if (head->status == kOutstanding) {
    if (g_DEFDebug) buginf("TOVAK-%s: %s: Process pending responses even after failure.\n", "CAC", fname);
    notify_failure(head);
    clear(head, true);
    request_next();
  } else {
    if (g_DEFDebug) buginf("TOVAK-%s: %s: No Pending request.\n", "CAC", fname);
    // As with a grant, this answer belonged to a released request and does not count against the
    // head.
    if (!request_bandwidth(head)) {
      notify_failure(head);
      clear(head, true);
    }
  }
  return SM_RC_END;
}

void fsm_cac_process_bw_fail_timer(uint16_t call_id) {
  if (g_DEFDebug) buginf("TOVAK-%s: %s: CAC request timedout %d.\n", "CAC", "fsm_cac_process_bw_fail_timer", call_id);
  fsm_cac_process_bw_failed_resp();
}

void fsm_cac_call_release_cleanup(uint16_t call_id) {
  static const char fname[] = "fsm_cac_call_release_cleanup";
  if (!s_cac_list) return;
  // A zeroed key with just the call id is enough for match_call_id.
  cac_data_t key = {};
  key.call_id = call_id;
  auto* request = static_cast<cac_data_t*>(sll_find(s_cac_list, &key));
  if (!request) {
    if (g_cacDebug) buginf("TOVAK-%s: %s: cac_data NOT found.\n", "CAC", fname);
    return;
  }
  if (g_cacDebug) buginf("TOVAK-%s: %s: cac_data found call_id=%x\n", "CAC", fname, call_id);
  // The held event goes too, since the call it would start is gone. The next request stays queued
  // until an answer or a new request finds it at the head.
  clear(request, true);
}

void fsm_cac_clear_list() {
  if (!s_cac_list) return;
  if (g_DEFDebug) buginf("TOVAK-%s: %s: Clear all pending CAC dat.\n", "CAC", "fsm_cac_clear_list");
  // Each pass removes the head, so first() moves on until the list is empty.
  while (cac_data_t* request = first()) {
    notify_failure(request);
    clear(request, true);
  }
}
