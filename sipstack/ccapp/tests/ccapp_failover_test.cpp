// Failover, fallback, preserved calls, the SIP task's answers and the deferred actions.

#include <gtest/gtest.h>

#include <vector>

#include "sipstack/ccapp/ccapp_registration.h"
#include "sipstack/ccapp/tests/ccapp_fixture.h"

namespace ccapptest {
namespace {

using Failover = CcappTest;

ccapp_provider_event_t indication(int event, int value) { return {1, event, 0, value}; }

std::vector<SentMessage> answers(std::vector<SentMessage> sent) {
  std::vector<SentMessage> out;
  for (auto& message : sent) {
    if (message.msg_id == CC_MSG_FAILOVER_FALLBACK) out.push_back(message);
  }
  return out;
}

std::vector<SentMessage> onhooks(std::vector<SentMessage> sent) {
  std::vector<SentMessage> out;
  for (auto& message : sent) {
    if (message.msg_id == CC_MSG_ONHOOK) out.push_back(message);
  }
  return out;
}

TEST_F(Failover, ToTheBranchServerClearsEveryLinesMessagesAndForwardingAndAnswersAtOnce) {
  bring_in_service();
  ccapp_registration_restore(MGMT_STATE_REGISTERED, TRUE, FALSE);
  host().reset();
  post(CCAPP_FAILOVER_IND, indication(CCAPP_FAILOVER_IND, 2));
  sync();  // the line updates the failover posted
  EXPECT_EQ(gCCApp.mode.load(), CC_MODE_BOCQ);
  EXPECT_EQ(gCCApp.state.load(), CCAPP_STATE_REGISTERING);
  auto sent = answers(queues().take());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value, 1);   // RSP_START
  EXPECT_EQ(sent[0].value2, 0);  // REG_FAILOVER_RSP
  EXPECT_EQ(sent[0].value3, 0);  // not waited
  int mwi = 0;
  int cfwd = 0;
  for (const auto& event : host().events(HostEvent::kLine)) {
    mwi += event.event == CCAPI_LINE_EV_MWI;
    cfwd += event.event == CCAPI_LINE_EV_CFWDALL;
  }
  EXPECT_EQ(mwi, 2);
  EXPECT_EQ(cfwd, 2);
  EXPECT_EQ(ccapp_registration_state(), MGMT_STATE_OOS);
}

TEST_F(Failover, AConnectedCallIsPreservedAndOthersAreHungUp) {
  bring_in_service();
  post_state(1, 3, CONNECTED);
  post_state(1, 4, RINGIN);
  host().reset();
  post(CCAPP_FAILOVER_IND, indication(CCAPP_FAILOVER_IND, 1));
  EXPECT_TRUE(gCCApp.inPreservation.load());
  EXPECT_EQ(gCCApp.state.load(), CCAPP_STATE_FAILOVER);
  auto sent = queues().take();
  EXPECT_TRUE(answers(sent).empty()) << "the answer waits for the preserved call";
  auto hung_up = onhooks(sent);
  ASSERT_EQ(hung_up.size(), 1u);
  EXPECT_EQ(hung_up[0].call_id, 4);
  auto calls = host().events(HostEvent::kCall);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].event, CCAPI_CALL_EV_PRESERVATION);
  EXPECT_EQ(calls[0].capabilities[CCAPI_CALL_CAP_ENDCALL], 1);
  EXPECT_EQ(calls[0].capabilities[CCAPI_CALL_CAP_HOLD], 0);
  // The call ends: the failover goes on, having waited.
  post_state(1, 4, ONHOOK);
  post_state(1, 3, ONHOOK);
  auto answered = answers(queues().take());
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(answered[0].value, 1);
  EXPECT_EQ(answered[0].value2, 0);
  EXPECT_EQ(answered[0].value3, 1);
  EXPECT_FALSE(gCCApp.inPreservation.load());
}

TEST_F(Failover, FallbackWithACallAnswersOnceTheCallHasEnded) {
  bring_in_service();
  ccapp_registration_restore(MGMT_STATE_REGISTERED, TRUE, FALSE);
  post_state(1, 3, CONNECTED);
  post(CCAPP_FALLBACK_IND, indication(CCAPP_FALLBACK_IND, 1));
  EXPECT_TRUE(answers(queues().take()).empty());
  EXPECT_EQ(ccapp_registration_state(), MGMT_STATE_REGISTERED);
  post_state(1, 3, ONHOOK);
  auto answered = answers(queues().take());
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(answered[0].value, 1);   // RSP_START
  EXPECT_EQ(answered[0].value2, 1);  // REG_FALLBACK_RSP
  EXPECT_EQ(answered[0].value3, 1);  // waited
  EXPECT_EQ(ccapp_registration_state(), MGMT_STATE_OOS);
}

TEST_F(Failover, BackInServiceCompletesThePendingMove) {
  bring_in_service();
  post(CCAPP_FAILOVER_IND, indication(CCAPP_FAILOVER_IND, 1));
  queues().take();
  ccapp_feature_update_t registered = {};
  registered.session_id = 1;
  registered.feature_id = DEVICE_REG_STATE;
  registered.data.reg_state.line = 1;
  registered.data.reg_state.registered = 1;
  post_feature(registered);
  EXPECT_EQ(gCCApp.state.load(), CCAPP_STATE_INSERVICE);
  auto answered = answers(queues().take());
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(answered[0].value, 2);   // RSP_COMPLETE
  EXPECT_EQ(answered[0].value2, 0);  // REG_FAILOVER_RSP
  EXPECT_EQ(gCCApp.fofbKind.load(), FOFB_NONE);
}

TEST_F(Failover, AllRegistrationsFailedWhilePreservingReportsWithoutARegistrationEvent) {
  bring_in_service();
  post_state(1, 3, CONNECTED);
  ccapp_registration_restore(MGMT_STATE_REGISTERED, TRUE, FALSE);
  ccsnap_set_device_state(9, 99, 9);
  host().reset();
  post(CCAPP_REG_ALL_FAIL, indication(CCAPP_REG_ALL_FAIL, 0));
  EXPECT_EQ(ccapp_registration_state(), MGMT_STATE_REGISTERED);
  auto device = host().events(HostEvent::kDevice);
  ASSERT_EQ(device.size(), 1u);
  EXPECT_EQ(device[0].cause, CC_CAUSE_REG_ALL_FAILED);
}

TEST_F(Failover, OnlyAModeChangeToOrFromTheBranchServerIsAConfigurationChange) {
  bring_in_service();
  gCCApp.mode = CC_MODE_BRIXA;
  host().reset();
  post(CCAPP_MODE_NOTIFY, indication(CCAPP_MODE_NOTIFY, CC_MODE_NONBRIXA));
  EXPECT_EQ(gCCApp.mode.load(), CC_MODE_NONBRIXA);
  EXPECT_TRUE(host().events(HostEvent::kDevice).empty());
  post(CCAPP_MODE_NOTIFY, indication(CCAPP_MODE_NOTIFY, CC_MODE_BOCQ));
  auto device = host().events(HostEvent::kDevice);
  ASSERT_EQ(device.size(), 1u);
  EXPECT_EQ(device[0].event, CCAPI_DEVICE_EV_CONFIG_CHANGED);
  EXPECT_EQ(device[0].mode, CC_MODE_BOCQ);
}

TEST_F(Failover, ShutdownAcknowledgedAndLogoutLeaveService) {
  bring_in_service();
  ccapp_registration_restore(MGMT_STATE_OOS_AWAIT_SHUTDOWN_ACK, TRUE, FALSE);
  post(CCAPP_SHUTDOWN_ACK, indication(CCAPP_SHUTDOWN_ACK, 0));
  EXPECT_EQ(gCCApp.state.load(), CCAPP_STATE_OUT_OF_SERVICE);
  EXPECT_EQ(ccapp_registration_state(), MGMT_STATE_WAITING_FOR_CONFIG_FILE);
  post(CCAPP_FALLBACK_IND, indication(CCAPP_LOGOUT_RESET, 0));
  EXPECT_EQ(gCCApp.cause.load(), CC_CAUSE_LOGOUT_RESET);
  EXPECT_EQ(ccapp_registration_state(), MGMT_STATE_WAITING_FOR_CONFIG_FILE);
}

TEST_F(Failover, ARestartDuringACallIsCarriedOutWhenTheCallEnds) {
  bring_in_service();
  ccapp_registration_restore(MGMT_STATE_REGISTERED, TRUE, FALSE);
  host().unreg_reason = CC_UNREG_REASON_PHONE_INITIALIZED;
  ccapp_set_proposed_versions("fcp-1", "dp-1");
  post_state(1, 3, CONNECTED);
  ccapp_feature_update_t reset = {};
  reset.session_id = 1;
  reset.feature_id = DEVICE_FEATURE_RESET;
  reset.data.reset_type = 2;
  post_feature(reset);
  EXPECT_EQ(pending_action_type.load(), CCAPP_ACTION_RESTART);
  EXPECT_EQ(ccapp_registration_state(), MGMT_STATE_REGISTERED);
  post_state(1, 3, ONHOOK);
  EXPECT_EQ(pending_action_type.load(), CCAPP_ACTION_NONE);
  EXPECT_STREQ(ccapp_proposed_fcp_version(), "");
  EXPECT_STREQ(ccapp_proposed_dialplan_version(), "");
  EXPECT_EQ(ccapp_registration_state(), MGMT_STATE_OOS_AWAIT_SHUTDOWN_ACK);
}

TEST_F(Failover, ClearingAllCallsHangsUpEachAndTellsTheUser) {
  post_state(1, 3, CONNECTED);
  post_state(2, 5, HOLD);
  queues().take();
  ccappClearAllCalls();
  auto hung_up = onhooks(queues().take());
  ASSERT_EQ(hung_up.size(), 2u);
  for (const auto& message : hung_up) EXPECT_EQ(message.value2, 1) << "as the user hanging up";
  EXPECT_EQ(host().status_messages, (std::vector<std::string>{"Ending all calls", "Ending all calls"}));
}

TEST_F(Failover, DeferringNeedsACall) {
  EXPECT_FALSE(is_action_to_be_deferred(CCAPP_ACTION_STOP));
  EXPECT_EQ(pending_action_type.load(), CCAPP_ACTION_NONE);
  post_state(1, 3, CONNECTED);
  EXPECT_TRUE(is_action_to_be_deferred(CCAPP_ACTION_STOP));
  EXPECT_TRUE(is_action_to_be_deferred(CCAPP_ACTION_REREGISTER));
  EXPECT_EQ(pending_action_type.load(), CCAPP_ACTION_REREGISTER) << "a second deferral replaces the first";
}

}  // namespace
}  // namespace ccapptest
