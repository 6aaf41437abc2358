// The feature interaction manager and the deferral machine: call chains, their limit and
// release, the UI lock, events for no call, and events held back while a call settles.

#include <gtest/gtest.h>

#include "sipstack/common/zpr_msgq.h"
#include "sipstack/gsm/dcsm.h"
#include "sipstack/gsm/fim.h"
#include "sipstack/gsm/fsm.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/tests/gsm_harness.h"
#include "sipstack/src-common/config_ids.h"

namespace gsmtest {
namespace {

using Names = std::vector<std::string>;

TEST(Fim, FiftyOneCallsHaveChainsAndTheNextFindsNone) {
  GsmHarness h;
  std::vector<uint16_t> calls;
  for (int i = 0; i < FSM_MAX_CALLS; ++i) calls.push_back(h.sip_setup());
  for (uint16_t call : calls) ASSERT_EQ(h.state(call), FSMDEF_S_INCOMING_ALERTING) << call;
  h.forget();
  uint16_t extra = h.sip_setup();
  EXPECT_EQ(h.state(extra), -1);
  EXPECT_TRUE(h.sip_names().empty());
  EXPECT_TRUE(lm().saw_state(extra, CC_STATE_UNKNOWN));
  EXPECT_FALSE(lm().notifications.empty());  // "no free lines"
  // Once one call goes, its chain serves a new one.
  h.sip_release(calls[10]);
  uint16_t again = h.sip_setup();
  EXPECT_EQ(h.state(again), FSMDEF_S_INCOMING_ALERTING);
}

TEST(Fim, ReleasedCallFreesItsChainAndTheLineCount) {
  GsmHarness h;
  uint16_t call = h.outgoing_connected();
  EXPECT_EQ(lm().chain_count, 1);
  h.ui_onhook(call);
  h.sip_release_complete(call);
  EXPECT_EQ(lm().chain_count, 0);
  for (int kind = FSM_TYPE_DEF; kind < FSM_TYPE_MAX; ++kind) EXPECT_EQ(h.state_of(call, kind), -1) << kind;
  // The same id may come again as a new call.
  h.sip_setup("2002", true, 1, nullptr, FALSE, call);
  EXPECT_EQ(h.state(call), FSMDEF_S_INCOMING_ALERTING);
}

TEST(Fim, EventsOfNoCallMakeNoChain) {
  GsmHarness h;
  const uint16_t stray = cc_get_new_call_id();
  h.sip_release(stray);
  h.sip_connected(stray);
  h.ui_feature(stray, CC_FEATURE_HOLD);
  EXPECT_EQ(h.state(stray), -1);
  EXPECT_TRUE(h.sip_names().empty());
  EXPECT_EQ(lm().chain_count, 0);
}

TEST(Fim, SelectOfNoCallLeavesNothingBehind) {
  GsmHarness h;
  const uint16_t stray = cc_get_new_call_id();
  cc_feature_data_t data{};
  data.select.select = 1;
  h.ui_feature(stray, CC_FEATURE_SELECT, &data);
  EXPECT_EQ(h.state(stray), -1);
  EXPECT_EQ(lm().chain_count, 0);
  // The chain went back: all 51 are still there for calls.
  std::vector<uint16_t> calls;
  for (int i = 0; i < FSM_MAX_CALLS; ++i) calls.push_back(h.sip_setup());
  EXPECT_EQ(h.state(calls.back()), FSMDEF_S_INCOMING_ALERTING);
}

TEST(Fim, UnknownMessageIsReportedAndDropped) {
  GsmHarness h;
  auto* msg = static_cast<cc_msg_t*>(cc_get_msg_buf(sizeof(cc_msg_t)));
  ASSERT_NE(msg, nullptr);
  msg->h.msg_id = CC_MSG_MAX + 3;
  msg->h.src_id = CC_SRC_SIP;
  msg->h.call_id = 77;
  msg->h.line = 1;
  ASSERT_EQ(gsm_send_msg(CC_MSG, msg, sizeof(cc_msg_t)), 0);
  h.run();
  EXPECT_TRUE(lm().saw_state(77, CC_STATE_UNKNOWN));
  EXPECT_EQ(h.state(77), -1);
}

TEST(Fim, FeatureOfNoCallGoesToRemoteCallControl) {
  GsmHarness h;
  h.sip_feature(0, CC_FEATURE_CALL_PARK);
  EXPECT_EQ(apps().ood_features, (std::vector<uint32_t>{CC_FEATURE_CALL_PARK}));
  h.sip_feature(0, CC_FEATURE_BLF_ALERT_TONE);
  EXPECT_TRUE(lm().saw_action(0, CC_ACTION_PLAY_BLF_ALERT_TONE));
}

TEST(Fim, UiLockLetsOnlyHangUpHoldResumeAndEndCallThrough) {
  GsmHarness h;
  uint16_t call = h.outgoing_connected();
  h.hold(call);
  h.ui_feature(call, CC_FEATURE_RESUME);  // locks the UI until the resume is answered
  h.forget();
  h.ui_feature(call, CC_FEATURE_CONF);
  h.ui_feature(call, CC_FEATURE_XFER);
  h.ui_dial(call, "5005");
  EXPECT_TRUE(h.sip_names().empty());
  EXPECT_EQ(h.state(call), FSMDEF_S_RESUME_PENDING);
  h.ui_feature(call, CC_FEATURE_END_CALL);
  EXPECT_EQ(h.sip_names(), (Names{"ONHOOK", "RELEASE(5)"}));
}

TEST(Fim, UiLockIsLiftedByTheAnswer) {
  GsmHarness h;
  uint16_t call = h.outgoing_connected();
  fim_lock_ui(call);
  h.ui_feature(call, CC_FEATURE_PRIVACY);
  EXPECT_TRUE(h.sip_names().empty());
  fim_unlock_ui(call);
  h.ui_feature(call, CC_FEATURE_PRIVACY);
  EXPECT_EQ(h.sip_names(), (Names{"FEATURE PRIVACY"}));
}

// ---- the deferral machine ----

TEST(Dcsm, NewCallWaitsWhileAnotherCallConnectsAndReplaysInOrder) {
  GsmHarness h;
  uint16_t first = h.sip_setup();
  h.ui_feature(first, CC_FEATURE_ANSWER);  // CONNECTING: new calls wait
  EXPECT_EQ(dcsm_get_state(), DCSM_S_WAITING);
  h.forget();
  uint16_t second = h.ui_offhook();
  h.ui_dial(second, "3003");
  EXPECT_EQ(h.state(second), -1);
  EXPECT_TRUE(h.sip_names().empty());

  h.sip_connected_ack(first);
  EXPECT_EQ(dcsm_get_state(), DCSM_S_READY);
  // The off-hook went first (holding the connected call), then the dial string.
  EXPECT_EQ(h.sip_names(), (Names{"OFFHOOK", "FEATURE HOLD", "SETUP"}));
  EXPECT_EQ(h.state(first), FSMDEF_S_HOLDING);
  EXPECT_EQ(h.state(second), FSMDEF_S_CALL_SENT);
}

TEST(Dcsm, HeldBackAnswerRunsOnceTheHoldIsAnswered) {
  GsmHarness h;
  uint16_t first = h.outgoing_connected();
  h.ui_feature(first, CC_FEATURE_HOLD);
  h.sip_feature_ack(first, CC_FEATURE_HOLD, CC_CAUSE_REQUEST_PENDING);  // HOLD_PENDING
  ASSERT_EQ(dcsm_get_state(), DCSM_S_WAITING);
  uint16_t second = h.sip_setup();
  h.forget();
  h.ui_feature(second, CC_FEATURE_ANSWER);
  EXPECT_EQ(h.state(second), FSMDEF_S_INCOMING_ALERTING);
  h.advance_ms(4000);  // the hold is sent again and acknowledged
  h.sip_feature_ack(first, CC_FEATURE_HOLD);
  EXPECT_EQ(h.state(second), FSMDEF_S_CONNECTING);
}

TEST(Dcsm, JobsLeftAtShutdownAreFreed) {
  GsmHarness h;
  uint16_t first = h.sip_setup();
  h.ui_feature(first, CC_FEATURE_ANSWER);
  uint16_t second = h.ui_offhook();
  h.ui_dial(second, "3003");
  ASSERT_EQ(dcsm_get_state(), DCSM_S_WAITING);
  // The harness stops the task with both jobs queued; the sanitizer builds check nothing leaks.
}

}  // namespace
}  // namespace gsmtest

namespace gsmtest {
namespace {

TEST(Dcsm, LineForANewCallWaitsWhileAnotherCallConnects) {
  GsmHarness h;
  uint16_t first = h.sip_setup();
  h.ui_feature(first, CC_FEATURE_ANSWER);  // CONNECTING
  const uint16_t second = cc_get_new_call_id();
  // Before, the waiting LINE went round the queue for as long as the first call connected.
  cc_int_line(CC_SRC_UI, CC_SRC_GSM, second, 1);
  h.run();
  EXPECT_EQ(h.state(second), -1);
  h.sip_connected_ack(first);
  EXPECT_EQ(h.state(first), FSMDEF_S_HOLDING);
  EXPECT_EQ(h.state(second), FSMDEF_S_COLLECT_INFO);
}

}  // namespace
}  // namespace gsmtest
