// Remote call control: admission, state tracking, NOTIFYs, and the phone's own requests (see
// rccapp.h). The execution of each request kind is rccapp_request.cpp.

#include "sipstack/gsm/rccapp.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/fsmb2bcnf.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/fsmicom.h"
#include "sipstack/gsm/call_dialog.h"
#include "sipstack/gsm/fsmshr.h"
#include "sipstack/gsm/fsmxfr.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/gsm_sub.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/gsm/rccapp_private.h"
#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/config_ids.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/sip_config.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

const char kTag[] = "RCC_INFO";

// The call states a pending request must see, in order; optional ones may be skipped.
constexpr int kEndMark = 19;
constexpr uint32_t kOptionalStates = 0x10032;  // DIALING, FAR_END_PROCEEDING, FAR_END_ALERTING, HOLD_REVERT

struct ExpectedStates {
  int kind;
  int states[6];
};
const ExpectedStates kExpected[] = {
    {RCC_INITIATE_CALL_REQ,
     {CC_STATE_OFFHOOK, CC_STATE_DIALING, CC_STATE_DIALING_COMPLETED, CC_STATE_CALL_SENT, CC_STATE_FAR_END_PROCEEDING,
      kEndMark}},
    {RCC_MONITOR_CALL_REQ,
     {CC_STATE_OFFHOOK, CC_STATE_DIALING, CC_STATE_DIALING_COMPLETED, CC_STATE_CALL_SENT, CC_STATE_FAR_END_PROCEEDING,
      kEndMark}},
    {RCC_DIAL_CALL_REQ, {CC_STATE_DIALING, kEndMark}},
    {RCC_ANSWER_CALL_REQ, {CC_STATE_ANSWERED, kEndMark}},
    {RCC_DISCONNECT_CALL_REQ, {CC_STATE_ONHOOK, kEndMark}},
    {RCC_TRANSFER_SETUP_REQ, {CC_STATE_HOLD, kEndMark}},
    {RCC_CONF_SETUP_REQ, {CC_STATE_HOLD, kEndMark}},
    {RCC_CONF_COMPLETE_REQ, {CC_STATE_HOLD, kEndMark}},
    {RCC_HOLD_REQ, {CC_STATE_HOLD, kEndMark}},
    // A resumed call reports CONNECTED once the far end takes it back, and nothing before it.
    {RCC_HOLD_RETRIEVE_REQ, {CC_STATE_CONNECTED, kEndMark}},
    {RCC_CFWDALL_UPDATE, {CC_STATE_CONNECTED, kEndMark}},
};

const int* expected_states(int kind) {
  static const int kNone[] = {kEndMark};
  for (const ExpectedStates& row : kExpected) {
    if (row.kind == kind) return row.states;
  }
  return kNone;
}

bool optional_state(int state) { return state >= 0 && state < 32 && (kOptionalStates & (1u << state)) != 0; }

std::unique_ptr<std::list<std::unique_ptr<rcc_data_rec_t>>> s_rcc_list;
int32_t g_rcc_id = 0;
uint32_t request_id = 0;

const char* const kMsgNames[] = {"RCC_SUB", "RCC_TERMINATE", "RCC_NOT_ACK", "RCC_SUB_RESP",
                                 "RCC_NOT", "RCC_TERM_IND",  "RCC_STATE_TIMER"};

bool rcc_enabled() {
  int enabled = 0;
  config_get_value(CFGID_remoteCcEnabled, &enabled, sizeof(enabled));
  return enabled != 0;
}

int kind_of(const rcc_data_rec_t* r) { return r->request.rcc_request_type; }

rcc_data_rec_t* find_pending(int kind, uint16_t line, uint16_t call_id, int64_t sub_id) {
  if (!s_rcc_list) return nullptr;
  for (auto& r : *s_rcc_list) {
    if (kind_of(r.get()) == kind && r->line == line && r->call_id == call_id &&
        (sub_id == -1 || r->sub_id == static_cast<uint32_t>(sub_id))) {
      return r.get();
    }
  }
  return nullptr;
}

rcc_data_rec_t* find_by_rcc_id(int32_t rcc_id) {
  if (!s_rcc_list) return nullptr;
  for (auto& r : *s_rcc_list) {
    if (r->rcc_id == rcc_id) return r.get();
  }
  return nullptr;
}

void destroy_timer(rcc_data_rec_t* r) {
  if (!r->state_timer) return;
  zprCancelTimer(r->state_timer);
  zprDestroyTimer(r->state_timer);
  r->state_timer = nullptr;
}

// Frees a record, pending or not.
void rcc_clear_data(rcc_data_rec_t* r) {
  if (!r) return;
  destroy_timer(r);
  if (r->passthrough) zpr_free(r->passthrough);
  r->passthrough = nullptr;
  if (s_rcc_list) {
    for (auto it = s_rcc_list->begin(); it != s_rcc_list->end(); ++it) {
      if (it->get() == r) {
        s_rcc_list->erase(it);
        return;
      }
    }
  }
  delete r;
}

void end_subscription(uint32_t sub_id) {
  sub_int_subscribe_term(static_cast<int32_t>(sub_id), TRUE, 0, CC_SUBSCRIPTIONS_REMOTECC_EXT);
}

void rcc_init_state_timer(rcc_data_rec_t* r) {
  r->timer_data.kind = kind_of(r);
  r->timer_data.line = r->line;
  r->timer_data.call_id = r->call_id;
  r->timer_data.sub_id = r->sub_id;
  destroy_timer(r);
  r->state_timer = zprCreateTimer("RCC State timer", GSM_RCC_STATE_TIMER, GSM_TIMER_EXPIRY, gsm_msgq);
  if (r->state_timer) {
    zprStartTimer(r->state_timer, RCC_STATE_TIMEOUT_MS, reinterpret_cast<void*>(static_cast<intptr_t>(r->rcc_id)));
  }
}

struct ResponseFields {
  int32_t application_id = 0;
  uint32_t transaction_id = 0;
  int32_t sequence = 0;
  int16_t display_priority = 0;
  int16_t app_instance = 0;
  uint32_t routing_id = 0;
  uint32_t conf_id = 0;
  char* data = nullptr;  // taken over (stack allocator)
  uint32_t data_length = 0;
};

void rcc_generate_notify(int code, rcc_data_rec_t* r, ResponseFields fields = {}) {
  if (g_rccDebug) {
    notice_msg("TOVAK-%s: %d/%d, %s: SUB %d: RESP %u\n", kTag, r->line, r->call_id, "rcc_generate_notify",
               static_cast<int>(r->sub_id), static_cast<unsigned>(code));
  }
  auto* body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  if (!body) {
    err_msg("RCC : %s : No memory for ccsip event data.\n", "rcc_generate_notify");
    if (fields.data) zpr_free(fields.data);
    return;
  }
  body->type = EVT_BODY_REMOTECC_RESPONSE;
  rcc_response_t& response = body->u.rcc_response;
  response.code = static_cast<int16_t>(code);
  response.linenumber = static_cast<int16_t>(sip_config_get_line_from_button(r->line));
  response.applicationid = fields.application_id;
  response.transactionid = fields.transaction_id;
  response.stationsequence = fields.sequence;
  response.displaypriority = fields.display_priority;
  response.appinstance = fields.app_instance;
  response.routingid = fields.routing_id;
  response.confid = fields.conf_id;
  if (kind_of(r) == RCC_INITIATE_CALL_REQ) {
    sstrncpy(response.callid, r->request.initcallreq.globalcallid, sizeof(response.callid));
  }
  if (kind_of(r) == RCC_DATA_PASSTHROUGH_REQ && fields.data) {
    auto* raw = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
    if (!raw) {
      err_msg("RCC : %s : No memory for passthrough data.\n", "rcc_generate_notify");
      zpr_free(fields.data);
    } else {
      raw->type = EVT_BODY_REMOTECC_CM_RAW;
      raw->u.raw.data = fields.data;
      raw->u.raw.length = fields.data_length;
      body->next = raw;
    }
    fields.data = nullptr;
  } else if (fields.data) {
    zpr_free(fields.data);
  }
  if (r->norefersub) {
    if (g_rccDebug) buginf("TOVAK-%s: %d/%d, %s: Norefersub = TRUE no NOTIFY sent", kTag, r->line, r->call_id, __func__);
    free_event_data(body);
    return;
  }
  if (sub_int_notify(CC_SRC_GSM, SUB_DEST_SIP, static_cast<int32_t>(r->sub_id), nullptr, RCC_NOT_ACK, body, 0) != 0) {
    free_event_data(body);
  }
}

// Why a request may not run now: the reason text, or null when it may.
const char* admission_refusal(const rcc_data_rec_t* r) {
  if (!rcc_enabled()) return "Remote-cc disabled\n";
  const int kind = kind_of(r);
  if (sip_regmgr_get_cc_mode() == CC_MODE_BOCQ && kind != RCC_STATUSLINE_UPDATE_REQ &&
      kind != RCC_SET_IDLE_STATUS_PROMPT_REQ) {
    return "Remote-cc not allowed\n";
  }
  const uint16_t line = r->line;
  const uint16_t call_id = r->call_id;
  switch (kind) {
    case RCC_INITIATE_CALL_REQ: {
      if (fsmdef_check_if_chaperone_call_exist()) return "Duplicate global call_id\n";
      if (s_rcc_list) {
        for (const auto& other : *s_rcc_list) {
          if (kind_of(other.get()) == RCC_INITIATE_CALL_REQ && other->request.initcallreq.globalcallid[0] &&
              zpr_strcasecmp(other->request.initcallreq.globalcallid, r->request.initcallreq.globalcallid) == 0) {
            return "Duplicate global call_id\n";
          }
        }
      }
      break;
    }
    case RCC_MONITOR_CALL_REQ:
      if (r->request.monitorcallreq.agentDN[0] == '\0') return "No agentDN to monitor\n";
      break;
    case RCC_DIAL_CALL_REQ:
      if (!fsmdef_check_if_ok_for_dial_call(line)) return "Not collecting state for \n";
      break;
    case RCC_DIAL_DTMF_REQ:
      if (!fsmdef_check_if_ok_to_run_feature(line, call_id)) return "Not in connected state \n";
      break;
    case RCC_ANSWER_CALL_REQ:
      if (!fsmdef_check_if_ok_to_ans_call(line, call_id)) return "Cannot find the call\n";
      break;
    case RCC_TRANSFER_SETUP_REQ:
      if (!fsmdef_check_if_ok_to_run_feature(line, call_id)) return "Not able to setup xfer\n";
      break;
    case RCC_CONF_SETUP_REQ:
      if (!fsmdef_check_if_ok_to_run_feature(line, call_id) || !fsmb2bcnf_check_if_ok_to_setup_conf(call_id)) {
        return "Not able to setup conf\n";
      }
      break;
    case RCC_HOLD_REQ:
    case RCC_PARK_REQ:
      if (!fsmdef_check_if_ok_to_hold_call(line, call_id)) return "Not in connected state\n";
      break;
    case RCC_HOLD_RETRIEVE_REQ:
    case RCC_HOLD_REVERSION_REQ:
      if (!fsmdef_check_if_ok_to_resume_call(line, call_id) && !fsmshr_check_if_ok_to_resume_call(call_id)) {
        return "Not in held state\n";
      }
      break;
    case RCC_DATA_PASSTHROUGH_REQ:
      if (!r->passthrough && r->passthrough_length == 0 && r->request.datapassthroughreq.featuredata_len == 0) {
        return "No app data\n";
      }
      break;
    case RCC_TALKBACK_REQ:
      if (!fsmicom_get_icb_by_call_id(call_id)) return "No intercom call.\n";
      break;
    case RCC_PICKUP_REQ: {
      const int pickup_line = r->request.pickupreq.linenumber ? r->request.pickupreq.linenumber : 1;
      if (!lsm_check_if_ok_to_pickup(pickup_line)) return "The line is unable for call pickup\n";
      if (r->request.pickupreq.pickuptype == 2 && r->request.pickupreq.dialstring[0] == '\0') {
        return "Dial string NOT found for group/directed pickup\n";
      }
      break;
    }
    case RCC_MONITOR_UPDATE_REQ:
      if (!fsmdef_check_if_ok_to_monitor_update_call(line, call_id)) return "Not able to update the monitoring call\n";
      break;
    default: break;
  }
  return nullptr;
}

bool speaker_needed(int kind) {
  return kind == RCC_INITIATE_CALL_REQ || kind == RCC_MONITOR_CALL_REQ || kind == RCC_ANSWER_CALL_REQ ||
         kind == RCC_PICKUP_REQ;
}

void handle_indication(subs_app_msg_t* msg) {
  static const char fname[] = "rcc_check_if_ok_to_execute_request";
  sip_event_body_rec_t* bodies = msg->u.subs_ind.event_data;
  msg->u.subs_ind.event_data = nullptr;
  std::unique_ptr<sip_event_body_rec_t, void (*)(sip_event_body_rec_t*)> owned(bodies, free_event_data);
  const bool bye = msg->u.subs_ind.mark == RCC_BYE_MARK;
  bool all_accepted = true;
  bool acknowledged = false;
  bool any_pending = false;
  for (sip_event_body_rec_t* body = bodies; body; body = body->next) {
    if (body->type != EVT_BODY_REMOTECC_REQUEST) continue;
    const rcc_request_rec_t& request = body->u.rcc_request;
    const int kind = request.rcc_request_type;
    // The subscription manager resolved the request's own line and call (a new call id for a
    // call to place); the subscription's are the fallback.
    const uint16_t line = request.line ? request.line : msg->line;
    const uint16_t call_id = request.call_id ? request.call_id : msg->call_id;
    if (rcc_data_rec_t* repeated = find_pending(kind, line, call_id, msg->sub_id)) {
      // The server repeated a request still in progress: both end.
      sub_int_subscribe_ack(CC_SRC_GSM, SUB_DEST_SIP, static_cast<int32_t>(msg->sub_id), RCC_RESP_REPEATED, 0);
      end_subscription(repeated->sub_id);
      rcc_clear_data(repeated);
      return;
    }
    rcc_data_rec_t* r = rcc_new_record();
    r->sub_id = msg->sub_id;
    r->line = line;
    r->call_id = call_id;
    r->norefersub = msg->norefersub;
    r->request = request;
    // The bulk-update list stays with the decoded body, which frees it: the record only
    // borrows it while the request runs (a bulk update never stays pending).
    if (kind != RCC_BULK_UPDATE) r->request.bulkupdate_list = slist_lite_rec_t{};
    r->request.line = line;
    r->request.call_id = call_id;
    if (kind == RCC_DATA_PASSTHROUGH_REQ) {
      // The request's own inline data belongs to the request record of the body.
      body->u.rcc_request.datapassthroughreq.featuredata = nullptr;
      body->u.rcc_request.datapassthroughreq.featuredata_len = 0;
      if (body->next && body->next->type == EVT_BODY_REMOTECC_CM_RAW) {
        r->passthrough = body->next->u.raw.data;
        r->passthrough_length = body->next->u.raw.length;
        body->next->u.raw.data = nullptr;
        body->next->u.raw.length = 0;
      }
    }
    if (kind == RCC_TRANSFER_SETUP_REQ || kind == RCC_CONF_SETUP_REQ) rcc_create_new_req_for_conf_xfer_setup(r, kind);
    rcc_init_state_timer(r);

    const char* refusal = admission_refusal(r);
    if (!refusal && speaker_needed(kind) && !check_speaker_headset_mode()) {
      if (g_rccDebug) {
        buginf("TOVAK-%s: %d/%d, %s: Speaker/headset disabled,                     can't setup call.\n", kTag,
               r->line, r->call_id, fname);
      }
      refusal = "";
    }
    if (refusal) {
      if (refusal[0]) err_msg((std::string("RCC : %d/%d : %s : ") + refusal).c_str(), r->line, r->call_id, fname);
      if (r->next) rcc_clear_data(r->next);
      rcc_clear_data(r);
      all_accepted = false;
      continue;
    }
    if (!bye && !acknowledged && !r->norefersub) {
      sub_int_subscribe_ack(CC_SRC_GSM, SUB_DEST_SIP, static_cast<int32_t>(r->sub_id), 202, 0);
      if (kind != RCC_DATA_PASSTHROUGH_REQ) rcc_generate_notify(RCC_RESP_ACCEPTED, r);
      acknowledged = true;
    }
    const int code = rcc_process_request(r);
    r->request.bulkupdate_list = slist_lite_rec_t{};
    if (r->norefersub) {
      if (kind == RCC_TRANSFER_SETUP_REQ || kind == RCC_CONF_SETUP_REQ) {
        rcc_add_pending(r);
      } else {
        if (r->next) rcc_clear_data(r->next);
        rcc_clear_data(r);
      }
    } else if (code == RCC_RESP_ACCEPTED || (code == RCC_RESP_COMPLETED && expected_states(kind)[0] != kEndMark)) {
      // A completed request with no call states to follow (an empty bulk update) is final at
      // once; pending, it would end in 405 when its timer ran out.
      rcc_add_pending(r);
      any_pending = true;
    } else {
      if (!bye) rcc_generate_notify(code, r);
      if (r->next) rcc_clear_data(r->next);
      rcc_clear_data(r);
    }
  }
  if (msg->norefersub) {
    sub_int_subscribe_ack(CC_SRC_GSM, SUB_DEST_SIP, static_cast<int32_t>(msg->sub_id), all_accepted ? 200 : 480, 0);
    end_subscription(msg->sub_id);
  } else if (!any_pending) {
    end_subscription(msg->sub_id);
  }
}

// One state of a pending request's call: true when the record is still pending after it.
void validate_state_transition(rcc_data_rec_t* r, int state) {
  const int kind = kind_of(r);
  bool matched = false;
  if (kind < 0 || kind >= RCC_MAX_REQUEST) {
    err_msg("RCC : %s : invalid parameter %s\n", "rcc_validate_state_transition", "rcc_request_type");
  } else if (state != CC_STATE_UNKNOWN) {
    const int* expected = expected_states(kind);
    int index = r->state_index;
    while (expected[index] != kEndMark && expected[index] != state && optional_state(expected[index])) ++index;
    if (expected[index] != kEndMark && expected[index] == state) {
      matched = true;
      r->state_index = index;
    }
  }
  if (!matched) {
    rcc_generate_notify(RCC_RESP_REFUSED, r);
    end_subscription(r->sub_id);
    if (r->next) rcc_clear_data(r->next);
    rcc_clear_data(r);
    return;
  }
  const int* expected = expected_states(kind);
  if (expected[r->state_index + 1] != kEndMark) {
    r->last_state = state;
    ++r->state_index;
    rcc_init_state_timer(r);
    return;
  }
  rcc_data_rec_t* leg = r->next;
  if (!leg) {
    rcc_generate_notify(RCC_RESP_COMPLETED, r);
    end_subscription(r->sub_id);
    rcc_clear_data(r);
    return;
  }
  // The setup is on hold: the consultation call goes out as an initiate request of its own.
  leg->call_id = kind == RCC_TRANSFER_SETUP_REQ ? fsmxfr_get_consult_call_id(r->call_id)
                                                : fsmb2bcnf_get_consult_call_id(r->call_id);
  leg->request.call_id = leg->call_id;
  r->next = nullptr;
  rcc_clear_data(r);
  rcc_init_state_timer(leg);
  const int code = rcc_process_request(leg);
  if (code != RCC_RESP_ACCEPTED && code != RCC_RESP_COMPLETED) {
    rcc_generate_notify(code, leg);
    end_subscription(leg->sub_id);
    rcc_clear_data(leg);
  }
}

void handle_state_timer(int32_t rcc_id) {
  rcc_data_rec_t* r = find_by_rcc_id(rcc_id);
  if (!r) return;
  rcc_generate_notify(RCC_RESP_REFUSED, r);
  end_subscription(r->sub_id);
  if (r->next) rcc_clear_data(r->next);
  rcc_clear_data(r);
}

// The host's answer to a services-interface request, on the GSM task.
struct YoxaResponse {
  int call_id;
  int line;
  int application_id;
  int transaction_id;
  int display_priority;
  int app_instance;
  int routing_id;
  int conf_id;
  char* text;  // stack allocator, taken over
};

void handle_yoxa_response(YoxaResponse* answer) {
  static const char fname[] = "rcc_yoxa_device_to_user_resp";
  rcc_data_rec_t* pending = nullptr;
  if (s_rcc_list) {
    for (auto& r : *s_rcc_list) {
      if (kind_of(r.get()) == RCC_DATA_PASSTHROUGH_REQ &&
          r->request.datapassthroughreq.transactionid == static_cast<uint32_t>(answer->transaction_id)) {
        pending = r.get();
        break;
      }
    }
  }
  if (!pending) {
    err_msg("RCC : %d/%d : %s : No transaction to respond to.\n", answer->line, answer->call_id, fname);
    if (answer->text) zpr_free(answer->text);
    return;
  }
  if (!answer->text) {
    err_msg("RCC : %d/%d : %s : No data to send.\n", answer->line, answer->call_id, fname);
    return;
  }
  ResponseFields fields;
  fields.application_id = answer->application_id;
  fields.transaction_id = static_cast<uint32_t>(answer->transaction_id);
  fields.sequence = 2;
  fields.display_priority = static_cast<int16_t>(answer->display_priority);
  fields.app_instance = static_cast<int16_t>(answer->app_instance);
  fields.routing_id = static_cast<uint32_t>(answer->routing_id);
  fields.conf_id = static_cast<uint32_t>(answer->conf_id);
  fields.data = answer->text;
  fields.data_length = static_cast<uint32_t>(strlen(answer->text));
  rcc_generate_notify(RCC_RESP_COMPLETED, pending, fields);
  end_subscription(pending->sub_id);
  rcc_clear_data(pending);
}

// Sends a request of the phone's own in an out-of-dialog REFER with norefersub.
bool send_own_request(sip_event_body_rec_t* body, uint16_t line, uint32_t id) {
  sub_subscribe_req_t subscribe = {};
  subscribe.sub_id = -1;
  subscribe.event_package = CC_SUBSCRIPTIONS_REMOTECC_EXT;
  subscribe.duration = 3600;
  subscribe.request_id = id;
  subscribe.callback_task = SUB_DEST_GSM;
  subscribe.subs_result_event = RCC_SUB_RESP;
  subscribe.notify_event = RCC_NOT;
  subscribe.term_event = 0;
  subscribe.norefersub = 1;
  subscribe.line = line;
  subscribe.event_data = body;
  return sub_int_subscribe(&subscribe) == 0;
}

const char* app_generic_softkey(uint16_t softkey_id) {
  switch (softkey_id) {
    case 65: return "TrnsfMg";
    case 66: return "Intrcpt";
    case 67: return "SetWtch";
    case 68: return "TrnsfVM";
    case 69: return "TrnsfAs";
    case 70: return "DivAll";
    default: return "Undefined";
  }
}

}  // namespace

rcc_data_rec_t* rcc_new_record() {
  auto* r = new rcc_data_rec_t();
  r->rcc_id = ++g_rcc_id;
  return r;
}

void rcc_add_pending(rcc_data_rec_t* record) {
  if (!s_rcc_list || !record) {
    delete record;
    return;
  }
  s_rcc_list->push_back(std::unique_ptr<rcc_data_rec_t>(record));
}

void rcc_init() {
  if (!rcc_enabled()) return;
  sub_int_subnot_register(CC_SRC_GSM, SUB_DEST_SIP, CC_SUBSCRIPTIONS_REMOTECC_EXT, nullptr, SUB_DEST_GSM, RCC_SUB,
                          nullptr, RCC_TERMINATE, 0, 0);
  if (!s_rcc_list) s_rcc_list = std::make_unique<std::list<std::unique_ptr<rcc_data_rec_t>>>();
}

void rcc_shutdown() {
  if (!s_rcc_list) return;
  while (!s_rcc_list->empty()) rcc_clear_data(s_rcc_list->front().get());
  s_rcc_list.reset();
}

const char* rcc_get_msg_string(uint32_t command) {
  if (command < RCC_SUB || command > RCC_STATE_TIMER) return "RCC_UNKNOWN";
  return kMsgNames[command - RCC_SUB];
}

void rcc_process_msg(uint32_t command, void* buffer) {
  if (g_rccDebug) buginf("TOVAK-%s: %s: cmd= %s\n", kTag, __func__, rcc_get_msg_string(command));
  if (!buffer) return;
  if (!s_rcc_list) {
    // Not started (remote call control is off): a request is answered rather than left.
    if (command == RCC_SUB) {
      auto* msg = static_cast<subs_app_msg_t*>(buffer);
      free_event_data(msg->u.subs_ind.event_data);
      msg->u.subs_ind.event_data = nullptr;
    } else if (command == RCC_YOXA_RESP) {
      auto* answer = static_cast<YoxaResponse*>(buffer);
      if (answer->text) zpr_free(answer->text);
    }
    return;
  }
  switch (command) {
    case RCC_SUB: handle_indication(static_cast<subs_app_msg_t*>(buffer)); break;
    case RCC_SUB_RESP: end_subscription(static_cast<subs_app_msg_t*>(buffer)->sub_id); break;
    case RCC_TERM_IND: {
      const uint32_t sub_id = static_cast<subs_app_msg_t*>(buffer)->sub_id;
      for (auto& r : *s_rcc_list) {
        if (r->sub_id == sub_id) {
          rcc_clear_data(r.get());
          break;
        }
      }
      break;
    }
    case RCC_STATE_TIMER: {
      int32_t rcc_id = 0;
      memcpy(&rcc_id, buffer, sizeof(rcc_id));
      handle_state_timer(rcc_id);
      break;
    }
    case RCC_YOXA_RESP: handle_yoxa_response(static_cast<YoxaResponse*>(buffer)); break;
    case RCC_NOT_ACK:
      if (g_rccDebug) buginf("TOVAK-%s: %s: NOTIFY answered\n", kTag, __func__);
      break;
    case RCC_TERMINATE:
    case RCC_NOT: break;
    default: err_msg("RCC : %s : Bad command received: 0x%x\n", __func__, command); break;
  }
}

void rcc_update_state(uint16_t line, uint16_t call_id, int state) {
  if (!rcc_enabled() || !s_rcc_list) return;
  // A record may go (and its leg come) while the list is walked: work on a snapshot of ids.
  std::vector<int32_t> ids;
  for (auto& r : *s_rcc_list) {
    if (r->line == line && r->call_id == call_id) ids.push_back(r->rcc_id);
  }
  for (int32_t id : ids) {
    if (rcc_data_rec_t* r = find_by_rcc_id(id)) validate_state_transition(r, state);
  }
}

void rcc_state_timer_callback(void* data) {
  const int32_t rcc_id = static_cast<int32_t>(reinterpret_cast<intptr_t>(data));
  app_send_message(&rcc_id, sizeof(rcc_id), SUB_DEST_GSM, RCC_STATE_TIMER);
}

void rcc_OOD_feature_event(cc_msg_t* msg) {
  static const char fname[] = "rcc_OOD_feature_event";
  if (!msg) {
    err_msg("RCC : %s : No feature requested\n", fname);
    return;
  }
  const cc_feature_t& feature = msg->feature;
  if (g_rccDebug) buginf("TOVAK-%s: %s: Feature_id=%d", kTag, fname, static_cast<int>(feature.feature_id));
  auto* body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  if (!body) {
    err_msg("RCC : %s : No memory for ccsip event data.\n", fname);
    return;
  }
  body->type = EVT_BODY_REMOTECC_REQUEST;
  rcc_request_rec_t& request = body->u.rcc_request;
  request.rcc_request_type = RCC_SOFTKEY_EVENT_MSG_SENT;
  rcc_softkeyeventmsg_t& softkey = request.softkeyeventmsg;
  // The feature's first data word carries the softkey id (low half) and application id.
  uint32_t word = 0;
  memcpy(&word, &feature.data, sizeof(word));
  const uint16_t softkey_id = static_cast<uint16_t>(word & 0xFFFF);
  bool set_ids = true;
  switch (feature.feature_id) {
    case CC_FEATURE_APP_GENERIC:
      sstrncpy(softkey.softkeyevent, app_generic_softkey(softkey_id), sizeof(softkey.softkeyevent));
      softkey.linenumber = static_cast<int16_t>(sip_config_get_line_from_button(msg->h.line));
      call_dialog_ids(msg->h.call_id, &softkey.dialogid, "rcc_OOD_feature_event");
      break;
    case CC_FEATURE_SEND_GENERIC_SOFTKEY_EVENT:
      sstrncpy(softkey.softkeyevent, feature.data_valid ? reinterpret_cast<const char*>(&feature.data) : "",
               sizeof(softkey.softkeyevent));
      set_ids = false;
      break;
    case CC_FEATURE_CALLBACK: sstrncpy(softkey.softkeyevent, "CallBack", sizeof(softkey.softkeyevent)); break;
    case CC_FEATURE_IMM_DIVERT:
      sstrncpy(softkey.softkeyevent, "IDivert", sizeof(softkey.softkeyevent));
      call_dialog_ids(msg->h.call_id, &softkey.dialogid, "rcc_OOD_feature_event");
      break;
    case CC_FEATURE_WAMB: sstrncpy(softkey.softkeyevent, "Wamb", sizeof(softkey.softkeyevent)); break;
    case CC_FEATURE_HLOG: sstrncpy(softkey.softkeyevent, "HLog", sizeof(softkey.softkeyevent)); break;
    case CC_FEATURE_MOBILITY:
      sstrncpy(softkey.softkeyevent, "Mobility", sizeof(softkey.softkeyevent));
      request.line = msg->h.line;
      request.call_id = msg->h.call_id;
      break;
    case CC_FEATURE_PRIVACY: {
      if (!feature.data_valid) {
        free_event_data(body);
        return;
      }
      request.rcc_request_type = RCC_LINEKEY_EVENT_MSG;
      request.linekeyeventmsg.linekeyevent = 2;
      uint8_t first = 0;
      memcpy(&first, &feature.data, 1);
      request.linekeyeventmsg.status = first != 0 ? 1 : 0;
      set_ids = false;
      break;
    }
    default: {
      char phrase[128];
      if (platGetPhraseText(148, phrase, sizeof(phrase)) == 0) {
        ui_set_notification(msg->h.line, msg->h.call_id, phrase, 3, FALSE, 20);
      }
      free_event_data(body);
      return;
    }
  }
  if (set_ids && request.rcc_request_type == RCC_SOFTKEY_EVENT_MSG_SENT) {
    softkey.softkeyid = softkey_id;
    softkey.applicationid = static_cast<uint16_t>(word >> 16);
  }
  if (!send_own_request(body, msg->h.line, request_id++)) {
    free_event_data(body);
    err_msg("RCC : %s : REFER generation failed\n", fname);
  }
}

void rcc_yoxa_event(int call_id, int line, int application_id, int transaction_id, const char* text) {
  static const char fname[] = "rcc_yoxa_event";
  if (g_rccDebug) {
    buginf("TOVAK-%s: %d/%d, %s: app_id=%d, trans_id=%d, data=%X\n", kTag, line, call_id, fname, application_id,
           transaction_id, 0u);
  }
  auto* body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  if (!body) {
    err_msg("RCC : %d/%d : %s : No memory event data.\n", line, call_id, fname);
    return;
  }
  body->type = EVT_BODY_REMOTECC_REQUEST;
  rcc_request_rec_t& request = body->u.rcc_request;
  request.rcc_request_type = RCC_DATA_PASSTHROUGH_REQ;
  request.line = static_cast<uint16_t>(line);
  request.datapassthroughreq.applicationid = application_id;
  request.datapassthroughreq.transactionid = static_cast<uint32_t>(transaction_id);
  request.datapassthroughreq.stationsequence = 2;
  request.datapassthroughreq.confid = static_cast<uint32_t>(call_id);
  const size_t length = text ? strlen(text) : 0;
  char* copy = static_cast<char*>(zpr_malloc(length + 1));
  auto* raw = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  if (!copy || !raw) {
    err_msg("RCC : %d/%d : %s : No memory for data.\n", line, call_id, fname);
    if (copy) zpr_free(copy);
    if (raw) ccFreeXML(raw);
    free_event_data(body);
    return;
  }
  if (length) memcpy(copy, text, length);
  copy[length] = '\0';
  raw->type = EVT_BODY_REMOTECC_CM_RAW;
  raw->u.raw.data = copy;
  raw->u.raw.length = static_cast<uint32_t>(length);
  body->next = raw;
  if (!send_own_request(body, static_cast<uint16_t>(line), static_cast<uint32_t>(transaction_id))) {
    free_event_data(body);
    err_msg("RCC : %d/%d : %s : REFER generation failed", line, call_id, fname);
  }
}

void rcc_yoxa_device_to_user_resp(int call_id, int line, int application_id, int transaction_id,
                                  int display_priority, int app_instance, int routing_id, int conf_id,
                                  const char* text) {
  // The pending requests belong to the GSM task: the answer is handed to it.
  if (g_rccDebug) {
    buginf("TOVAK-%s: %d/%d, %s: app_id=%d,trans_id=%d,display_pri=%d,app_inst=%d,rout_id=%d,conf_id=%d,data=%X\n",
           kTag, line, call_id, "rcc_yoxa_device_to_user_resp", application_id, transaction_id, display_priority,
           app_instance, routing_id, conf_id, 0u);
  }
  YoxaResponse answer{call_id, line, application_id, transaction_id, display_priority, app_instance, routing_id,
                      conf_id, nullptr};
  if (text) {
    const size_t length = strlen(text);
    answer.text = static_cast<char*>(zpr_malloc(length + 1));
    if (!answer.text) {
      err_msg("RCC : %d/%d : %s : No memory for app data.\n", line, call_id, "rcc_yoxa_device_to_user_resp");
      return;
    }
    memcpy(answer.text, text, length + 1);
  }
  if (app_send_message(&answer, sizeof(answer), SUB_DEST_GSM, RCC_YOXA_RESP) != 0 && answer.text) {
    zpr_free(answer.text);
  }
}

int show_rccapp_cmd(int, const char*[]) {
  debugif_printf("Pending rcc requests are....\n");
  if (!s_rcc_list) return 0;
  for (const auto& r : *s_rcc_list) {
    debugif_printf("Line %02d, Call Id %2d,  sub_id %x\n", r->line, r->call_id, r->sub_id);
    debugif_printf("rcc Data....\n");
    debugif_printf("Request type %d: \n", kind_of(r.get()));
  }
  return 0;
}
