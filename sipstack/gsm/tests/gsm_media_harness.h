#pragma once
// The media negotiation and the line manager on the test's thread: the configuration store
// with two directory-number lines, the SDP configuration, the default call machine's records
// (fsm_init), the line manager with its tone timers on a GSM queue driven by the manual timer
// clock, the application task's queue as a recorder of UI posts, the registration manager's
// active server (its security level and call-control mode), and the fake host media layer.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/gsm/cc_media.h"
#include "sipstack/gsm/fsm.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsm_task.h"
#include "sipstack/gsm/gsmsdp.h"
#include "sipstack/gsm/gsmsdp_private.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/strlib.h"
#include "sipstack/gsm/tests/fakes/dnd_dial_plan_fake.h"
#include "sipstack/gsm/tests/fakes/vcm_fake.h"
#include "sipstack/sipstack/ccsip_register.h"
#include "sipstack/sipstack/ccsip_sdp.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/tests/fakes/ccapp_queue.h"
#include "sipstack/src-common/tests/fakes/config_block.h"

namespace gsmtest {

/// One post to the application task, as the tests look at it.
struct UiPost {
  int command = 0;        // CCAPP_SESSION_UPDATE or CCAPP_FEATURE_UPDATE
  int event = -1;         // session event or device feature id
  uint32_t session_id = 0;
  int state = -1;         // CALL_STATE, CALL_NEWCALL
  int attr = 0;
  int cause = 0;
  int value = 0;          // VIDEO_AVAIL and the like; MNC reached
  int line = 0;
  std::string text;       // CALL_STATUS, notifications, forward-all target
  std::string calling_name, calling_number, called_number;  // CALL_INFORMATION (value: its call type)
};

/// One call as the machines hold it: its FCB (state), DCB and line manager record.
struct TestCall {
  uint16_t call_id = 0;
  uint16_t line = 0;
  fsm_fcb_rec_t* fcb = nullptr;
  fsmdef_dcb_rec_t* dcb = nullptr;
};

class GsmMediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_vcm();
    reset_apps();
    gsm_msgq = zprCreateMessageQueue("GSMQ");
    zprTimerUseManualClock(TRUE);
    sip_sdp_init();
    set_text(CFGID_myIpAddr, "127.0.0.1");
    for (int line = 1; line <= 2; ++line) {
      set_line_text(CFGID_LINE_Name, line, line == 1 ? "1001" : "1002");
      set_line_int(CFGID_LINE_Feat, line, 9);
      set_line_int(CFGID_LINE_MNC, line, 4);
      set_line_int(CFGID_LINE_BT, line, 2);
    }
    set_text(CFGID_dtmfOutofBand, "avt");
    set_int(CFGID_dtmfAvtPayload, 101);
    server_ = sip_server_rec_t{};
    server_.server_index = 0;
    server_.sec_level = 0;
    BRIXA_Active_Standby_Table.active = &server_;
    for (auto& fallback : reg_srtp_fallback) fallback = 0;
    cc_media_reset();
    cc_media_set_provider_state_source(&in_service);
    lsm_init();
    fsm_init();
  }

  void TearDown() override {
    fsm_shutdown();
    lsm_shutdown();
    cc_media_reset();
    cc_media_set_provider_state_source(nullptr);
    BRIXA_Active_Standby_Table.active = nullptr;
    gsmsdp_set_lookup(nullptr);
    drain_gsm_queue();
    zprTimerUseManualClock(FALSE);
    zprDestroyMessageQueue(gsm_msgq);
    gsm_msgq = nullptr;
    reset_vcm();
    ui_posts();
  }

  /// The application task's provider state the tests run in (5: in service).
  static int in_service() { return 5; }

  // ---- configuration ----
  static void set_int(int id, int value) { config_set_value(prot_cfg_block, id, &value, sizeof(value)); }
  static void set_text(int id, const char* text) { config_set_string(prot_cfg_block, id, text); }
  static void set_line_int(int base, int line, int value) { set_int(base + line - 1, value); }
  static void set_line_text(int base, int line, const char* text) { set_text(base + line - 1, text); }
  void set_security_level(int level) { server_.sec_level = level; }
  /// 0 server, 1 branch server, 2 none.
  void set_cc_mode(int mode) {
    server_.server_index = mode == 1 ? 3 : 0;
    BRIXA_Active_Standby_Table.active = mode == 2 ? nullptr : &server_;
  }
  static void set_srtp_fallback(int line, bool on) { reg_srtp_fallback[line - 1] = on ? 1 : 0; }

  // ---- calls ----
  /// A call of the default machine in the given state, with its DCB and LCB.
  TestCall new_call(uint16_t line = 1, uint32_t type = FSMDEF_CALL_TYPE_OUTGOING, int state = FSMDEF_S_IDLE) {
    TestCall call;
    call.call_id = cc_get_new_call_id();
    call.line = line;
    call.fcb = fsm_get_new_fcb(call.call_id, FSM_TYPE_DEF);
    call.dcb = fsmdef_get_new_dcb(call.call_id);
    EXPECT_NE(call.fcb, nullptr);
    EXPECT_NE(call.dcb, nullptr);
    EXPECT_EQ(lsm_get_facility_by_line(call.call_id, line, FALSE, call.dcb), CC_CAUSE_OK);
    fsmdef_init_dcb(call.dcb, call.call_id, type, nullptr, line, call.fcb);
    call.fcb->dcb = call.dcb;
    call.fcb->state = state;
    return call;
  }

  static cc_msg_body_info_t body_of(const std::string& sdp) {
    cc_msg_body_info_t body = {};
    body.num_parts = 1;
    body.parts[0].content_type = cc_content_type_SDP;
    body.parts[0].content_disposition.disposition = 2;
    body.parts[0].body = static_cast<char*>(zpr_malloc(sdp.size() + 1));
    memcpy(body.parts[0].body, sdp.c_str(), sdp.size() + 1);
    body.parts[0].body_length = static_cast<uint32_t>(sdp.size());
    return body;
  }

  static int offer(TestCall& call, const std::string& sdp, bool initial = true) {
    cc_msg_body_info_t body = body_of(sdp);
    const int cause = gsmsdp_negotiate_offer_sdp(call.fcb, &body, initial ? TRUE : FALSE);
    cc_free_msg_body_parts(&body);
    return cause;
  }

  static int answer(TestCall& call, const std::string& sdp) {
    cc_msg_body_info_t body = body_of(sdp);
    const int cause = gsmsdp_negotiate_answer_sdp(call.fcb, &body);
    cc_free_msg_body_parts(&body);
    return cause;
  }

  /// The call's local SDP as it would be sent (the o= version is not advanced).
  static std::string local_sdp(const TestCall& call) {
    uint32_t length = 0;
    char* text = sipsdp_write_to_buf(call.dcb->sdp, &length);
    std::string sdp = text ? std::string(text, length) : std::string();
    zpr_free(text);
    return sdp;
  }

  /// The SDP sent with the next message (advances the o= version).
  static std::string encode(const TestCall& call) {
    cc_msg_body_info_t body = {};
    if (gsmsdp_encode_sdp_and_update_version(call.dcb, &body) != CC_CAUSE_OK) return {};
    std::string sdp(body.parts[0].body, body.parts[0].body_length);
    cc_free_msg_body_parts(&body);
    return sdp;
  }

  /// The m= lines and attribute lines of one level ("m=..." first), from 1.
  static std::vector<std::string> lines_of_level(const std::string& sdp, int level) {
    std::vector<std::string> lines;
    int current = 0;
    size_t start = 0;
    while (start < sdp.size()) {
      size_t end = sdp.find("\r\n", start);
      if (end == std::string::npos) end = sdp.size();
      const std::string line = sdp.substr(start, end - start);
      if (line.rfind("m=", 0) == 0) ++current;
      if (current == level) lines.push_back(line);
      start = end + 2;
    }
    return lines;
  }

  static bool level_has(const std::string& sdp, int level, const std::string& text) {
    for (const std::string& line : lines_of_level(sdp, level)) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // ---- the application task's queue ----
  /// What the line manager posted since the last look (the texts the posts own are released).
  std::vector<UiPost> ui_posts() {
    std::vector<UiPost> posts;
    for (const PostedMessage& message : ccapp_.take_all()) {
      UiPost post;
      post.command = message.command;
      if (message.command == CCAPP_SESSION_UPDATE) {
        const auto record = message.as<ccapp_session_update_t>();
        post.event = static_cast<int>(record.event_id);
        post.session_id = record.session_id;
        switch (post.event) {
          case CALL_STATE:
          case CALL_NEWCALL:
            post.state = record.data.state.state;
            // A call state carries the attribute the line manager gives as its privacy.
            post.attr = post.event == CALL_STATE ? record.data.state.privacy : record.data.state.attr;
            post.cause = record.data.state.cause;
            post.line = record.data.state.line;
            break;
          case CALL_INFORMATION: {
            const ccapp_call_info_data_t& info = record.data.info;
            post.calling_name = info.calling_name ? info.calling_name : "";
            post.calling_number = info.calling_number ? info.calling_number : "";
            post.called_number = info.called_number ? info.called_number : "";
            for (string_t text : {info.calling_name, info.calling_number, info.calling_uri, info.alt_calling_number,
                                  info.called_name, info.called_number, info.called_uri, info.orig_called_name,
                                  info.orig_called_number, info.orig_called_uri, info.last_redirecting_name,
                                  info.last_redirecting_number, info.last_redirecting_uri, info.hunt_group_name,
                                  info.hunt_group_number, info.mlpp[0], info.mlpp[1], info.mlpp[2]}) {
              strlib_free(text);
            }
            post.value = info.call_type;
            break;
          }
          case CALL_STATUS:
          case CALL_AUTH_CHALLENGE:
            post.text = record.data.status.text ? record.data.status.text : "";
            strlib_free(record.data.status.text);
            break;
          case CALL_PLACED_INFO:
            post.text = record.data.placed.called_number ? record.data.placed.called_number : "";
            strlib_free(record.data.placed.called_number);
            strlib_free(record.data.placed.called_name);
            strlib_free(record.data.placed.called_uri);
            break;
          case CALL_SELECT_FEATURE_SET:
            strlib_free(record.data.feature_set.set_name);
            break;
          case CALL_PARKED:
            post.text = record.data.text ? record.data.text : "";
            strlib_free(record.data.text);
            break;
          default:
            post.value = record.data.value;
            break;
        }
      } else if (message.command == CCAPP_FEATURE_UPDATE) {
        const auto record = message.as<ccapp_feature_update_t>();
        post.event = record.feature_id;
        switch (post.event) {
          case DEVICE_NOTIFICATION:
            post.text = record.data.notification.text ? record.data.notification.text : "";
            strlib_free(record.data.notification.text);
            break;
          case DEVICE_FEATURE_CFWD:
            post.text = record.data.cfwd.number ? record.data.cfwd.number : "";
            post.value = record.data.cfwd.active;
            post.line = record.data.cfwd.line;
            strlib_free(record.data.cfwd.number);
            break;
          case DEVICE_FEATURE_MNC_REACHED:
            post.value = record.data.mnc.reached;
            post.line = record.data.mnc.line;
            break;
          default:
            break;
        }
      }
      posts.push_back(post);
    }
    return posts;
  }

  /// The call states posted since the last look.
  std::vector<int> ui_states() {
    std::vector<int> states;
    for (const UiPost& post : ui_posts()) {
      if (post.command == CCAPP_SESSION_UPDATE && post.event == CALL_STATE) states.push_back(post.state);
    }
    return states;
  }

  // ---- the GSM queue and its timers ----
  /// Moves the manual clock on by `ms` and runs the expiries the line manager's timers post.
  void advance(uint32_t ms) {
    for (uint32_t step = 0; step < ms / 10; ++step) {
      zprTimerStepTick();
      drain_gsm_queue();
    }
  }

  /// Runs the timer expiries on the GSM queue; CC messages the line manager sent to the call
  /// machines are kept in `cc_messages` (message id, and the cause of a release or the id of a
  /// feature).
  void drain_gsm_queue() {
    if (!gsm_msgq) return;
    for (;;) {
      zpr_msg_header_rec_t* header = nullptr;
      void* buffer = zprGetMessage(gsm_msgq, 0, &header);
      if (!buffer && !header) break;
      const uint32_t command = header ? header->command : 0;
      if (header) zprReleaseSysHeader(header);
      if (buffer && command == GSM_TIMER_EXPIRY) {
        gsm_process_timer_expiration(buffer);
      } else if (buffer && (command == CC_MSG || command == CC_MSG_INTERNAL)) {
        auto* msg = static_cast<cc_msg_t*>(buffer);
        uint32_t detail = 0;
        if (msg->h.msg_id == CC_MSG_RELEASE) detail = msg->release.cause;
        if (msg->h.msg_id == CC_MSG_FEATURE) detail = msg->feature.feature_id;
        cc_messages.push_back({msg->h.msg_id, detail});
        cc_free_msg_data(msg);
      }
      if (buffer) zprReleaseBuffer(buffer);
    }
  }

  std::vector<std::pair<uint32_t, uint32_t>> cc_messages;

  ConfigBlock config_;
  CcappQueue ccapp_;
  sip_server_rec_t server_ = {};
};

}  // namespace gsmtest
