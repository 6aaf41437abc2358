// The configuration application: the server's KPML setting applied and the REFER accepted and
// ended at once; a request without a configuration refused.

#include "sipstack/ccapp/configapp.h"

#include <gtest/gtest.h>

#include "sipstack/ccapp/tests/misc_app_fixture.h"

namespace misctest {
namespace {

using ConfigApp = MiscAppFixture;

// Posts subscription indications to the configuration application and checks its answers to the
// SIP task and the stored KPML setting. indication() wraps a body, or null for a request without
// one, and configuration() builds such a body.
subs_app_msg_t indication(sip_event_body_rec_t* body) {
  subs_app_msg_t msg = {};
  msg.sub_id = 0x20003;
  msg.request_id = -1;
  msg.event_package = CC_SUBSCRIPTIONS_CONFIGAPP_EXT;
  msg.u.subs_ind.event_data = body;
  return msg;
}

// Allocates with ccAllocXML, the allocator for event bodies. Each body is built for one post.
sip_event_body_rec_t* configuration(int kpml) {
  auto* body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  body->type = EVT_BODY_CONFIGAPP;
  body->u.configapp.kpml_config = kpml;
  return body;
}

TEST_F(ConfigApp, AppliesTheKpmlSettingAndEndsTheRequest) {
  struct Case {
    const char* name;
    sip_event_body_rec_t* body;
    int answer;
    int kpml;
  } cases[] = {
      {"KPML 3", configuration(3), 200, 3},
      {"KPML 0", configuration(0), 200, 0},
      {"no body", nullptr, 400, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from 9, a value used by none of the cases, so an unchanged setting can be told from
    // an applied 0.
    int kpml = 9;
    config_set_value(prot_cfg_block, CFGID_kpml, &kpml, sizeof(kpml));
    post(CONFIGAPP_SUBSCRIBE_IND, indication(c.body));
    auto sent = sip_requests();
    // The acknowledgement has to come first, then the immediate termination, for a refused request
    // too.
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(static_cast<uint32_t>(SUB_MSG_SUBSCRIBE_ACK), sent[0].first);
    EXPECT_EQ(0x20003u, static_cast<uint32_t>(sent[0].second.subscribe_ack.sub_id));
    EXPECT_EQ(c.answer, sent[0].second.subscribe_ack.response_code);
    EXPECT_EQ(static_cast<uint32_t>(SUB_MSG_SUBSCRIBE_TERM), sent[1].first);
    EXPECT_EQ(1, sent[1].second.subscribe_term.immediate);
    config_get_value(CFGID_kpml, &kpml, sizeof(kpml));
    // After a 400 the setting must still read 9.
    EXPECT_EQ(c.answer == 200 ? c.kpml : 9, kpml);
    ccapp_->take();
  }
}

TEST_F(ConfigApp, TerminationNoticeIsIgnored) {
  post(CONFIGAPP_TERMINATE_IND, indication(nullptr));
  EXPECT_TRUE(sip_requests().empty());
}

}  // namespace
}  // namespace misctest
