#pragma once
// The MiscApp applications on the test's thread: their messages are taken from a MiscApp queue
// of the test and handed to the task's dispatch one by one, as the task does; what they post to
// the SIP task, the application task and the call machines lands in recording queues. The
// manual timer clock drives the presence and do-not-disturb timers.

#include <gtest/gtest.h>

#include <vector>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/ccapp/dnd_app.h"
#include "sipstack/ccapp/misc_app_task.h"
#include "sipstack/ccapp/pres_sub_not_handler.h"
#include "sipstack/ccapp/publish_api.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/gsm_sub.h"
#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/tests/fakes/config_block.h"
#include "sipstack/testsupport/recording_queue.h"

namespace misctest {

/// A lamp state the application task was told.
struct Lamp {
  int request_id;
  int state;
  int app_id;
};

class MiscAppFixture : public ::testing::Test {
 protected:
  MiscAppFixture() {
    zprPreInit();
    zprTimerUseManualClock(TRUE);
  }
  void SetUp() override {
    misc_ = std::make_unique<siptest::RecordingQueue>(misc_app_msgq);
    sip_ = std::make_unique<siptest::RecordingQueue>(sip_msgq);
    ccapp_ = std::make_unique<siptest::RecordingQueue>(ccapp_msgq, true);
    gsm_ = std::make_unique<siptest::RecordingQueue>(gsm_msgq);
    ASSERT_TRUE(pres_create_retry_after_timers());
    pres_reset_for_test();
    dnd_reset_for_test();
    set_server_mode(0);
  }
  void TearDown() override {
    run();
    pres_reset_for_test();
    dnd_reset_for_test();
    pres_destroy_retry_after_timers();
    BRIXA_Active_Standby_Table.active = nullptr;
    for (auto* queue : {&gsm_, &ccapp_, &sip_, &misc_}) {
      for (const auto& posted : (*queue)->take()) release(posted);
      queue->reset();
    }
    zprTimerUseManualClock(FALSE);
  }

  /// 0 the call-control server active, 1 the branch-survivable server, 2 none.
  void set_server_mode(int mode) {
    CC_Config_Table[0].mode = CC_CONFIG_BRIXA;
    server_ = BRIXA_Device_Specific_Config_Table[0];
    server_.server_index = mode == 1 ? BOCQ_BRIXA : 1;
    BRIXA_Active_Standby_Table.active = mode == 2 ? nullptr : &server_;
  }

  /// Hands every queued MiscApp message to the task's dispatch; THREAD_UNLOAD seen.
  bool run() {
    bool unload = false;
    for (int round = 0; round < 8; ++round) {
      bool any = false;
      for (;;) {
        zpr_msg_header_rec_t* header = nullptr;
        void* payload = zprGetMessage(misc_->queue(), 0, &header);
        if (!payload && !header) break;
        any = true;
        unload |= misc_app_task_handle(header ? header->command : 0, payload) != 0;
        if (header) zprReleaseSysHeader(header);
        if (payload) zprReleaseBuffer(payload);
      }
      if (!any) break;
    }
    return unload;
  }
  /// Moves the manual clock on by `ms` and runs what expired.
  void advance(int ms) {
    for (int t = 0; t < ms; t += 10) {
      zprTimerStepTick();
      if (zprGetDepth(misc_->queue()) > 0) run();
    }
  }

  /// The lamp states reported since the last call.
  std::vector<Lamp> lamps() {
    std::vector<Lamp> out;
    for (const auto& posted : ccapp_->take()) {
      if (posted.command != CCAPP_FEATURE_UPDATE) continue;
      auto record = posted.as<ccapp_feature_update_t>();
      if (record.feature_id == DEVICE_FEATURE_BLF) {
        out.push_back({record.data.blf.request_id, record.data.blf.state, record.data.blf.application_id});
      } else if (record.feature_id == DEVICE_FEATURE_DND) {
        dnd_reports_.push_back({record.data.dnd.state, record.data.dnd.reject});
      }
    }
    return out;
  }
  /// The subscription messages sent to the SIP task since the last call, with their command.
  std::vector<std::pair<uint32_t, sub_request_msg_t>> sip_requests() {
    std::vector<std::pair<uint32_t, sub_request_msg_t>> out;
    for (const auto& posted : sip_->take()) {
      if (posted.command >= SUB_MSG_SUBNOT_REGISTER && posted.command <= SUB_MSG_SUBSCRIBE_TERM) {
        out.emplace_back(posted.command, posted.as<sub_request_msg_t>());
      } else if (posted.command == SIP_PUBLISH_REQUEST_CMD) {
        publishes_.push_back(posted.as<pub_req_msg_t>());
        sip_event_body_rec_t* body = publishes_.back().event_data;
        publish_dnd_.push_back(body ? body->u.presence.dnd : -1);
        free_event_data(body);
        publishes_.back().event_data = nullptr;
      }
    }
    return out;
  }
  /// Only the SUBSCRIBE requests.
  std::vector<sub_subscribe_req_t> subscribes() {
    std::vector<sub_subscribe_req_t> out;
    for (auto& entry : sip_requests()) {
      if (entry.first == SUB_MSG_SUBSCRIBE) out.push_back(entry.second.subscribe);
    }
    return out;
  }
  /// The features sent to the call machines, by id.
  std::vector<uint32_t> features() {
    std::vector<uint32_t> out;
    for (const auto& posted : gsm_->take()) {
      auto* msg = reinterpret_cast<const cc_msg_t*>(posted.bytes.data());
      if (posted.bytes.size() >= sizeof(cc_msg_hdr_t) && msg->h.msg_id == CC_MSG_FEATURE) {
        out.push_back(msg->feature.feature_id);
      }
    }
    return out;
  }

  // ---- what the subscription manager would send the presence application ----
  void post(uint32_t command, const subs_app_msg_t& msg) {
    ASSERT_EQ(0, sip_send_message(&msg, SUB_DEST_MISC_APP, command));
    run();
  }
  subs_app_msg_t result(int request_id, uint32_t status, int32_t duration = 3600, uint32_t sub_id = 0x10005) {
    subs_app_msg_t msg = {};
    msg.sub_id = sub_id;
    msg.request_id = request_id;
    msg.event_package = CC_SUBSCRIPTIONS_PRESENCE_EXT;
    msg.u.subs_result.status = status;
    msg.u.subs_result.duration = duration;
    return msg;
  }
  subs_app_msg_t notify(int request_id, uint32_t cseq, sip_event_body_rec_t* body, uint32_t state = 1,
                        uint32_t reason = 0, uint32_t retry_after = 0, uint32_t sub_id = 0x10005) {
    subs_app_msg_t msg = {};
    msg.sub_id = sub_id;
    msg.request_id = request_id;
    msg.event_package = CC_SUBSCRIPTIONS_PRESENCE_EXT;
    msg.u.notify_ind.event_data = body;
    msg.u.notify_ind.subscription_state = state;
    msg.u.notify_ind.reason = reason;
    msg.u.notify_ind.retry_after = retry_after;
    msg.u.notify_ind.cseq = cseq;
    return msg;
  }
  /// A decoded presence body.
  static sip_event_body_rec_t* presence(const char* entity, const char* person_basic, const char* tuple_basic,
                                        bool on_the_phone = false, bool dnd = false, bool alerting = false) {
    auto* body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
    body->type = EVT_BODY_PRESENCE;
    pres_rec_t& p = body->u.presence;
    sstrncpy(p.entity, entity, sizeof(p.entity));
    sstrncpy(p.person_basic, person_basic, sizeof(p.person_basic));
    sstrncpy(p.tuple_basic, tuple_basic, sizeof(p.tuple_basic));
    p.on_the_phone = on_the_phone;
    p.dnd = dnd;
    p.alerting = alerting;
    return body;
  }

  static void release(const siptest::RecordingQueue::Posted& posted) {
    // Bodies that went with posted records to tasks that are not here.
    if (posted.command == SUB_MSG_SUBSCRIBE) {
      free_event_data(posted.as<sub_request_msg_t>().subscribe.event_data);
    } else if (posted.command == SIP_PUBLISH_REQUEST_CMD) {
      free_event_data(posted.as<pub_req_msg_t>().event_data);
    }
  }

  ConfigBlock config_;
  sip_server_rec_t server_{};
  std::unique_ptr<siptest::RecordingQueue> misc_;
  std::unique_ptr<siptest::RecordingQueue> sip_;
  std::unique_ptr<siptest::RecordingQueue> ccapp_;
  std::unique_ptr<siptest::RecordingQueue> gsm_;
  std::vector<pub_req_msg_t> publishes_;
  std::vector<int> publish_dnd_;  // the dnd flag of each PUBLISH body, -1 without one
  std::vector<std::pair<int, int>> dnd_reports_;
};

}  // namespace misctest
