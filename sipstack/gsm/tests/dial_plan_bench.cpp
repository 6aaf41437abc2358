// The dial plan and KPML on the test's thread (see dial_plan_bench.h).

#include "sipstack/gsm/tests/dial_plan_bench.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/dialplan.h"
#include "sipstack/gsm/dialplanint.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsm_sub.h"
#include "sipstack/gsm/gsm_task.h"
#include "sipstack/gsm/kpmlmap.h"
#include "sipstack/gsm/rccapp.h"
#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/ccxml_kpml.h"
#include "sipstack/src-common/config_ids.h"

namespace dptest {
namespace {

// Drives the dial plan, KPML and remote call control synchronously. The request helpers build a
// subs_app_msg_t, post it with app_send_message and call run(), which hands each GSM message to
// the module owning its command range. Call-control messages become text in cc_, collected by
// cc(), while sip() runs the GSM queue and then drains the SIP queue through describe_sub. Both
// queues are also published in the globals gsm_msgq and sip_msgq, so a second bench alive at the
// same time would redirect the first one's traffic.
std::string call_of(const cc_msg_t* msg) {
  return std::to_string(msg->h.line) + "/" + std::to_string(msg->h.call_id);
}

// Copies everything it needs into the returned string, so run() can free the message straight
// afterwards. A message id without a case yields just its name and the line/call pair.
std::string describe(const cc_msg_t* msg) {
  std::string name = cc_msg_name(static_cast<int>(msg->h.msg_id));
  std::string text = name + " " + call_of(msg);
  switch (msg->h.msg_id) {
    case CC_MSG_DIALSTRING:
      text += " '" + std::string(msg->dialstring.dialstring) + "'";
      // Type 0 is left out, so a type in the text means a nonzero one.
      if (msg->dialstring.dialstring_type) text += " type " + std::to_string(msg->dialstring.dialstring_type);
      break;
    case CC_MSG_DIGIT_BEGIN: text += " " + std::to_string(msg->digit_begin.digit); break;
    case CC_MSG_RELEASE: text += " " + std::to_string(msg->release.cause); break;
    case CC_MSG_FEATURE: {
      // Assigns instead of appending: the generic message name is dropped and the feature name
      // takes its place.
      text = std::string("FEATURE ") + call_of(msg) + " " + cc_feature_name(static_cast<int>(msg->feature.feature_id));
      if (msg->feature.feature_id == CC_FEATURE_ABBRDIAL) text += " " + std::to_string(msg->feature.data.abbrdial.index);
      // The number may be null, and building a std::string from a null pointer is undefined
      // behaviour.
      if (msg->feature.feature_id == CC_FEATURE_CALLINFO && msg->feature.data.callinfo.caller_id.called_number) {
        text += " '" + std::string(msg->feature.data.callinfo.caller_id.called_number) + "'";
      }
      break;
    }
    default: break;
  }
  return text;
}

// Consumes the event body of a NOTIFY or SUBSCRIBE: it is freed here and its pointer cleared,
// while the message buffer stays with the caller. A second call on the same message would
// therefore describe it as having no body.
SubOut describe_sub(uint32_t command, sub_request_msg_t* sub) {
  SubOut out;
  switch (command) {
    case SUB_MSG_SUBSCRIBE_ACK:
      out.text = "ACK " + std::to_string(sub->subscribe_ack.sub_id) + " " + std::to_string(sub->subscribe_ack.response_code);
      break;
    case SUB_MSG_NOTIFY: {
      out.text = "NOTIFY " + std::to_string(sub->notify.sub_id);
      sip_event_body_rec_t* body = sub->notify.event_data;
      if (body && body->type == EVT_BODY_REMOTECC_RESPONSE) {
        out.text += " rcc " + std::to_string(body->u.rcc_response.code);
        // Raw data travels as a second list element behind the response. It is copied by length,
        // so it needs no terminator and may contain zero bytes.
        if (body->next && body->next->type == EVT_BODY_REMOTECC_CM_RAW) {
          out.body.assign(body->next->u.raw.data, body->next->u.raw.length);
        }
        free_event_data(body);
        sub->notify.event_data = nullptr;
      } else if (body) {
        // r points into body, so the body may be freed only after the text and the framed document
        // have been built from it.
        const kpml_response_t& r = body->u.kpml_response;
        out.text += std::string(" ") + r.code + " " + r.text;
        if (r.digits[0]) out.text += std::string(" '") + r.digits + "'";
        if (char* xml = frame_kpml_response(&r)) {
          out.body = xml;
          ccFreeXML(xml);
        }
        free_event_data(body);
        sub->notify.event_data = nullptr;
      } else {
        out.text += " Trying";
      }
      if (sub->notify.terminate) out.text += " final";
      break;
    }
    case SUB_MSG_SUBSCRIBE_TERM: out.text = "TERM " + std::to_string(sub->subscribe_term.sub_id); break;
    case SUB_MSG_SUBSCRIBE: {
      // A request of the phone's own: "REFER 4 21 'TrnsfVM' norefersub".
      out.text = "REFER " + std::to_string(sub->subscribe.request_id);
      if (sip_event_body_rec_t* body = sub->subscribe.event_data) {
        const rcc_request_rec_t& q = body->u.rcc_request;
        out.text += " " + std::to_string(q.rcc_request_type);
        // The dialog's call id serves as the body here, but a raw element behind the request
        // overwrites it below.
        if (q.rcc_request_type == RCC_SOFTKEY_EVENT_MSG_SENT) {
          out.text += " '" + std::string(q.softkeyeventmsg.softkeyevent) + "'";
          out.body = q.softkeyeventmsg.dialogid.callid;
        }
        if (q.rcc_request_type == RCC_LINEKEY_EVENT_MSG) out.text += " status " + std::to_string(q.linekeyeventmsg.status);
        if (body->next && body->next->type == EVT_BODY_REMOTECC_CM_RAW) {
          out.body.assign(body->next->u.raw.data, body->next->u.raw.length);
        }
        free_event_data(body);
        sub->subscribe.event_data = nullptr;
      }
      if (sub->subscribe.norefersub) out.text += " norefersub";
      break;
    }
    case SUB_MSG_SUBNOT_REGISTER: out.text = "REGISTER " + std::to_string(sub->subnot_register.event_package); break;
    // An unexpected command keeps its number, so it shows up in a test's comparison instead of
    // vanishing.
    default: out.text = "SUB " + std::to_string(command); break;
  }
  return out;
}

}  // namespace

// The order matters: the manual clock is on and both queues exist in the globals before the
// modules start. The closing sip() discards what start-up sent, so the first sip() of a test
// returns its own traffic only.
DialPlanBench::DialPlanBench() {
  reset_neighbours();
  zprPreInit();
  zprTimerUseManualClock(TRUE);
  gsm_queue_ = zprCreateMessageQueue("GSMQ");
  sip_queue_ = zprCreateMessageQueue("SIPQ");
  gsm_msgq = gsm_queue_;
  sip_msgq = sip_queue_;
  dp_init(gsm_queue_);
  dp_reset();
  kpml_init();
  sip();
}

// Pending work runs while the modules are still up. Shutting them down may post more, so both
// outputs are drained again to free those messages before the queues go. The globals are cleared
// before the queues are destroyed, so they never point at a dead queue. rcc_shutdown() is called
// even when start_rcc() was not.
DialPlanBench::~DialPlanBench() {
  run();
  rcc_shutdown();
  kpml_shutdown();
  dp_shutdown();
  sip();
  cc();
  gsm_msgq = nullptr;
  sip_msgq = nullptr;
  zprDestroyMessageQueue(sip_queue_);
  zprDestroyMessageQueue(gsm_queue_);
  zprTimerUseManualClock(FALSE);
  neighbours().dcb = nullptr;
}

void DialPlanBench::run() {
  // A handler may post further messages, so the depth is read again on every pass. The bound turns
  // an endless exchange into an abort with a message instead of a hanging test.
  for (int guard = 0; guard < 10000; ++guard) {
    if (zprGetDepth(gsm_queue_) <= 0) return;
    zpr_msg_header_rec_t* header = nullptr;
    void* buffer = zprGetMessage(gsm_queue_, 0, &header);
    if (!buffer && !header) return;
    const uint32_t command = header ? header->command : 0;
    if (header) zprReleaseSysHeader(header);
    // cc_free_msg disposes of these messages, so the continue is needed to keep them from the
    // zprReleaseBuffer below.
    if (command == GSM_CC_MSG || command == CC_MSG_INTERNAL) {
      auto* msg = static_cast<cc_msg_t*>(buffer);
      cc_.push_back(describe(msg));
      cc_free_msg(msg);
      continue;
    }
    if (command == GSM_TIMER_EXPIRY) {
      gsm_process_timer_expiration(buffer);
    } else if (command >= KPML_TERMINATE && command <= KPML_DIGIT_TIMER) {
      kpml_process_msg(command, buffer);
    } else if (command >= DP_MSG_INIT_DIALING && command <= DP_MSG_ABBRDIAL) {
      dp_process_msg(command, buffer);
    } else if ((command >= RCC_SUB && command <= RCC_STATE_TIMER) || command == RCC_YOXA_RESP) {
      rcc_process_msg(command, buffer);
    }
    // The buffer is released here once the handler returns, so a handler must neither release it
    // nor keep a pointer to it.
    if (buffer) zprReleaseBuffer(buffer);
  }
  fprintf(stderr, "the GSM queue never empties\n");
  abort();
}

// The first run() lets queued messages start their timers before time moves. Running after each
// tick handles an expiry at its own time, so a timer restarted by a handler counts from that tick.
// A remainder is dropped: 25 ms gives 2 ticks, 5 ms none.
void DialPlanBench::advance_ms(uint32_t ms) {
  run();
  for (uint32_t tick = 0; tick < ms / 10; ++tick) {
    zprTimerStepTick();
    run();
  }
}

std::vector<std::string> DialPlanBench::cc() {
  run();
  // Leaves cc_ empty, so each text is handed out once.
  return std::exchange(cc_, {});
}

std::vector<SubOut> DialPlanBench::sip() {
  // Handling GSM messages can produce SIP ones, so that queue has to be empty first.
  run();
  std::vector<SubOut> out;
  while (zprGetDepth(sip_queue_) > 0) {
    zpr_msg_header_rec_t* header = nullptr;
    void* buffer = zprGetMessage(sip_queue_, 0, &header);
    if (!buffer && !header) break;
    const uint32_t command = header ? header->command : 0;
    if (header) zprReleaseSysHeader(header);
    if (buffer) {
      out.push_back(describe_sub(command, static_cast<sub_request_msg_t*>(buffer)));
      zprReleaseBuffer(buffer);
    }
  }
  return out;
}

// Takes the same messages as sip() and drops their bodies; a test that needs the bodies must call
// sip() instead.
std::vector<std::string> DialPlanBench::sip_texts() {
  std::vector<std::string> texts;
  for (const SubOut& item : sip()) texts.push_back(item.text);
  return texts;
}

void DialPlanBench::subscribe(uint32_t sub_id, uint16_t line, uint16_t call_id, int32_t expires, const char* pattern,
                              int persist, const char* enterkey, const char* tag) {
  // Zeroed, so without a pattern the indication carries a null event_data.
  subs_app_msg_t msg{};
  msg.sub_id = sub_id;
  msg.line = line;
  msg.call_id = call_id;
  msg.event_package = CC_SUBSCRIPTIONS_KPML_EXT;
  msg.request_id = -1;
  msg.u.subs_ind.duration = expires;
  if (pattern) {
    auto* body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
    body->type = EVT_BODY_KPML_REQUEST;
    kpml_request_t& request = body->u.kpml_request;
    // A pattern longer than the field is cut silently. The "%s" format keeps percent signs in it
    // literal.
    snprintf(request.regex.regexData, sizeof(request.regex.regexData), "%s", pattern);
    snprintf(request.regex.tag, sizeof(request.regex.tag), "%s", tag);
    request.persist = persist;
    snprintf(request.enterkey, sizeof(request.enterkey), "%s", enterkey);
    request.interdigittimer = KPML_DEFAULT_INTERDIGIT_TIMER;
    request.criticaldigittimer = KPML_DEFAULT_CRITICALDIGIT_TIMER;
    request.extradigittimer = KPML_DEFAULT_EXTRADIGIT_TIMER;
    msg.u.subs_ind.event_data = body;
  }
  app_send_message(&msg, sizeof(msg), SUB_DEST_GSM, KPML_SUB);
  run();
}

void DialPlanBench::notify_answered(uint32_t sub_id, uint16_t line, uint16_t call_id, uint32_t status) {
  subs_app_msg_t msg{};
  msg.sub_id = sub_id;
  msg.line = line;
  msg.call_id = call_id;
  msg.u.notify_result.status = status;
  app_send_message(&msg, sizeof(msg), SUB_DEST_GSM, KPML_NOT_ACK);
  run();
}

void DialPlanBench::terminated(uint32_t sub_id, uint16_t line, uint16_t call_id, uint32_t reason) {
  subs_app_msg_t msg{};
  msg.sub_id = sub_id;
  msg.line = line;
  msg.call_id = call_id;
  msg.u.subs_term.reason = reason;
  app_send_message(&msg, sizeof(msg), SUB_DEST_GSM, KPML_TERMINATE);
  run();
}

}  // namespace dptest

namespace dptest {

void DialPlanBench::start_rcc() {
  // Set before rcc_init() so that initialisation already sees the feature enabled; the sip() after
  // it discards the start-up traffic.
  set_config_int(CFGID_remoteCcEnabled, 1);
  rcc_init();
  sip();
}

void DialPlanBench::rcc_request(uint32_t sub_id, uint16_t line, uint16_t call_id, const rcc_request_rec_t& request,
                                bool norefersub, uint32_t mark, const char* raw) {
  subs_app_msg_t msg{};
  msg.sub_id = sub_id;
  msg.line = line;
  msg.call_id = call_id;
  msg.event_package = CC_SUBSCRIPTIONS_REMOTECC_EXT;
  msg.norefersub = norefersub ? 1 : 0;
  msg.request_id = -1;
  msg.u.subs_ind.mark = mark;
  auto* body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  body->type = EVT_BODY_REMOTECC_REQUEST;
  body->u.rcc_request = request;
  if (raw) {
    auto* data = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
    data->type = EVT_BODY_REMOTECC_CM_RAW;
    // The terminator is copied but not counted: "abc" takes 4 bytes and reports length 3. Because
    // of strlen, raw cannot carry a zero byte.
    const size_t length = strlen(raw);
    data->u.raw.data = static_cast<char*>(zpr_malloc(length + 1));
    memcpy(data->u.raw.data, raw, length + 1);
    data->u.raw.length = static_cast<uint32_t>(length);
    body->next = data;
  }
  msg.u.subs_ind.event_data = body;
  app_send_message(&msg, sizeof(msg), SUB_DEST_GSM, RCC_SUB);
  run();
}

}  // namespace dptest
