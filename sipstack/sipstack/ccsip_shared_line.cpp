// Shared lines: the per-line "dialog" subscription machine of the dialog manager.

#include "sipstack/sipstack/ccsip_shared_line.h"

#include <cstring>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/ccsip_reg_mgr.h"
#include "sipstack/sipstack/ccsip_register.h"
#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/sipstack/sip_platform_task.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config.h"

// Keeps the "dialog" subscription of the shared lines alive at the call-control server. Subscribe
// and unsubscribe requests, the subscription manager's callbacks and retry-timer expiries become
// events for dm_shr_sm, which picks a handler by state and event. The handlers send a SUBSCRIBE,
// move the state or fall back through dm_shr_reset_subscribe, and newer dialog-info bodies go on
// to dm_process_dialog_info. The shared state is dm_shr_scbs, which sip_dm_init must fill before
// the first event arrives.
const char* const dm_sub_state_names[DM_SUB_S_MAX] = {"DM_SUB_S_DISABLED",    "DM_SUB_S_INACTIVE",
                                                      "DM_SUB_S_REQ_PENDING", "DM_SUB_S_REQ_RETRY",
                                                      "DM_SUB_S_ACTIVE",      "DM_SUB_S_TERMINATING"};
// Indexed by dm_sub_event_t, so the order must follow the enum.
const char* const dm_sub_event_names[DM_SUB_E_MAX] = {"DM_SUB_E_SUBSCRIBE_LINE", "DM_SUB_E_UNSUBSCRIBE_LINE",
                                                      "DM_SUB_E_SUBSCRIBE_RESP", "DM_SUB_E_NOTIFY_IND",
                                                      "DM_SUB_E_TIMER_EXP"};

// Line n sits at index n - 1. An entry's address is also the context of its retry timer, so
// entries must not move.
dm_shr_scb_t dm_shr_scbs[DM_MAX_LINES];

// Defined with the dialogs.
void dm_dialogs_init();
void dm_dialogs_shut();
int dm_hook_init();

namespace {

zprTimer_t timer_of(void* handle) { return static_cast<zprTimer_t>(handle); }

bool line_is_shared(int line) {
  // Starts at 0, so a read that writes nothing counts as not shared.
  int32_t shared = 0;
  config_get_line_value(CFGID_LINE_Shared, &shared, sizeof(shared), line);
  return shared != 0;
}

// The handlers change state here instead of writing the field, so that the move is logged with
// both names. A state out of range is refused and the old one stays, which keeps the index into
// dm_ev_shr_state_table valid.
void change_state(dm_shr_scb_t* record, int state) {
  static const char fname[] = "dm_shr_change_state";
  if (state < 0 || state >= DM_SUB_S_MAX) {
    err_msg("SIP : %s : Invalid argument: %s\n", fname, "state");
    return;
  }
  notice_msg("TOVAK-%s: %d/%d, %s: Update subscription state: %x: %s -> %s\n", "SIP_DM_STATE", record->line, 0,
             fname, static_cast<unsigned>(record->sub_id), dm_sub_state_names[record->state],
             dm_sub_state_names[state]);
  record->state = state;
}

void terminate_subscription(int32_t sub_id) { dm_subs_terminate(sub_id); }

// Takes id and CSeq from the NOTIFY, not from a record, so it also serves a NOTIFY whose line is
// invalid. It does not read the event data, which may already be freed.
void answer_notify(const subs_app_msg_t* notify, int status) {
  sub_request_msg_t answer = {};
  answer.notify_ack.sub_id = static_cast<int32_t>(notify->sub_id);
  answer.notify_ack.response_code = static_cast<uint16_t>(status);
  answer.notify_ack.cseq = notify->u.notify_ind.cseq;
  subsmanager_handle_ev_app_notify_response(&answer);
}

// Clearing the pointer makes a second call on the same NOTIFY do nothing.
void free_notify_data(subs_app_msg_t* notify) {
  if (notify && notify->u.notify_ind.event_data) {
    free_event_data(notify->u.notify_ind.event_data);
    notify->u.notify_ind.event_data = nullptr;
  }
}

/// Builds and hands over the line's SUBSCRIBE; 0 when it was sent.
int send_subscribe(dm_shr_scb_t* record) {
  sub_request_msg_t message = {};
  sub_subscribe_req_t& request = message.subscribe;
  // Holds -1 after a reset and the known id otherwise, so a request for the full state from
  // notify_hdlr names the running subscription.
  request.sub_id = record->sub_id;
  request.event_package = CC_SUBSCRIPTIONS_DIALOG_EXT;
  // The default of 7200 seconds, unless a 423 answer put the server's interval here; a reset
  // restores the default.
  request.duration = record->expires;
  config_get_line_string(CFGID_LINE_Name, request.subscriber, record->line, sizeof(request.subscriber));
  request.line = record->line;
  request.call_id = 0;
  // Refreshes are left to the subscription manager; their answers arrive while the line is ACTIVE,
  // in active_subsc_resp_hdlr.
  request.auto_resubscribe = 1;
  request.norefersub = 0;
  request.callback_task = -1;
  request.subs_result_cb = dm_subsc_resp_ind;
  request.notify_cb = dm_notify_ind;
  request.term_cb = dm_subsc_term_ind;
  return subsmanager_handle_ev_app_subscribe(&message);
}

/// Subscribes the line: REQ_PENDING when the SUBSCRIBE went out, else reset.
void subscribe_line(dm_shr_scb_t* record) {
  if (send_subscribe(record) == 0) {
    change_state(record, DM_SUB_S_REQ_PENDING);
    return;
  }
  err_msg("SIP : %d/%d : %s : %x: Fail sending SUBSCRIBE\n", record->line, 0, "dm_shr_subscribe",
          static_cast<unsigned>(record->sub_id));
  dm_shr_reset_subscribe(record);
}

dm_shr_scb_t* record_of_line(int line) {
  if (line < 1 || line > DM_MAX_LINES) return nullptr;
  return &dm_shr_scbs[line - 1];
}

// ---- the handlers ----
typedef void (*dm_handler_t)(dm_shr_scb_t*, void*);

void ignore_hdlr(dm_shr_scb_t*, void*) {}

// A state that has no use for a NOTIFY still has to release its body.
void ignore_notify(dm_shr_scb_t*, void* event) { free_notify_data(static_cast<subs_app_msg_t*>(event)); }

// An expiry outside REQ_RETRY is out of date, for example one overtaken by a reset, so it must not
// send a SUBSCRIBE.
void inactive_timer_hdlr(dm_shr_scb_t* record, void*) {
  if (record->retry_timer) zprCancelTimer(timer_of(record->retry_timer));
}

// Mode and sharing are checked at the moment of the request. Once DISABLED, the line ignores
// subscribe events until sip_dm_config_update moves it back to INACTIVE.
void subsc_hdlr(dm_shr_scb_t* record, void*) {
  if (sip_regmgr_get_cc_mode() == 0 && line_is_shared(record->line)) subscribe_line(record);
  else change_state(record, DM_SUB_S_DISABLED);
}

// The id of a first SUBSCRIBE is learned from its answer, so the line waits in TERMINATING and
// term_subsc_resp_hdlr ends the subscription then.
void req_pend_unsubsc_hdlr(dm_shr_scb_t* record, void*) { change_state(record, DM_SUB_S_TERMINATING); }

// The earlier SUBSCRIBE is still unanswered, so no second one is sent; its answer is handled as if
// the line had never been unsubscribed.
void term_subsc_hdlr(dm_shr_scb_t* record, void*) { change_state(record, DM_SUB_S_REQ_PENDING); }

void req_pend_subsc_resp_hdlr(dm_shr_scb_t* record, void* event) {
  auto* response = static_cast<subs_app_msg_t*>(event);
  // Stored before the status is looked at, so that even a provisional answer supplies the id for a
  // later termination.
  record->sub_id = static_cast<int32_t>(response->sub_id);
  int status = static_cast<int>(response->u.subs_result.status);
  if (status < 200) return;  // a provisional answer: the final one follows
  if (status == 423) {
    // The server's interval is taken as it is: it said what it accepts.
    record->expires = response->u.subs_result.duration;
    // Sends again with the new interval: a 423 with duration 9000 makes the next SUBSCRIBE ask for
    // 9000 instead of 7200.
    subscribe_line(record);
  } else if (status >= 200 && status <= 299) {
    change_state(record, DM_SUB_S_ACTIVE);
  } else if (status == SUB_STATUS_TIMED_OUT) {
    // There is no reset here, so the SUBSCRIBE repeated after 10 seconds keeps the record's sub_id
    // and expires.
    dm_shr_start_retry_timer(record, DM_RETRY_NO_ANSWER_MS);
  } else {
    err_msg("SIP : %d/%d : %s : %x: Subscription response error: status=%d\n", record->line, 0,
            "dm_ev_shr_req_pend_subsc_resp_hdlr", static_cast<unsigned>(record->sub_id), status);
    // Must come before the reset, which overwrites sub_id with -1. The other handlers keep the
    // same order.
    terminate_subscription(record->sub_id);
    dm_shr_reset_subscribe(record);
  }
}

// The reset cancels the retry timer, so the pending SUBSCRIBE is not sent.
void req_retry_unsubsc_hdlr(dm_shr_scb_t* record, void*) {
  err_msg("SIP : %d/%d : %s : %x: Receives unsubscribe\n", record->line, 0, "dm_ev_shr_req_retry_unsubsc_hdlr",
          static_cast<unsigned>(record->sub_id));
  dm_shr_reset_subscribe(record);
}

// Returns the line to REQ_PENDING. Another timeout leads back to REQ_RETRY, and no counter limits
// the attempts.
void req_retry_timer_hdlr(dm_shr_scb_t* record, void*) { subscribe_line(record); }

void active_unsubsc_hdlr(dm_shr_scb_t* record, void*) {
  buginf("SIP : %d/%d : %s : %x: Receives unsubscribe\n", record->line, 0, "dm_ev_shr_active_unsubsc_hdlr",
         static_cast<unsigned>(record->sub_id));
  terminate_subscription(record->sub_id);
  dm_shr_reset_subscribe(record);
}

// A 481 or a timeout means the subscription has to be built anew. Other answers, errors included,
// leave the line ACTIVE.
void active_subsc_resp_hdlr(dm_shr_scb_t* record, void* event) {
  auto* response = static_cast<subs_app_msg_t*>(event);
  if (response->u.subs_result.status == 481 || response->u.subs_result.status == SUB_STATUS_TIMED_OUT) {
    err_msg("SIP : %d/%d : %s : %x: Refresh subscribe timeout or receives 481\n", record->line, 0,
            "dm_ev_shr_active_subsc_resp_hdlr", static_cast<unsigned>(record->sub_id));
    terminate_subscription(record->sub_id);
    dm_shr_reset_subscribe(record);
    // The reset has set sub_id to -1, so this starts a new subscription rather than another
    // refresh.
    subscribe_line(record);
    return;
  }
  buginf("SIP : %d/%d : %s : Ignore subscription response, reason=%d\n", record->line, 0,
         "dm_ev_shr_active_subsc_resp_hdlr", static_cast<int>(response->u.subs_result.status));
}

// The status does not matter: the first answer brings the id needed to terminate. A further answer
// finds the line INACTIVE and is ignored.
void term_subsc_resp_hdlr(dm_shr_scb_t* record, void* event) {
  auto* response = static_cast<subs_app_msg_t*>(event);
  record->sub_id = static_cast<int32_t>(response->sub_id);
  terminate_subscription(record->sub_id);
  dm_shr_reset_subscribe(record);
}

// Checks in turn the CSeq, the subscription state, the type of the first body and the version of
// each dialog-info body. It owns the event data and releases it on every way out.
void notify_hdlr(dm_shr_scb_t* record, void* event) {
  static const char fname[] = "dm_ev_shr_notify_hdlr";
  auto* notify = static_cast<subs_app_msg_t*>(event);
  unsigned id = static_cast<unsigned>(record->sub_id);
  // Only a lower CSeq is old: with 12 held, 11 is answered and dropped, while 12 and 13 go on.
  if (notify->u.notify_ind.cseq < record->last_notify_cseq) {
    answer_notify(notify, 200);
    free_notify_data(notify);
    err_msg("SIP : %d/%d : %s : %x: Out of sequence NOTIFY received\n", record->line, 0, fname, id);
    return;
  }
  record->last_notify_cseq = notify->u.notify_ind.cseq;

  if (notify->u.notify_ind.subscription_state == SUB_STATE_TERMINATED) {
    buginf("SIP : %d/%d : %s : %x: Received subscription terminate\n", record->line, 0, fname, id);
    free_notify_data(notify);
    answer_notify(notify, 200);
    // Answer and termination come before the reset, which forgets the id; the reason is still
    // readable afterwards because it sits in the NOTIFY.
    terminate_subscription(record->sub_id);
    dm_shr_reset_subscribe(record);
    switch (notify->u.notify_ind.reason) {
      case SUB_REASON_DEACTIVATED:
      case SUB_REASON_TIMEOUT:
        subscribe_line(record);
        break;
      case SUB_REASON_PROBATION:
      case SUB_REASON_GIVEUP:
        if (notify->u.notify_ind.retry_after > 0) {
          // Seconds become milliseconds, so 30 gives 30000. The timer has to start after the
          // reset, which would cancel it and set INACTIVE.
          dm_shr_start_retry_timer(record, static_cast<uint32_t>(notify->u.notify_ind.retry_after) * 1000u);
        }
        else subscribe_line(record);
        break;
      default:
        break;  // rejected, noresource, none: the server does not want us back
    }
    return;
  }

  sip_event_body_rec_t* data = notify->u.notify_ind.event_data;
  // Taking the body out of the NOTIFY leaves `data` as the only owner.
  notify->u.notify_ind.event_data = nullptr;
  // The first body decides whether the NOTIFY is accepted; a later one of another type is just
  // skipped in the loop.
  if (data && data->type != EVT_BODY_DIALOG_INFO) {
    err_msg("SIP : %d/%d : %s : %x: Event data is not Dialog Info.\n", record->line, 0, fname, id);
    free_event_data(data);
    answer_notify(notify, 489);
    return;
  }
  answer_notify(notify, 200);
  for (const sip_event_body_rec_t* body = data; body; body = body->next) {
    if (body->type != EVT_BODY_DIALOG_INFO) continue;
    const sip_dialog_info_t& info = body->u.dialog_info;
    // A negative version is nonsense from the peer; it can never be newer than what we hold.
    uint32_t version = info.version < 0 ? 0 : static_cast<uint32_t>(info.version);
    // With version 4 held, 4 is dropped, 5 is the direct successor, and 7 shows that 5 and 6 were
    // missed.
    if (info.version < 0 || version <= record->version) {
      buginf("SIP : %d/%d : %s : Ignore notify older dialog version %d vs %u\n", record->line, 0, fname,
             info.version, record->version);
      continue;
    }
    if (version == record->version + 1) {
      record->version = version;
    } else {
      // NOTIFYs were missed: a partial body is not enough, ask for the full state.
      record->version = version;
      // A full body closes the gap by itself. For a partial one the state stays ACTIVE and the
      // body is still used while the full state is on its way. If the send fails, the reset has
      // ended the line's dialogs, so the loop stops before it adds new ones.
      if (info.state == 0 && send_subscribe(record) != 0) {
        err_msg("SIP : %d/%d : %s : %x: Fail sending SUBSCRIBE\n", record->line, 0, fname, id);
        dm_shr_reset_subscribe(record);
        break;
      }
    }
    dm_process_dialog_info(record->line, body);
  }
  free_event_data(data);
}

// One row per state and one column per event, both in enum order. The index is state * 5 + event:
// ACTIVE (4) with NOTIFY_IND (3) gives 23, notify_hdlr. A new state or event needs its entries
// here and in the name arrays.
const dm_handler_t dm_ev_shr_state_table[DM_SUB_S_MAX * DM_SUB_E_MAX] = {
    // DISABLED
    ignore_hdlr, ignore_hdlr, ignore_hdlr, ignore_notify, inactive_timer_hdlr,
    // INACTIVE
    subsc_hdlr, ignore_hdlr, ignore_hdlr, ignore_notify, inactive_timer_hdlr,
    // REQ_PENDING
    ignore_hdlr, req_pend_unsubsc_hdlr, req_pend_subsc_resp_hdlr, ignore_notify, inactive_timer_hdlr,
    // REQ_RETRY
    ignore_hdlr, req_retry_unsubsc_hdlr, ignore_hdlr, ignore_notify, req_retry_timer_hdlr,
    // ACTIVE
    ignore_hdlr, active_unsubsc_hdlr, active_subsc_resp_hdlr, notify_hdlr, inactive_timer_hdlr,
    // TERMINATING
    term_subsc_hdlr, ignore_hdlr, term_subsc_resp_hdlr, ignore_notify, inactive_timer_hdlr,
};

void init_records() {
  for (int i = 0; i < DM_MAX_LINES; ++i) {
    dm_shr_scb_t& record = dm_shr_scbs[i];
    // A restarted stack replaces the timers of the previous start instead of leaking them.
    if (record.retry_timer) {
      zprCancelTimer(timer_of(record.retry_timer));
      zprDestroyTimer(timer_of(record.retry_timer));
    }
    record.sub_id = -1;
    record.line = static_cast<uint16_t>(i + 1);
    // Not DISABLED, so that the first subscribe event reaches subsc_hdlr, which decides by the
    // configuration.
    record.state = DM_SUB_S_INACTIVE;
    record.expires = DM_DEFAULT_EXPIRES;
    record.retry_timer = nullptr;
    record.version = 0;
    record.last_notify_cseq = 0;
  }
}

}  // namespace

// The event record is null for subscribe, unsubscribe and timer events. The response and NOTIFY
// handlers cast it without a check, so those two events need the matching subs_app_msg_t.
void dm_shr_sm(int event, dm_shr_scb_t* record, void* event_record) {
  static const char fname[] = "dm_shr_sm";
  if (!record || record->state < 0 || record->state >= DM_SUB_S_MAX || event < 0 || event >= DM_SUB_E_MAX) {
    err_msg("SIP : %s : Invalid argument: %s\n", fname, "event");
    return;
  }
  buginf("TOVAK-%s: %d/%d, %s: Dispatch event handler: %x: %s <- %s\n", "SIP_DM_EVT", record->line, 0, fname,
         static_cast<unsigned>(record->sub_id), dm_sub_state_names[record->state], dm_sub_event_names[event]);
  dm_ev_shr_state_table[record->state * DM_SUB_E_MAX + event](record, event_record);
}

// Does not tell the server, so a caller with a standing subscription terminates it first. Zeroing
// version and CSeq lets the next subscription start its own numbering. The last step ends the
// line's dialogs and tells the call plane.
void dm_shr_reset_subscribe(dm_shr_scb_t* record) {
  change_state(record, DM_SUB_S_INACTIVE);
  record->sub_id = -1;
  record->expires = DM_DEFAULT_EXPIRES;
  record->version = 0;
  record->last_notify_cseq = 0;
  if (record->retry_timer) zprCancelTimer(timer_of(record->retry_timer));
  dm_clear_line_dialogs(record->line);
}

// The timer is created once and then reused; cancelling a running one means the latest delay
// counts.
void dm_shr_start_retry_timer(dm_shr_scb_t* record, uint32_t msec) {
  if (record->retry_timer) {
    zprCancelTimer(timer_of(record->retry_timer));
  } else {
    record->retry_timer = zprCreateTimer("DM-shr-scb-Tmr", SIP_DM_SUBNOT_TIMER, SIP_TMR_EXPIRED, sip_msgq);
    if (!record->retry_timer) {
      err_msg("SIP : %d/%d : %s : %x: Fail creating retry timer\n", record->line, 0, "dm_shr_start_retry_timer",
              static_cast<unsigned>(record->sub_id));
      return;
    }
  }
  change_state(record, DM_SUB_S_REQ_RETRY);
  // The state is already REQ_RETRY, the one in which an expiry sends a SUBSCRIBE. The record comes
  // back as the argument of sip_dm_shr_scb_timer_expires.
  zprStartTimer(timer_of(record->retry_timer), msec, record);
}

// dm_hook_init comes last because it registers callbacks, which need the records and lists in
// place. Its result is returned.
int sip_dm_init() {
  buginf("SIP : %s : Starting\n", "sip_dm_init");
  init_records();
  dm_dialogs_init();
  return dm_hook_init();
}

// Sends nothing to the server. Clearing the timer pointers keeps a later init_records from
// destroying the timers twice.
void sip_dm_shut() {
  for (dm_shr_scb_t& record : dm_shr_scbs) {
    if (record.retry_timer) {
      zprCancelTimer(timer_of(record.retry_timer));
      zprDestroyTimer(timer_of(record.retry_timer));
      record.retry_timer = nullptr;
    }
  }
  dm_dialogs_shut();
}

void sip_dm_subscribe_shared_line(int line, boolean subscribe) {
  if (sip_bulk_reg_info.unot_shared_line) return;  // the server sends the dialogs unasked
  dm_shr_scb_t* record = record_of_line(line);
  if (!record) {
    err_msg("SIP : %d/%d : %s : Invalid line\n", line, 0, "sip_dm_subscribe_shared_line");
    return;
  }
  dm_shr_sm(subscribe ? DM_SUB_E_SUBSCRIBE_LINE : DM_SUB_E_UNSUBSCRIBE_LINE, record, nullptr);
}

// Brings the lines in step with a changed mode or sharing. An INACTIVE line is left alone, since
// subsc_hdlr checks both when a subscription is requested.
void sip_dm_config_update() {
  int mode = sip_regmgr_get_cc_mode();
  for (int line = 1; line <= DM_MAX_LINES; ++line) {
    dm_shr_scb_t& record = dm_shr_scbs[line - 1];
    bool shared = line_is_shared(line);
    if (record.state == DM_SUB_S_DISABLED || record.state == DM_SUB_S_INACTIVE) {
      if (mode == 0 && shared && record.state == DM_SUB_S_DISABLED) {
        buginf("SIP : %d/%d : %s : Configuration changes to shared line\n", line, 0, "sip_dm_config_update");
        change_state(&record, DM_SUB_S_INACTIVE);
        // An unregistered line stays INACTIVE until a later subscribe request.
        if (ccsip_is_line_registered(line)) sip_dm_subscribe_shared_line(line, TRUE);
      }
    } else if (mode != 0 || !shared) {
      buginf("SIP : %d/%d : %s : Configuration changes to none shared line\n", line, 0, "sip_dm_config_update");
      sip_dm_subscribe_shared_line(line, FALSE);
    }
  }
}

void sip_dm_shr_scb_timer_expires(void* data) {
  auto* record = static_cast<dm_shr_scb_t*>(data);
  // The context must point into dm_shr_scbs; anything else is logged and dropped.
  if (!record || record < dm_shr_scbs || record >= dm_shr_scbs + DM_MAX_LINES) {
    err_msg("SIP : %s : No context for shared line timer expires\n", "sip_dm_shr_scb_timer_expires");
    return;
  }
  dm_shr_sm(DM_SUB_E_TIMER_EXP, record, nullptr);
}

void dm_subsc_resp_ind(subs_app_msg_t* response) {
  if (!response) return;
  dm_shr_scb_t* record = record_of_line(response->line);
  if (!record) {
    err_msg("SIP : %d/%d : %s : %x: Invalid line from SUBSCRIBE resp.\n", response->line, 0, "dm_subsc_resp_ind",
            response->sub_id);
    terminate_subscription(static_cast<int32_t>(response->sub_id));
    return;
  }
  dm_shr_sm(DM_SUB_E_SUBSCRIBE_RESP, record, response);
}

void dm_notify_ind(subs_app_msg_t* notify) {
  if (!notify) return;
  dm_shr_scb_t* record = record_of_line(notify->line);
  if (!record) {
    err_msg("SIP : %d/%d : %s : %x: Invalid line from SUBSCRIBE resp.\n", notify->line, 0, "dm_notify_ind",
            notify->sub_id);
    free_notify_data(notify);
    // 481 tells the server that no such subscription exists here; the id comes from the NOTIFY
    // because there is no record.
    answer_notify(notify, 481);
    terminate_subscription(static_cast<int32_t>(notify->sub_id));
    return;
  }
  dm_shr_sm(DM_SUB_E_NOTIFY_IND, record, notify);
}

// A protocol error starts over at once if the line is registered. The default case goes through
// the machine, so its effect depends on the state: ACTIVE terminates and resets, REQ_PENDING waits
// for its answer.
void dm_subsc_term_ind(subs_app_msg_t* termination) {
  static const char fname[] = "dm_subsc_term_ind";
  if (!termination) return;
  buginf("SIP : %d/%d : %s : %x: termination of subscription, reason=%d\n", termination->line, 0, fname,
         termination->sub_id, static_cast<int>(termination->u.subs_term.reason));
  dm_shr_scb_t* record = record_of_line(termination->line);
  if (!record) {
    err_msg("SIP : %d/%d : %s : %x: Invalid line from SUBSCRIBE term.\n", termination->line, 0, fname,
            termination->sub_id);
    terminate_subscription(static_cast<int32_t>(termination->sub_id));
    return;
  }
  switch (termination->u.subs_term.reason) {
    case SUB_TERM_PROTOCOL_ERROR:
      buginf("SIP : %d/%d : %s : Subscription error notified.\n", record->line, 0, fname);
      terminate_subscription(record->sub_id);
      dm_shr_reset_subscribe(record);
      if (ccsip_is_line_registered(record->line)) subscribe_line(record);
      break;
    case SUB_TERM_SHUTDOWN:
    case SUB_TERM_ROLLOVER:
    case SUB_TERM_SERVER_RESET:
      dm_shr_reset_subscribe(record);  // subscribed again when the line registers anew
      break;
    default:
      dm_shr_sm(DM_SUB_E_UNSUBSCRIBE_LINE, record, nullptr);
      break;
  }
}

void dm_subs_terminate(int32_t sub_id) {
  sub_request_msg_t request = {};
  request.subscribe_term.sub_id = sub_id;
  request.subscribe_term.event_package = CC_SUBSCRIPTIONS_DIALOG_EXT;
  request.subscribe_term.immediate = 1;
  subsmanager_handle_ev_app_subscription_terminated(&request);
}
