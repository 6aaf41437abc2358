// The subscriber side of the subscription manager: the applications' SUBSCRIBE and REFER
// requests (106), the responses to what the manager sent, the NOTIFYs that come in and the
// applications' answers to them (109).

#include <cstring>
#include <string>

#include "sipstack/ccapp/pres_sub_not_handler.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_alarm.h"
#include "sipstack/sipstack/ccsip_checks.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_register_bulk.h"
#include "sipstack/sipstack/ccsip_shared_line.h"
#include "sipstack/sipstack/ccsip_subs_messages.h"
#include "sipstack/sipstack/ccsip_subs_private.h"
#include "sipstack/sipstack/ccsip_utils.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/config.h"

namespace {

int config_int(int id) {
  int value = 0;
  config_get_value(id, &value, sizeof(value));
  return value;
}

void answer(sip_message_rec_t* request, int code, const char* reason, const char* warning = nullptr,
            bool warn = false) {
  ccsip_send_error(request, code, reason, warn || warning ? 399 : 0, warning, nullptr);
}

// A failure result of a 106 that got no record: given to the request's own function or task.
void refuse_request(const sub_subscribe_req_t& request, uint32_t status) {
  subs_app_msg_t msg = {};
  msg.cmd_id = request.subs_result_event;
  msg.sub_id = UINT32_MAX;
  msg.event_package = request.event_package;
  msg.line = request.line;
  msg.call_id = request.call_id;
  msg.norefersub = request.norefersub;
  msg.request_id = static_cast<int32_t>(request.request_id);
  msg.u.subs_result.status = status;
  msg.u.subs_result.duration = request.duration;
  subs_deliver(request.subs_result_cb, request.callback_task, request.subs_result_event, &msg, nullptr);
}

bool supported_package(uint32_t package) {
  switch (package) {
    case CC_SUBSCRIPTIONS_DIALOG_EXT:
    case CC_SUBSCRIPTIONS_KPML_EXT:
    case CC_SUBSCRIPTIONS_PRESENCE_EXT:
    case CC_SUBSCRIPTIONS_REMOTECC_EXT:
    case CC_SUBSCRIPTIONS_ALARM_EXT:
      return true;
    default:
      return false;
  }
}

void copy_request(sip_scb_rec_t* scb, const sub_subscribe_req_t& request) {
  bool provisioned = request.line >= 1 && request.line <= MAX_REG_LINES;
  scb->common.line = provisioned ? request.line : 1;
  scb->use_mac_contact = provisioned ? 0 : 1;
  scb->gsm_id = request.call_id;
  scb->ccb = request.call_id ? sip_sm_get_ccb_by_gsm_id(request.call_id) : nullptr;
  scb->common.event_package = request.event_package;
  scb->accept_package = request.accept_package;
  sstrncpy(scb->event_name, subscriptions_ext_getname(static_cast<int>(request.event_package)),
           sizeof(scb->event_name));
  sstrncpy(scb->target, request.target, sizeof(scb->target));
  sstrncpy(scb->subscriber, request.subscriber, sizeof(scb->subscriber));
  scb->subs_result_cb = request.subs_result_cb;
  scb->notify_cb = request.notify_cb;
  scb->term_cb = request.term_cb;
  scb->callback_task = request.callback_task;
  scb->subs_result_event = request.subs_result_event;
  scb->notify_event = request.notify_event;
  scb->term_event = request.term_event;
  scb->common.dest_ip = request.dest_ip;
  scb->common.dest_port = request.dest_port;
  scb->auto_resubscribe = request.auto_resubscribe;
  scb->norefersub = request.norefersub;
  scb->request_id = request.request_id;
  scb->outgoing = 1;
  ccsip_common_util_set_src_ipaddr(&scb->common);
}

int package_of_event(const sip_message_rec_t* request, const char* event) {
  std::string name = event;
  size_t end = name.find_first_of("; \t");
  if (end != std::string::npos) name.resize(end);
  if (strcasecmp(name.c_str(), "dialog") == 0) return CC_SUBSCRIPTIONS_DIALOG_EXT;
  if (strcasecmp(name.c_str(), "kpml") == 0) return CC_SUBSCRIPTIONS_KPML_EXT;
  if (strcasecmp(name.c_str(), "sip-profile") == 0) return CC_SUBSCRIPTIONS_SIP_PROFILE_EXT;
  if (strcasecmp(name.c_str(), "presence") == 0) return CC_SUBSCRIPTIONS_PRESENCE_EXT;
  if (strcasecmp(name.c_str(), "refer") == 0) {
    bool dialog = request->num_body_parts > 0 && request->body_parts[0].content_type == SIP_CONTENT_TYPE_DIALOG;
    return dialog ? CC_SUBSCRIPTIONS_DIALOG_EXT : CC_SUBSCRIPTIONS_REMOTECC_EXT;
  }
  return -1;
}

// The header's tag, purified.
std::string tag_of(const sip_message_rec_t* message, int index) {
  char tag[MAX_SIP_TAG_LENGTH] = "";
  subs_header_tag(httpish_msg_get_cached_header_val(message, index), tag, sizeof(tag));
  return tag;
}

// A NOTIFY belongs to the subscription only when it is sent in its dialog: its To-tag is ours,
// and its From-tag the notifier's once we know it.
bool notify_in_dialog(const sip_scb_rec_t* scb, const sip_message_rec_t* request) {
  std::string to_tag = tag_of(request, CACHED_TO);
  std::string from_tag = tag_of(request, CACHED_FROM);
  if (to_tag != (scb->from_tag ? scb->from_tag : "")) return false;
  const char* known = scb->to_tag ? scb->to_tag : "";
  return !known[0] || from_tag == known;
}

// An out-of-dialog NOTIFY the server sends without a subscription (dialog or presence state).
int unsolicited_notify(sip_message_rec_t* request, int package) {
  static const char fname[] = "subsmanager_handle_ev_sip_subscribe_notify";
  bool dialog = package == CC_SUBSCRIPTIONS_DIALOG_EXT && sip_bulk_reg_info.unot_shared_line;
  bool presence = package == CC_SUBSCRIPTIONS_PRESENCE_EXT && sip_unsolicited_pres_notify_enabled();
  // Such a NOTIFY changes lamps and shared-line calls: only the call-control server may send it.
  if ((!dialog && !presence) || !sip_dispatch_from_trusted_server()) {
    err_msg("SIP : %s : No prior subscription", fname);
    answer(request, 481, "Subscription Does Not Exist");
    return -1;
  }
  sip_event_body_rec_t* body = nullptr;
  const sip_msg_body_part_t& part = request->body_parts[0];
  if (request->num_body_parts < 1 || !part.data ||
      parse_body(part.data, static_cast<uint32_t>(package), part.length, &body, fname, 0) != 0) {
    answer(request, 500, "Internal Server Error");
    return -1;
  }
  subs_app_msg_t indication = {};
  indication.sub_id = UINT32_MAX;
  indication.event_package = static_cast<uint32_t>(package);
  indication.request_id = -1;
  indication.u.notify_ind.event_data = body;
  sip_subscription_state_hdr_rec_t state = {};
  if (const char* text = httpish_msg_get_header_val(request, "Subscription-State", nullptr)) {
    if (sippmh_parse_subscription_state(&state, text) == 0) {
      indication.u.notify_ind.subscription_state = static_cast<uint32_t>(state.state);
      indication.u.notify_ind.reason = static_cast<uint32_t>(state.reason);
      indication.u.notify_ind.duration = static_cast<int32_t>(state.expires);
      indication.u.notify_ind.retry_after = state.retry_after;
    }
  }
  uint32_t number = 0;
  int method = 0;
  sipGetMessageCSeq(request, &number, &method);
  indication.u.notify_ind.cseq = number;
  if (dialog) {
    int line = ccsip_util_get_line_id(request);
    if (line <= 0) line = ccsip_util_get_line_id_by_name(request);
    indication.line = static_cast<uint16_t>(line > 0 ? line : 0);
    dm_unsolicited_notify_ind(&indication);
  } else {
    pres_unsolicited_notify_ind(&indication);
  }
  // What the receiver did not take is released here.
  free_event_data(indication.u.notify_ind.event_data);
  answer(request, 200, "OK");
  ++gSubsCounters.incomingUnsolicitedNotifies;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// SUBSCRIBE and REFER of the applications (106)
// ---------------------------------------------------------------------------------------------

int subsmanager_handle_ev_app_subscribe(sub_request_msg_t* message) {
  static const char fname[] = "subsmanager_handle_ev_app_subscribe";
  SUBS_DEBUG("TOVAK-%s: %s: Processing a new App subscription request\n", "SIP_SUB", fname);
  if (!message) return -1;
  sub_subscribe_req_t& request = message->subscribe;
  if (!subsManagerRunning) {
    err_msg("SIP : %s : Subscription Manager Not Initialized!\n", fname);
    free_event_data(request.event_data);
    request.event_data = nullptr;
    return -1;
  }
  sip_scb_rec_t* scb = nullptr;
  if (request.sub_id == -1) {
    for (sip_scb_rec_t& candidate : subsManagerSCBS) {
      if (candidate.state > SCB_STATE_REGISTERED && !candidate.pending_clean &&
          candidate.request_id == request.request_id && candidate.common.event_package == request.event_package) {
        scb = &candidate;
        break;
      }
    }
  } else {
    scb = find_scb_by_sub_id(static_cast<uint32_t>(request.sub_id));
  }
  bool refresh = scb != nullptr;
  if (!scb) {
    uint32_t status = 0;
    if (!supported_package(request.event_package)) {
      err_msg("SIP : %s : Event %d not supported!\n", fname, static_cast<int>(request.event_package));
      status = SUB_STATUS_NOT_SUPPORTED;
    } else if (!request.subs_result_cb && (request.callback_task == -1 || request.subs_result_event == 0)) {
      err_msg("SIP : %s : No callback info provided by the App\n", fname);
      status = SUB_STATUS_NOT_SUPPORTED;
    } else if (request.event_package == CC_SUBSCRIPTIONS_PRESENCE_EXT &&
               (scbs_in_use() >= MAX_PRESENCE_SCBS || zpr_mem_high_water_mark())) {
      err_msg("SIP : %s : reached Presence SCBs threshold\n", fname);
      status = SUB_STATUS_NO_RESOURCES;
    } else if (!(scb = allocate_scb())) {
      err_msg("SIP : %s : ran out of SCBs\n", fname);
      status = SUB_STATUS_NO_RESOURCES;
      dump_scbs();
    }
    if (status != 0) {
      free_event_data(request.event_data);
      request.event_data = nullptr;
      refuse_request(request, status);
      return -1;
    }
    copy_request(scb, request);
  }
  int32_t duration = request.duration < 0 ? config_int(CFGID_timerSubscribeExpires) : request.duration;
  scb->common.requested_duration = duration;
  scb->common.remaining_duration = duration;
  if (request.event_data || !refresh) {
    free_event_data(scb->common.event_data);
    scb->common.event_data = request.event_data;
  }
  request.event_data = nullptr;
  scb->common.auth_flags = 0;
  if (!sipSPISendSubscribe(scb, refresh ? TRUE : FALSE, FALSE)) {
    err_msg("SIP : %s : failed to send SUBSCRIBE message\n", fname);
    subs_send_subscribe_result(scb, SUB_STATUS_SUBSCRIBE_FAILED, -1);
    if (!refresh) free_scb(static_cast<int>(scb->index), fname);
    return -1;
  }
  scb_set_state(scb, scb->state == SCB_STATE_RCVD_NOTIFY ? SCB_STATE_SENT_SUBSCRIBE_RCVD_NOTIFY : SCB_STATE_SENT_SUBSCRIBE,
                refresh ? "SUBSCRIBE refreshed" : "SUBSCRIBE sent");
  ++gSubsCounters.outgoingSubscribes;
  if (!refresh) ++gSubsCounters.outgoingSubscriptions;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Responses to SUBSCRIBE, REFER and NOTIFY
// ---------------------------------------------------------------------------------------------

int subsmanager_handle_ev_sip_response(sip_message_rec_t* response) {
  static const char fname[] = "subsmanager_handle_ev_sip_response";
  SUBS_DEBUG("TOVAK-%s: %s: Processing a response\n", "SIP_SUB", fname);
  if (!response) return -1;
  const char* call_id = httpish_msg_get_cached_header_val(response, CACHED_CALL_ID);
  if (!call_id) {
    err_msg("SIP : %s : Cannot obtain SIP Call ID.\n", fname);
    return -1;
  }
  uint32_t number = 0;
  int cseq_method = 0;
  if (sipGetMessageCSeq(response, &number, &cseq_method) != 0) {
    err_msg("SIP : %s : Cannot obtain SIP CSEQ.\n", fname);
    return -1;
  }
  int method = cseq_method == sipMethodSubscribe || cseq_method == sipMethodRefer ? cseq_method : sipMethodNotify;
  sip_scb_rec_t* scb = nullptr;
  for (sip_scb_rec_t& candidate : subsManagerSCBS) {
    if (candidate.state <= SCB_STATE_REGISTERED) continue;
    if (candidate.last_method == static_cast<uint32_t>(method) && candidate.local_cseq == number &&
        strcmp(candidate.common.call_id, call_id) == 0) {
      scb = &candidate;
      break;
    }
  }
  if (!scb) {
    err_msg("SIP : %s : No matching request found\n", fname);
    return -1;
  }
  sip_subs_common_t& c = scb->common;
  if (c.head.sent) {
    sip_platform_msg_timer_subnot_stop(&sipPlatformUISMSubNotTimers[scb->index]);
    c.head.sent = 0;
  }
  int code = 0;
  sipGetResponseCode(response, &code);
  int klass = httpish_msg_get_code_class(static_cast<uint16_t>(code));
  bool subscribe = method == sipMethodSubscribe;
  if (subscribe && !scb->ccb && !(scb->to_tag && scb->to_tag[0]) &&
      ((code >= 180 && code <= 189) || klass == 2)) {
    if (const char* record_route = httpish_msg_get_cached_header_val(response, CACHED_RECORD_ROUTE)) {
      sip_record_route_hdr_rec_t* route = sippmh_parse_record_route(record_route);
      if (!route) {
        err_msg("SIP : %s : sippmh_parse_record_route() failed", fname);
        return -1;
      }
      if (scb->route_set) sippmh_free_record_route(scb->route_set);
      scb->route_set = route;
    }
  }
  if (code == 401 || code == 407) {
    SUBS_DEBUG("TOVAK-%s: %s: Authentication Required\n", "SIP_SUB", fname);
    bool resent = ccsip_common_util_generate_auth(response, &c, sipGetMethodString(method), code,
                                                  scb->request_uri) != 0 &&
                  (method == sipMethodNotify ? sipSPISendSubNotify(&c, TRUE) : sipSPISendSubscribe(scb, TRUE, TRUE));
    if (resent) return 0;
    err_msg("SIP : %s : failed to generate Auth header", fname);
    // A challenge that cannot be answered is a failure of the request: the application hears
    // it below instead of waiting for an answer that never comes.
  }
  if (c.event_package == CC_SUBSCRIPTIONS_ALARM_EXT) remove_stored_alarm(static_cast<int32_t>(scb->request_id));
  if (scb->pending_clean) {
    SUBS_DEBUG("TOVAK-%s: %s: Recd msg for terminated sub\n", "SIP_SUB", fname);
    if (scb->pending) {
      scb->cleanup_countdown = static_cast<uint16_t>(scb->cleanup_countdown + SUBS_TICK_SECONDS);
      scb_set_state(scb, SCB_STATE_ACTIVE, "answer to an ended subscription");
      handle_pending_requests(scb);
    } else {
      free_scb(static_cast<int>(scb->index), fname);
    }
    return 0;
  }
  if (code == 423 && subscribe) {
    const char* min = httpish_msg_get_header_val(response, "Min-Expires", nullptr);
    int value = min ? atoi(min) : 0;
    if (value > c.remaining_duration) c.remaining_duration = value;
  } else if (const char* expires = httpish_msg_get_header_val(response, "Expires", "x")) {
    c.remaining_duration = atoi(expires);
  }
  if (subscribe) {
    const char* to = httpish_msg_get_cached_header_val(response, CACHED_TO);
    std::string tag = tag_of(response, CACHED_TO);
    if (to) scb->to = STRLIB_UPDATE(scb->to, to);
    if (!tag.empty()) scb->to_tag = STRLIB_UPDATE(scb->to_tag, tag.c_str());
    if (const char* from = httpish_msg_get_cached_header_val(response, CACHED_FROM)) {
      scb->from = STRLIB_UPDATE(scb->from, from);
    }
  }
  bool final_response = klass >= 2;
  if (final_response) {
    free_event_data(c.event_data);
    c.event_data = nullptr;
  }
  switch (scb->state) {
    case SCB_STATE_SENT_SUBSCRIBE:
    case SCB_STATE_SENT_SUBSCRIBE_RCVD_NOTIFY:
      subs_send_subscribe_result(scb, static_cast<uint32_t>(code), static_cast<int32_t>(scb->sub_id));
      if (final_response) {
        scb_set_state(scb, scb->state == SCB_STATE_SENT_SUBSCRIBE_RCVD_NOTIFY ? SCB_STATE_RCVD_NOTIFY : SCB_STATE_ACTIVE,
                      "final response");
      }
      return 0;
    case SCB_STATE_SENT_NOTIFY:
    case SCB_STATE_RCVD_SUBSCRIBE_SENT_NOTIFY:
      subs_send_notify_result(scb, static_cast<uint32_t>(code));
      // A refused NOTIFY that made the application end the subscription: the subscriber has
      // none any more, so what was queued for it never goes out.
      if (klass >= 3 && scb->pending_clean) {
        free_scb(static_cast<int>(scb->index), fname);
        return 0;
      }
      if (final_response) {
        scb_set_state(scb, scb->state == SCB_STATE_RCVD_SUBSCRIBE_SENT_NOTIFY ? SCB_STATE_RCVD_SUBSCRIBE : SCB_STATE_ACTIVE,
                      "final response to NOTIFY");
        handle_pending_requests(scb);
      }
      return 0;
    default:
      SUBS_DEBUG("TOVAK-%s: %s: Incorrect SCB State\n", "SIP_SUB", fname);
      return -1;
  }
}

// ---------------------------------------------------------------------------------------------
// NOTIFYs that come in, and the applications' answers (109)
// ---------------------------------------------------------------------------------------------

int subsmanager_handle_ev_sip_subscribe_notify(sip_message_rec_t* request) {
  static const char fname[] = "subsmanager_handle_ev_sip_subscribe_notify";
  SUBS_DEBUG("TOVAK-%s: %s: Processing a network generated NOTIFY\n", "SIP_SUB", fname);
  if (!request) return -1;
  int check = sipSPICheckRequest(nullptr, request);
  if (check == SIP_CHECK_RETRANSMISSION) {
    err_msg("SIP : %s : Received duplicate request\n", fname);
    return -1;
  }
  if (check != SIP_CHECK_OK && check != SIP_CHECK_NEW_CALL_ID) {
    answer(request, 400, "Bad Request", nullptr, true);
    return -1;
  }
  const char* event = httpish_msg_get_header_val(request, "Event", "o");
  if (!event) {
    err_msg("SIP : %s : Missing Event header\n", fname);
    answer(request, 489, "Bad Event");
    return -1;
  }
  int package = package_of_event(request, event);
  if (package < 0) {
    err_msg("SIP : %s : Unsupported event=%s\n", fname, event);
    answer(request, 489, "Bad Event");
    return -1;
  }
  const char* call_id = httpish_msg_get_cached_header_val(request, CACHED_CALL_ID);
  if (!call_id) {
    err_msg("SIP : %s : Unable to obtain request's Call-ID header.\n", fname);
    answer(request, 400, "Bad Request", "Bad Request - 'Callid absent'");
    return -1;
  }
  sip_scb_rec_t* scb = nullptr;
  for (sip_scb_rec_t& candidate : subsManagerSCBS) {
    if (candidate.state > SCB_STATE_REGISTERED && strcasecmp(candidate.common.call_id, call_id) == 0) {
      scb = &candidate;
      break;
    }
  }
  if (!scb) {
    if (tag_of(request, CACHED_TO).empty()) return unsolicited_notify(request, package);
    err_msg("SIP : %s : No prior subscription", fname);
    answer(request, 481, "Subscription Does Not Exist");
    return -1;
  }
  if (!notify_in_dialog(scb, request)) {
    err_msg("SIP : %s : NOTIFY outside the subscription's dialog (scb=%d)\n", fname, static_cast<int>(scb->index));
    answer(request, 481, "Subscription Does Not Exist");
    return -1;
  }
  if (scb->pending_clean) {
    SUBS_DEBUG("TOVAK-%s: %s: Notify received for subscription already terminated by application.\n", "SIP_SUB",
               fname);
    answer(request, 200, "OK");
    return 0;
  }
  if (scb->state == SCB_STATE_SENT_SUBSCRIBE) {
    SUBS_DEBUG("TOVAK-%s: %s: Bad subscription state: But still processing out-of-turn NOTIFY.\n", "SIP_SUB", fname);
  }
  sip_subscription_state_hdr_rec_t state = {};
  const char* state_text = httpish_msg_get_header_val(request, "Subscription-State", nullptr);
  if (!state_text || sippmh_parse_subscription_state(&state, state_text) != 0) {
    err_msg("SIP : %s : Unable to obtain or parse request's Subs-state header.\n", fname);
    answer(request, 400, "Bad Request", "Bad Request - 'Malformed/Missing Subscription-State Header'");
    subs_protocol_error(scb);
    return -1;
  }
  scb->common.remaining_duration = static_cast<int32_t>(state.expires);
  scb->sub_state = static_cast<uint32_t>(state.state);
  scb->sub_reason = static_cast<uint32_t>(state.reason);
  scb->retry_after = state.retry_after;
  uint32_t number = 0;
  int method = 0;
  if (sipGetMessageCSeq(request, &number, &method) != 0) {
    err_msg("SIP : %s : Unable to obtain or parse request's CSeq header.\n", fname);
    answer(request, 400, "Bad Request", "Bad Request - 'Error in Cseq field'");
    subs_protocol_error(scb);
    return -1;
  }
  if (number > scb->last_incoming_cseq) {
    scb->last_incoming_cseq = number;
    scb->last_incoming_method = static_cast<uint32_t>(method);
  } else {
    err_msg("SIP : %s : Out of order CSeq number received\n", fname);
  }
  if (!subs_store_incoming_trxn(scb, request, number)) {
    answer(request, 500, "Internal Server Error");
    return -1;
  }
  if (const char* to = httpish_msg_get_cached_header_val(request, CACHED_TO)) scb->from = STRLIB_UPDATE(scb->from, to);
  if (const char* from = httpish_msg_get_cached_header_val(request, CACHED_FROM)) {
    scb->to = STRLIB_UPDATE(scb->to, from);
    std::string tag = tag_of(request, CACHED_FROM);
    if (!tag.empty()) scb->to_tag = STRLIB_UPDATE(scb->to_tag, tag.c_str());
  }
  bool subscribing = scb->state == SCB_STATE_SENT_SUBSCRIBE || scb->state == SCB_STATE_SENT_SUBSCRIBE_RCVD_NOTIFY;
  scb_set_state(scb, subscribing ? SCB_STATE_SENT_SUBSCRIBE_RCVD_NOTIFY : SCB_STATE_RCVD_NOTIFY, "NOTIFY received");
  sip_event_body_rec_t* body = nullptr;
  if (request->num_body_parts > 0 && !decode_message_body(request, static_cast<uint32_t>(package), &body)) {
    zpr_free(subs_take_incoming_trxn(scb, number));
    answer(request, 400, "Bad Request", "Bad Request - 'Unable to decode body'");
    subs_protocol_error(scb);
    return -1;
  }
  subs_app_msg_t indication;
  subs_fill_head(scb, scb->notify_event, &indication);
  indication.u.notify_ind.event_data = body;
  indication.u.notify_ind.subscription_state = scb->sub_state;
  indication.u.notify_ind.reason = scb->sub_reason;
  indication.u.notify_ind.duration = scb->common.remaining_duration;
  indication.u.notify_ind.retry_after = scb->retry_after;
  indication.u.notify_ind.cseq = number;
  ++scb->outstanding_notifies;
  ++gSubsCounters.incomingNotifies;
  subs_deliver(scb->notify_cb, scb->callback_task, scb->notify_event, &indication,
               &indication.u.notify_ind.event_data);
  return 0;
}

int subsmanager_handle_ev_app_notify_response(sub_request_msg_t* message) {
  static const char fname[] = "subsmanager_handle_ev_app_notify_response";
  if (!message) return -1;
  const sub_notify_ack_t& ack = message->notify_ack;
  sip_scb_rec_t* scb = find_scb_by_sub_id(static_cast<uint32_t>(ack.sub_id));
  if (!scb) {
    err_msg("SIP : %s : no SCB for sub_id=%x found\n", fname, static_cast<unsigned>(ack.sub_id));
    return -1;
  }
  uint32_t cseq = ack.cseq ? ack.cseq : scb->last_incoming_cseq;
  if (!sipSPISendSubscribeNotifyResponse(scb, ack.response_code, cseq)) return -1;
  if (scb->outstanding_notifies > 0) --scb->outstanding_notifies;
  if (scb->outstanding_notifies == 0) {
    scb_set_state(scb, scb->state == SCB_STATE_SENT_SUBSCRIBE_RCVD_NOTIFY ? SCB_STATE_SENT_SUBSCRIBE : SCB_STATE_ACTIVE,
                  "NOTIFY answered");
  }
  return 0;
}
