// The GSM task on the test's thread (see gsm_harness.h).

#include "sipstack/gsm/tests/gsm_harness.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/gsm/fsm.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsm_task.h"
#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/config.h"

namespace gsmtest {
namespace {

// Only the first part counts. The text is cut by its stored length rather than by a terminator,
// and a list with no parts or a null body gives an empty string.
std::string first_body(const cc_msg_body_info_t& list) {
  if (list.num_parts == 0 || !list.parts[0].body) return {};
  return std::string(list.parts[0].body, list.parts[0].body_length);
}

// The body list a message carries, or null.
cc_msg_body_info_t* body_of(cc_msg_t* msg) {
  // SETUP, the answers to it and the audit and options acknowledgements have the list as a direct
  // member; for features it depends on the feature id. A message type not listed here gives null,
  // so drain() records no body for it and scrub() leaves its fields alone.
  switch (msg->h.msg_id) {
    case CC_MSG_SETUP: return &msg->setup.msg_body;
    case CC_MSG_SETUP_ACK: return &msg->setup_ack.msg_body;
    case CC_MSG_ALERTING: return &msg->alerting.msg_body;
    case CC_MSG_CONNECTED: return &msg->connected.msg_body;
    case CC_MSG_CONNECTED_ACK: return &msg->connected_ack.msg_body;
    case CC_MSG_AUDIT_ACK: return &msg->audit_ack.msg_body;
    case CC_MSG_OPTIONS_ACK: return &msg->options_ack.msg_body;
    case CC_MSG_FEATURE:
    case CC_MSG_FEATURE_ACK: {
      // FEATURE and FEATURE_ACK keep the id and the data in different structures, so the message
      // id picks the structure before either is read. The feature id then picks the member: HOLD
      // and UPDATE use hold, RESUME and NEW_MEDIA use resume.
      const uint32_t feature =
          msg->h.msg_id == CC_MSG_FEATURE ? msg->feature.feature_id : msg->feature_ack.feature_id;
      cc_feature_data_t* data = msg->h.msg_id == CC_MSG_FEATURE ? &msg->feature.data : &msg->feature_ack.data;
      if (feature == CC_FEATURE_HOLD || feature == CC_FEATURE_UPDATE) return &data->hold.msg_body;
      if (feature == CC_FEATURE_RESUME || feature == CC_FEATURE_NEW_MEDIA) return &data->resume.msg_body;
      return nullptr;
    }
    default: return nullptr;
  }
}

// Null means scrub() has no caller texts to clear. Of the features only CALLINFO is looked at,
// because the caller id is read from its own member of the feature data.
cc_caller_id_t* caller_of(cc_msg_t* msg) {
  switch (msg->h.msg_id) {
    case CC_MSG_SETUP: return &msg->setup.caller_id;
    case CC_MSG_SETUP_ACK: return &msg->setup_ack.caller_id;
    case CC_MSG_PROCEEDING: return &msg->proceeding.caller_id;
    case CC_MSG_ALERTING: return &msg->alerting.caller_id;
    case CC_MSG_CONNECTED: return &msg->connected.caller_id;
    case CC_MSG_CONNECTED_ACK: return &msg->connected_ack.caller_id;
    case CC_MSG_FEATURE:
      return msg->feature.feature_id == CC_FEATURE_CALLINFO ? &msg->feature.data.callinfo.caller_id : nullptr;
    default: return nullptr;
  }
}

// Clears what the copy of a freed message points to.
void scrub(cc_msg_t* msg) {
  // The copy was made byte by byte, so its pointers still name storage of the original message.
  // They are zeroed and not freed here: cc_free_msg() deals with the original, and freeing through
  // the copy too would release the same memory twice.
  if (cc_msg_body_info_t* list = body_of(msg)) memset(list, 0, sizeof(*list));
  if (cc_caller_id_t* id = caller_of(msg)) {
    // These three fields are put back after the wipe, so a test can still check them on the copy;
    // everything else in the caller id is lost.
    cc_mlpp_info_t mlpp = id->mlpp;
    uint32_t call_type = id->call_type;
    uint16_t instance = id->call_instance_id;
    memset(id, 0, sizeof(*id));
    id->mlpp = mlpp;
    id->call_type = call_type;
    id->call_instance_id = instance;
  }
  if (msg->h.msg_id == CC_MSG_SETUP) msg->setup.recv_info_list = nullptr;
  if (msg->h.msg_id == CC_MSG_CONNECTED) msg->connected.recv_info_list = nullptr;
  if (msg->h.msg_id == CC_MSG_INFO) memset(&msg->info, 0, sizeof(msg->info));
  if (msg->h.msg_id == CC_MSG_FEATURE && msg->feature.feature_id == CC_FEATURE_AUTH_INFO) {
    msg->feature.data.auth_info = {};
  }
  if (msg->h.msg_id == CC_MSG_OPTIONS || msg->h.msg_id == CC_MSG_OPTIONS_ACK) msg->options.pending_request = nullptr;
}

// Frees the event data and clears its pointer in the message itself. drain() calls this before it
// copies the record, so the copy gets the null pointer. The message buffer stays with drain(), and
// commands other than these two pass through untouched.
void release_sub(uint32_t command, sub_request_msg_t* sub) {
  if (command == SUB_MSG_SUBSCRIBE && sub->subscribe.event_data) {
    free_event_data(sub->subscribe.event_data);
    sub->subscribe.event_data = nullptr;
  } else if (command == SUB_MSG_NOTIFY && sub->notify.event_data) {
    free_event_data(sub->notify.event_data);
    sub->notify.event_data = nullptr;
  }
}

// Empties the queue and frees each message, adding a copy to `out` in the order of arrival. A null
// `out` just discards them, as the destructor does.
void drain(zprMsgQueue_t queue, std::vector<SipOut>* out) {
  while (zprGetDepth(queue) > 0) {
    zpr_msg_header_rec_t* header = nullptr;
    void* buffer = zprGetMessage(queue, 0, &header);
    if (!buffer && !header) break;
    SipOut item;
    item.command = header ? header->command : 0;
    // A message's buffer is as long as its own record, which may be shorter than cc_msg_t.
    const size_t length = header && header->data_len > 0 ? static_cast<size_t>(header->data_len) : 0;
    // The command and the length have been taken out by now; the header must not be read after
    // this.
    if (header) zprReleaseSysHeader(header);
    if (item.command == SIP_CC_MSG_COMMAND && buffer) {
      auto* msg = static_cast<cc_msg_t*>(buffer);
      // The body and the called number are turned into strings while the message is still alive,
      // since scrub() and cc_free_msg() below take away the pointers they are read through.
      if (cc_msg_body_info_t* list = body_of(msg)) item.body = first_body(*list);
      if (msg->h.msg_id == CC_MSG_SETUP && msg->setup.caller_id.called_number) {
        item.called_number = msg->setup.caller_id.called_number;
      }
      // The smaller of the two sizes is copied, so neither the source record nor item.msg is
      // overrun. After a short record the rest of item.msg keeps the zeros it was initialised
      // with.
      memcpy(&item.msg, msg, length < sizeof(item.msg) ? length : sizeof(item.msg));
      scrub(&item.msg);
      cc_free_msg(msg);
      // cc_free_msg() has taken the buffer; clearing the pointer keeps the release at the end of
      // the loop from freeing it again.
      buffer = nullptr;
    } else if (item.command >= SUB_MSG_SUBNOT_REGISTER && item.command <= SUB_MSG_SUBSCRIBE_TERM && buffer) {
      auto* sub = static_cast<sub_request_msg_t*>(buffer);
      release_sub(item.command, sub);
      memcpy(&item.sub, sub, length < sizeof(item.sub) ? length : sizeof(item.sub));
    }
    // Subscription messages, and buffers under a command not handled above, are released here.
    if (buffer) zprReleaseBuffer(buffer);
    if (out) out->push_back(item);
  }
}

// Call id 0 stands for "none given": a new id is drawn then, while any other id is used as passed.
uint16_t or_new(uint16_t call_id) { return call_id ? call_id : cc_get_new_call_id(); }

}  // namespace

// Tests compare these strings literally, so a change of format breaks their expected sequences. A
// release carries its cause: one with cause 0 reads "RELEASE(0)".
std::string SipOut::name() const {
  if (command != SIP_CC_MSG_COMMAND) return "SUB " + std::to_string(command);
  if (msg.h.msg_id == CC_MSG_FEATURE) return std::string("FEATURE ") + cc_feature_name(static_cast<int>(msg.feature.feature_id));
  std::string text = cc_msg_name(static_cast<int>(msg.h.msg_id));
  if (msg.h.msg_id == CC_MSG_FEATURE_ACK) {
    text += std::string(" ") + cc_feature_name(static_cast<int>(msg.feature_ack.feature_id));
  }
  if (msg.h.msg_id == CC_MSG_RELEASE) text += "(" + std::to_string(msg.release.cause) + ")";
  return text;
}

void set_int(int id, int value) { config_set_value(prot_cfg_block, id, &value, sizeof(value)); }
void set_text(int id, const char* text) { config_set_string(prot_cfg_block, id, text); }
void set_line_int(int id, uint16_t line, int value) { set_int(id + line - 1, value); }
void set_line_text(int id, uint16_t line, const char* text) { set_text(id + line - 1, text); }

cc_msg_body_info_t sdp_body(const char* text) {
  cc_msg_body_info_t list{};
  list.num_parts = 1;
  list.parts[0].content_type = cc_content_type_SDP;
  list.parts[0].content_disposition.disposition = 2;
  list.parts[0].body_length = static_cast<uint32_t>(strlen(text));
  // One byte more than the text is allocated and zeroed, which leaves the copy terminated. The
  // default "v=0 far" takes 8 bytes while body_length says 7.
  list.parts[0].body = static_cast<char*>(zpr_calloc(1, strlen(text) + 1));
  memcpy(list.parts[0].body, text, strlen(text));
  return list;
}

// The fakes' records outlive a harness, so they are reset before anything can post. The manual
// clock is switched on and both queues exist before the task starts, and config_, being a member,
// is built before the settings are written.
GsmHarness::GsmHarness() {
  zprPreInit();
  zprTimerUseManualClock(TRUE);
  reset_line_manager();
  reset_media_fake();
  reset_stack_apps();
  ui_posts().clear();
  set_text(CFGID_LINE_Name, "1001");
  set_text(CFGID_LINE_DisplayName, "Desk 1001");
  set_int(CFGID_LINE_Feat, 9);
  set_line_int(CFGID_LINE_CWait, 1, 1);
  set_line_int(CFGID_LINE_CWait, 2, 1);
  set_text(CFGID_LINE_Name + 1, "1002");
  set_int(CFGID_LINE_Feat + 1, 9);
  PHNChangeState(STATE_CONNECTED);
  gsm_queue_ = zprCreateMessageQueue("GSMQ");
  sip_queue_ = zprCreateMessageQueue("SIPQ");
  // Messages for the SIP task go to this global queue; pointing it at the harness's own queue is
  // what lets sip() collect them.
  sip_msgq = sip_queue_;
  gsm_task_start(gsm_queue_);
  gsm_set_initialized();
}

GsmHarness::~GsmHarness() {
  // Pending messages are handled while the machines still exist. Whatever remains after the stop
  // is drained so its buffers are freed, and the global queue pointers are cleared before the
  // queues they name are destroyed.
  run();
  gsm_task_stop();
  drain(gsm_queue_, nullptr);
  drain(sip_queue_, nullptr);
  sip_msgq = nullptr;
  gsm_msgq = nullptr;
  zprDestroyMessageQueue(sip_queue_);
  zprDestroyMessageQueue(gsm_queue_);
  zprTimerUseManualClock(FALSE);
  reset_line_manager();
  reset_media_fake();
  fsmdef_set_random_source(nullptr);
}

void GsmHarness::run() {
  // One call can handle at most 9999 messages and still return, because the empty queue has to be
  // seen on a later turn. From turn 9990 on, the last ten are printed before the abort.
  for (int guard = 0; guard < 10000; ++guard) {
    // A poll of an empty queue still pauses: look at its depth first.
    if (zprGetDepth(gsm_queue_) <= 0) return;
    zpr_msg_header_rec_t* header = nullptr;
    void* buffer = zprGetMessage(gsm_queue_, 0, &header);
    if (!buffer && !header) return;
    if (guard >= 9990 && header) {
      // The last turns of a loop, for the report below.
      const auto* msg = static_cast<const cc_msg_t*>(buffer);
      // Only under these two commands is the buffer read as a CC message; for others the report
      // prints call 0 and no names.
      const bool cc = (header->command == CC_MSG || header->command == CC_MSG_INTERNAL) && msg;
      const uint16_t call = cc ? msg->h.call_id : 0;
      fprintf(stderr, "  command %u %s from %u for call %u (state %d) %s\n", header->command,
              cc ? cc_msg_name(static_cast<int>(msg->h.msg_id)) : "", cc ? msg->h.src_id : 0, call, state(call),
              cc && msg->h.msg_id == CC_MSG_FEATURE ? cc_feature_name(static_cast<int>(msg->feature.feature_id)) : "");
    }
    // Header and buffer are handed over together; unlike drain(), this loop releases neither
    // afterwards.
    gsm_task_handle(header, buffer);
  }
  // The machines keep posting to themselves: a loop no test or input may cause.
  fprintf(stderr, "GSM task does not come to rest: its queue never empties (the last messages above)\n");
  abort();
}

void GsmHarness::advance_ms(uint32_t ms) {
  // Messages already queued are handled first, so a timer they start is running before the first
  // tick. The division rounds down: 25 ms gives 2 ticks, and less than 10 ms gives none.
  run();
  for (uint32_t tick = 0; tick < ms / 10; ++tick) {
    zprTimerStepTick();
    run();
  }
}

std::vector<SipOut> GsmHarness::sip() {
  run();
  std::vector<SipOut> out;
  drain(sip_queue_, &out);
  return out;
}

// This consumes the messages just as sip() does, so a test that needs both names and contents of
// one step must call sip() once and take the names from its result.
std::vector<std::string> GsmHarness::sip_names() {
  std::vector<std::string> names;
  for (const auto& item : sip()) names.push_back(item.name());
  return names;
}

void GsmHarness::forget() {
  // sip() runs the loop before the records are cleared; in the other order, messages still queued
  // would leave fresh records behind.
  sip();
  lm().clear_records();
  ui_posts().clear();
}

int GsmHarness::state(uint16_t call_id) const { return state_of(call_id, FSM_TYPE_DEF); }

int GsmHarness::state_of(uint16_t call_id, int kind) const {
  const fsm_fcb_rec_t* fcb = fsm_get_fcb_by_call_id_and_type(call_id, kind);
  return fcb ? fcb->state : -1;
}

uint16_t GsmHarness::sip_setup(const char* calling, bool with_sdp, uint16_t line, const cc_call_info_t* info,
                               bool replaces, uint16_t call_id) {
  call_id = or_new(call_id);
  cc_caller_id_t caller{};
  // The texts are allocated because cc_free_caller_id() below frees them; literals must not be put
  // here.
  caller.calling_name = strlib_malloc(calling_name.c_str(), -1, __FILE__, __LINE__);
  caller.calling_number = strlib_malloc(calling, -1, __FILE__, __LINE__);
  caller.called_number = strlib_malloc("1001", -1, __FILE__, __LINE__);
  cc_msg_body_info_t body = with_sdp ? sdp_body() : cc_msg_body_info_t{};
  cc_call_info_t none{};
  cc_int_setup(CC_SRC_SIP, CC_SRC_GSM, call_id, line, &caller, 0, 0, 0, nullptr, info ? info : &none, replaces,
               nullptr, &body, FALSE);
  cc_free_caller_id(&caller);
  cc_free_msg_body_parts(&body);
  run();
  return call_id;
}

void GsmHarness::sip_setup_ack(uint16_t call_id) {
  cc_int_setup_ack(CC_SRC_SIP, CC_SRC_GSM, call_id, 1, nullptr, nullptr);
  run();
}

void GsmHarness::sip_proceeding(uint16_t call_id) {
  cc_int_proceeding(CC_SRC_SIP, CC_SRC_GSM, call_id, 1, nullptr);
  run();
}

void GsmHarness::sip_alerting(uint16_t call_id, bool with_sdp) {
  cc_msg_body_info_t body = with_sdp ? sdp_body() : cc_msg_body_info_t{};
  cc_int_alerting(CC_SRC_SIP, CC_SRC_GSM, call_id, 1, nullptr, &body, with_sdp, CC_CAUSE_NORMAL);
  cc_free_msg_body_parts(&body);
  run();
}

void GsmHarness::sip_connected(uint16_t call_id, bool with_sdp) {
  cc_msg_body_info_t body = with_sdp ? sdp_body() : cc_msg_body_info_t{};
  cc_int_connected(CC_SRC_SIP, CC_SRC_GSM, call_id, 1, nullptr, nullptr, &body);
  cc_free_msg_body_parts(&body);
  run();
}

void GsmHarness::sip_connected_ack(uint16_t call_id, bool with_sdp) {
  cc_msg_body_info_t body = with_sdp ? sdp_body() : cc_msg_body_info_t{};
  cc_int_connected_ack(CC_SRC_SIP, CC_SRC_GSM, call_id, 1, nullptr, &body);
  cc_free_msg_body_parts(&body);
  run();
}

void GsmHarness::sip_release(uint16_t call_id, uint32_t cause) {
  cc_int_release(CC_SRC_SIP, CC_SRC_GSM, call_id, 1, cause, nullptr, nullptr);
  run();
}

void GsmHarness::sip_release_complete(uint16_t call_id, uint32_t cause) {
  cc_int_release_complete(CC_SRC_SIP, CC_SRC_GSM, call_id, 1, cause, nullptr);
  run();
}

void GsmHarness::sip_feature(uint16_t call_id, uint32_t feature, cc_feature_data_t* data) {
  cc_int_feature(CC_SRC_SIP, CC_SRC_GSM, call_id, 1, feature, data);
  run();
}

void GsmHarness::sip_feature_ack(uint16_t call_id, uint32_t feature, uint32_t cause, cc_feature_data_t* data) {
  // The cause comes before the data in this method's parameters but after it in the call made
  // here.
  cc_int_feature_ack(CC_SRC_SIP, CC_SRC_GSM, call_id, 1, feature, data, cause);
  run();
}

uint16_t GsmHarness::ui_offhook(uint16_t line, uint16_t call_id) {
  call_id = or_new(call_id);
  cc_int_offhook(CC_SRC_UI, CC_SRC_GSM, 0, 0, call_id, line, nullptr, 0, 0);
  run();
  return call_id;
}

void GsmHarness::ui_dial(uint16_t call_id, const char* digits, uint16_t line) {
  cc_int_dialstring(CC_SRC_UI, CC_SRC_GSM, call_id, line, digits, nullptr, 0, CC_DIALED_TYPE_DN);
  run();
}

void GsmHarness::ui_onhook(uint16_t call_id, uint16_t line) {
  cc_int_onhook(CC_SRC_UI, CC_SRC_GSM, 0, 0, call_id, line, FALSE, 0);
  run();
}

void GsmHarness::ui_feature(uint16_t call_id, uint32_t feature, cc_feature_data_t* data, uint16_t line) {
  cc_int_feature(CC_SRC_UI, CC_SRC_GSM, call_id, line, feature, data);
  run();
}

uint16_t GsmHarness::incoming_connected(const char* calling) {
  // The order matters: the acknowledgement answers the CONNECTED that the user's answer brings
  // about. The final forget() leaves the test with only what its own steps cause.
  uint16_t call_id = sip_setup(calling);
  ui_feature(call_id, CC_FEATURE_ANSWER);
  sip_connected_ack(call_id);
  forget();
  return call_id;
}

uint16_t GsmHarness::outgoing_connected(const char* digits) {
  uint16_t call_id = ui_offhook();
  ui_dial(call_id, digits);
  // The far end's answers follow in the order of a normal call. By default only the connected
  // message carries SDP, the alerting one has none.
  sip_proceeding(call_id);
  sip_alerting(call_id);
  sip_connected(call_id);
  forget();
  return call_id;
}

void GsmHarness::hold(uint16_t call_id) {
  ui_feature(call_id, CC_FEATURE_HOLD);
  sip_feature_ack(call_id, CC_FEATURE_HOLD);
  forget();
}

}  // namespace gsmtest
